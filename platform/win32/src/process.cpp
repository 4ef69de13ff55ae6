/*
 * Starts programs detached from this process and decides whether a path names something runnable.
 * StartDetachedProcess forks twice and uses a close-on-exec pipe, so the caller learns whether
 * exec succeeded without waiting for the program. FindProgramPath searches PATH the way a shell
 * does. IsExecutableFile accepts execute permission, a known file header, or a MIME type that the
 * desktop runs rather than shows.
 */
#include "platform/win32/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QMimeDatabase>
#include <QMimeType>

namespace {

bool IsRunnable(const std::string& path) {
    struct stat status;
    // stat follows symbolic links, and access checks execute permission for the process's real
    // user and group.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The desktop's opener decides by the shared MIME database, name and contents alike; these
// types are run or installed when opened, not shown.
bool IsRunByDesktop(const char* path) {
    static const char* const kRunTypes[] = {
        "application/x-desktop",
        "application/x-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-java-archive",
        "application/x-java-jnlp-file",
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/x-msi",
        "application/vnd.microsoft.portable-executable",
        "application/x-ms-shortcut",
        "application/vnd.appimage",
        "application/x-iso9660-appimage",
        "application/vnd.flatpak.ref",
        "application/vnd.debian.binary-package",
        "application/x-rpm",
    };
    QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(path));
    // inherits also matches types declared as subclasses of a listed type.
    for (const char* run : kRunTypes)
        if (type.inherits(QLatin1String(run)))
            return true;
    return false;
}

}  // namespace

BOOL StartDetachedProcess(const char* program, const char* const* argv, const char* directory) {
    // A child starts the program as a grandchild and ends at once, so nothing is left to reap;
    // the grandchild reports a failed start through the pipe, which a successful exec closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return FALSE;
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return FALSE;
    }
    if (child == 0) {
        close(report[0]);
        // A new session keeps the program out of the caller's session and process group.
        setsid();
        pid_t grandchild = fork();
        if (grandchild == 0) {
            int error = 0;
            if (directory && chdir(directory) != 0)
                error = errno;
            else {
                // execv does not search PATH, so program must be a path.
                execv(program, const_cast<char* const*>(argv));
                error = errno;
            }
            [[maybe_unused]] ssize_t written = write(report[1], &error, sizeof error);
            // _exit skips atexit handlers and the stdio buffers inherited from the parent.
            _exit(127);
        }
        if (grandchild < 0) {
            int error = errno;
            [[maybe_unused]] ssize_t written = write(report[1], &error, sizeof error);
        }
        _exit(0);
    }
    // The parent must close its own write end, or read would never see end-of-file.
    close(report[1]);
    int status;
    // Reaps the child, which has already exited, retrying if a signal interrupts the wait; the
    // grandchild is not the caller's to reap.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    close(report[0]);
    // End-of-file (0 bytes) means exec closed the pipe. An error code received, or a failed read,
    // gives FALSE.
    return got == 0 ? TRUE : FALSE;
}

CString FindProgramPath(const char* name) {
    if (!name || !*name)
        return CString();
    if (strchr(name, '/'))
        return IsRunnable(name) ? CString(name) : CString();
    const char* path = getenv("PATH");
    // When PATH is unset, a fixed default list is searched.
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        // An empty PATH entry stands for the current directory. The first runnable match wins.
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (IsRunnable(candidate))
            return CString(candidate.c_str());
        start = end + 1;
    }
    return CString();
}

BOOL IsExecutableFile(const char* path) {
    struct stat status;
    if (stat(path, &status) != 0)
        return FALSE;
    // Any execute bit is enough, even one this user cannot use.
    if (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return TRUE;
    unsigned char start[4] = {};
    FILE* file = fopen(path, "rb");
    if (!file)
        return FALSE;
    size_t got = fread(start, 1, sizeof start, file);
    fclose(file);
    // Header checks: the ELF magic, a "#!" script line, or an "MZ" executable header. The MIME
    // lookup runs only when none of these match.
    bool program = got == 4 && memcmp(start,
                                      "\x7f"
                                      "ELF",
                                      4) == 0;
    bool script = got >= 2 && start[0] == '#' && start[1] == '!';
    bool windows = got >= 2 && start[0] == 'M' && start[1] == 'Z';
    return program || script || windows || IsRunByDesktop(path) ? TRUE : FALSE;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}
