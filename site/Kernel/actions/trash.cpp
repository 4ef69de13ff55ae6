#include "site/Kernel/actions/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "site/Kernel/file_replace.h"

inline namespace brevane {

namespace {

std::string ParentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A folder of the trash, made when missing (mode 0700); answers 0 or the error number.
int MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0)
            return errno;
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    return errno;
}

int MakeFolders(const std::string& path) {
    for (size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at)
        if (int error = MakeFolder(path.substr(0, at)); error && error != EACCES && error != EROFS)
            return error;
    return MakeFolder(path);
}

// The path as the ".trashinfo" file writes it: every byte outside the unreserved characters of
// a URL and "/" as %XX.
std::string EscapedPath(const std::string& path) {
    static const char* const kKept = "-_.!~*'()/";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr(kKept, c)) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The folder the file system of the path is mounted on: the longest mount point above it.
std::string MountPointOf(const std::string& path) {
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, best = "/";
    std::string rest;
    while (mounts >> device >> point && std::getline(mounts, rest)) {
        // The table writes space, tab, newline and backslash as octal escapes.
        std::string decoded;
        for (size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size() && std::isdigit(static_cast<unsigned char>(point[i + 1]))) {
                decoded += static_cast<char>(std::strtol(point.substr(i + 1, 3).c_str(), nullptr, 8));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        bool above = decoded == "/" || path == decoded || path.compare(0, decoded.size() + 1, decoded + "/") == 0;
        if (above && decoded.size() >= best.size())
            best = decoded;
    }
    return best;
}

// The trash of the file system at top for this user; empty with the error when none can be had.
std::string TopTrashFolder(const std::string& top, int* error) {
    std::string base = top == "/" ? "" : top;
    std::string uid = std::to_string(getuid());
    struct stat info;
    std::string shared = base + "/.Trash";
    // A shared trash counts only as an administrator made it: a real folder with the sticky bit.
    if (lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        std::string mine = shared + "/" + uid;
        if (MakeFolder(mine) == 0 && lstat(mine.c_str(), &info) == 0 && info.st_uid == getuid())
            return mine;
    }
    std::string own = base + "/.Trash-" + uid;
    *error = MakeFolder(own);
    if (!*error && (lstat(own.c_str(), &info) != 0 || info.st_uid != getuid() || S_ISLNK(info.st_mode)))
        *error = EPERM;
    return *error ? std::string() : own;
}

std::string DeletionDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Puts the item into the trash folder under a free name: its info file is made first, whole,
// and taken away again when the item cannot go. Answers 0 or the error number.
int PutInto(const std::string& trash, const std::string& path, const std::string& shownPath, TTrashed* trashed) {
    if (int error = MakeFolder(trash + "/files"))
        return error;
    if (int error = MakeFolder(trash + "/info"))
        return error;
    const std::string name = NameOf(path);
    for (int n = 1; n < 10000; ++n) {
        std::string entryName = n == 1 ? name : name + "." + std::to_string(n);
        std::string info = trash + "/info/" + entryName + ".trashinfo";
        std::string entry = trash + "/files/" + entryName;
        int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        std::string text = "[Trash Info]\nPath=" + EscapedPath(shownPath) + "\nDeletionDate=" + DeletionDate() + "\n";
        bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
        int error = written ? 0 : errno ? errno : EIO;
        if (close(fd) != 0 && !error)
            error = errno;
        if (!error && renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, entry.c_str(), RENAME_NOREPLACE) != 0)
            error = errno;
        if (error) {
            unlink(info.c_str());
            if (error == EEXIST)
                continue;  // an entry without its info file holds the name
            return error;
        }
        SyncFolder(trash + "/files");
        SyncFolder(trash + "/info");
        SyncFolder(ParentOf(path));
        if (trashed)
            *trashed = {entry, info};
        return 0;
    }
    return EEXIST;
}

}  // namespace

std::string HomeTrashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.local/share/Trash";
}

int MoveToTrash(const std::string& given, TTrashed* trashed, std::string* why) {
    auto fail = [&](int error, const std::string& text) {
        if (why)
            *why = text + " (" + std::strerror(error) + ")";
        return error;
    };
    std::string path = given;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat item;
    if (lstat(path.c_str(), &item) != 0)
        return fail(errno, path + " cannot be found");
    // The item's own name in its real folder: a symbolic link goes itself.
    char* folder = realpath(ParentOf(path).c_str(), nullptr);
    if (!folder)
        return fail(errno, path + " cannot be found");
    path = std::string(folder) + (std::strcmp(folder, "/") ? "/" : "") + NameOf(path);
    std::free(folder);

    const std::string home = HomeTrashFolder();
    struct stat homeInfo;
    bool homeMade = MakeFolders(home) == 0 && stat(home.c_str(), &homeInfo) == 0;
    if (homeMade && homeInfo.st_dev == item.st_dev) {
        int error = PutInto(home, path, path, trashed);
        if (!error)
            return 0;
        // The same file system under another mount: its own trash below.
        if (error != EXDEV)
            return fail(error, path + " could not be moved to the trash " + home);
    }
    const std::string top = MountPointOf(path);
    int error = 0;
    std::string trash = TopTrashFolder(top, &error);
    if (trash.empty())
        return fail(error, path + " lies on a file system without a trash (at " + top +
                               "), and none can be made there; it was not deleted");
    std::string relative = top == "/" ? path.substr(1) : path.substr(top.size() + 1);
    error = PutInto(trash, path, relative, trashed);
    if (error)
        return fail(error, path + " could not be moved to the trash " + trash + "; it was not deleted");
    return 0;
}

}  // namespace brevane
