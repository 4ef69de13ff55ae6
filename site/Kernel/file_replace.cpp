#include "site/Kernel/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/foundation/text/file_stream.h"
#include "platform/win32/path_form.h"

inline namespace brevane {

namespace {

std::string FolderOf(const char* path) {
    std::string text = path ? path : "";
    size_t slash = text.rfind(kPathSeparator);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string(1, kPathSeparator) : text.substr(0, slash);
}

// The permissions a replacement gets: the old file's, or the usual ones for a new file.
mode_t ModeFor(const char* oldFile) {
    struct stat old;
    if (stat(oldFile, &old) == 0)
        return old.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int SyncFd(int fd) { return fsync(fd) == 0 ? 0 : errno; }

int SyncPath(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = SyncFd(fd);
    close(fd);
    return error;
}

// Makes the rename itself durable.
void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// An unnamed file in the folder, which vanishes with the process unless it is linked.
class TUnnamedFile {
public:
    explicit TUnnamedFile(const std::string& folder) : fd(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)) {}
    ~TUnnamedFile() {
        if (fd >= 0)
            close(fd);
    }
    TUnnamedFile(const TUnnamedFile&) = delete;
    TUnnamedFile& operator=(const TUnnamedFile&) = delete;

    std::string ProcPath() const { return "/proc/self/fd/" + std::to_string(fd); }

    int fd;
};

// Writes through a stream over path; answers the error number of a failed write or close.
int WriteStream(const std::string& path, const std::function<void(TOutputStream& out)>& write) {
    TFileOutputStream out(path.c_str(), 0);
    int error = 0;
    if (out.state == kStreamGood) {
        write(out);
        out.Flush();
    }
    int state = out.state;
    while (TStreamBuffer* top = out.PopBuffer()) {
        error = error ? error : top->openError;
        delete top;
    }
    return error ? error : state != kStreamGood ? EIO : 0;
}

constexpr const char* kLinkedPrefix = "vql";

// The only moment a replacement's content has a name of its own is between linking it in and
// renaming it over the file: a process killed there leaves "vql<pid>.<n>" beside the old file,
// which is still whole. Such names of processes that are gone are removed here.
void RemoveLeftovers(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, kLinkedPrefix, 3) != 0)
            continue;
        char* end = nullptr;
        long pid = std::strtol(name + 3, &end, 10);
        if (pid <= 0 || end == name + 3 || *end != '.' || !end[1] ||
            std::strspn(end + 1, "0123456789") != std::strlen(end + 1))
            continue;
        struct stat info;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH &&
            fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            unlinkat(dirfd(dir), name, 0);
    }
    closedir(dir);
}

}  // namespace

const char* MakeTempName(const char* replacing) {
    static std::string answer;
    std::string pattern = FolderOf(replacing) + kPathSeparator + "vqlXXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return nullptr;
    close(fd);
    answer = pattern;
    return answer.c_str();
}

void ReplaceFile(const char* oldFile, const char* newFile) {
    int error = chmod(newFile, ModeFor(oldFile)) == 0 ? SyncPath(newFile) : errno;
    if (!error && std::rename(newFile, oldFile) != 0)
        error = errno;
    if (error) {
        std::remove(newFile);
        throw static_cast<long>(error);
    }
    SyncFolder(FolderOf(oldFile));
}

void RewriteFile(const char* path, const std::function<void(TOutputStream& out)>& write) {
    std::string folder = FolderOf(path);
    TUnnamedFile unnamed(folder);
    if (unnamed.fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw static_cast<long>(errno);
        // A file system without unnamed files: a named temporary file, removed on failure.
        const char* made = MakeTempName(path);
        if (!made)
            throw static_cast<long>(errno ? errno : EIO);
        std::string temp = made;
        int error;
        try {
            error = WriteStream(temp, write);
        } catch (...) {
            std::remove(temp.c_str());
            throw;
        }
        if (error) {
            std::remove(temp.c_str());
            throw static_cast<long>(error);
        }
        ReplaceFile(path, temp.c_str());
        return;
    }
    int error = WriteStream(unnamed.ProcPath(), write);
    if (!error)
        error = SyncFd(unnamed.fd);
    if (!error && fchmod(unnamed.fd, ModeFor(path)) != 0)
        error = errno;
    if (error)
        throw static_cast<long>(error);
    // The content is whole on the disk: it gets a name only now, and at once the file's.
    RemoveLeftovers(folder);
    static unsigned long serial = 0;
    const char* made = nullptr;
    std::string temp;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
        temp = folder + kPathSeparator + kLinkedPrefix + std::to_string(getpid()) + "." +
               std::to_string(++serial);
        if (linkat(AT_FDCWD, unnamed.ProcPath().c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            made = temp.c_str();
        else if (errno != EEXIST)
            throw static_cast<long>(errno);
    }
    if (!made)
        throw static_cast<long>(EEXIST);
    if (std::rename(temp.c_str(), path) != 0) {
        error = errno;
        std::remove(temp.c_str());
        throw static_cast<long>(error);
    }
    SyncFolder(folder);
}

}  // namespace brevane
