#include "site/Kernel/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "editor/foundation/text/file_buffer.h"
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

// The permissions a replacement gets: the old file's (from its status when that was read,
// st_mode 0 when not), or the usual ones for a new file.
mode_t ModeFor(const char* oldFile, const struct stat* known = nullptr) {
    struct stat old;
    if (known && known->st_mode != 0)
        return known->st_mode & 07777;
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

// Writes through a stream over path, a new empty file; answers the error number of a failed
// write or close. The file is opened to add to rather than truncated: ext4 writes a truncated
// file out when it is closed, a wait for the disk with every page.
int WriteStream(const std::string& path, const std::function<void(TOutputStream& out)>& write) {
    TOutputStream out;
    out.PushBuffer(new TFileBuffer(path.c_str(), kFileAppend, 0));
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

// The file a replacement is for: a symbolic link is followed to the file behind it, which is
// the one replaced, so that the link stays a link. A dangling link throws ENOENT: nothing is
// made at a place the link names. status, when given, gets the status of a file that is no
// link, else st_mode 0.
std::string FileBehind(const char* path, struct stat* status = nullptr) {
    struct stat info;
    if (status)
        status->st_mode = 0;
    const bool found = path && lstat(path, &info) == 0;
    if (!found || !S_ISLNK(info.st_mode)) {
        if (found && status)
            *status = info;
        return path ? path : "";
    }
    char* real = realpath(path, nullptr);
    if (!real)
        throw static_cast<long>(errno);
    std::string answer = real;
    std::free(real);
    return answer;
}

// The names "vql<pid>.<n>" this process gave a replacement's content and could not remove when
// the replacement failed. Such names of other processes, other machines on a shared folder or
// a user's own files of that form are never touched.
std::mutex gLeftoversLock;
std::set<std::string> gLeftovers;

void RemoveLeftovers(const std::string& folder) {
    std::lock_guard<std::mutex> hold(gLeftoversLock);
    for (auto it = gLeftovers.begin(); it != gLeftovers.end();) {
        if (FolderOf(it->c_str()) == folder && (unlink(it->c_str()) == 0 || errno == ENOENT))
            it = gLeftovers.erase(it);
        else
            ++it;
    }
}

// Removes a name of this process's, or keeps it for a later replacement in its folder.
void RemoveOwnName(const std::string& name) {
    if (unlink(name.c_str()) == 0 || errno == ENOENT)
        return;
    std::lock_guard<std::mutex> hold(gLeftoversLock);
    gLeftovers.insert(name);
}

// Gives the file at from (a file's path, or an open file's path in /proc/self/fd) a name
// "vql<pid>.<n>" of this process's in the folder; throws the error number as a long.
// A file given by its path gets a second name beside it.
std::string LinkOwnName(const std::string& from, const std::string& folder) {
    static std::atomic<unsigned long> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + kPathSeparator + kLinkedPrefix + std::to_string(getpid()) + "." +
                           std::to_string(++serial);
        if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST)
            throw static_cast<long>(errno);
    }
    throw static_cast<long>(EEXIST);
}

// 1 when the file holds the same bytes as the open file; a size known to differ (from the
// file's status read before, st_mode 0 when none was) settles it without reading.
bool SameContent(int fd, const char* path, const struct stat& known) {
    struct stat mine;
    if (known.st_mode != 0 && (fstat(fd, &mine) != 0 || mine.st_size != known.st_size))
        return false;
    int other = open(path, O_RDONLY | O_CLOEXEC);
    if (other < 0)
        return false;
    bool same = true;
    char a[65536], b[65536];
    for (off_t at = 0; same;) {
        ssize_t n = pread(fd, a, sizeof a, at);
        ssize_t m = pread(other, b, sizeof b, at);
        if (n < 0 || n != m || std::memcmp(a, b, static_cast<size_t>(n)) != 0)
            same = false;
        if (n <= 0)
            break;
        at += n;
    }
    close(other);
    return same;
}

thread_local TStagedReplacements* gStaging = nullptr;
int (*gCommitFault)(const char*) = nullptr;

// Swaps the contents of two names of one folder; answers 0 or the error number.
int Exchange(const std::string& a, const std::string& b) {
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

}  // namespace

TStagedReplacements::TStagedReplacements() : fOuter(gStaging) { gStaging = this; }

TStagedReplacements::~TStagedReplacements() {
    gStaging = fOuter;
    for (const TStaged& staged : fStaged)
        RemoveOwnName(staged.temp);
}

void TStagedReplacements::Add(const std::string& file, const std::string& temp) {
    auto [at, added] = fIndex.emplace(file, fStaged.size());
    if (!added) {
        TStaged& staged = fStaged[at->second];
        RemoveOwnName(staged.temp);
        staged.temp = temp;
        return;
    }
    fStaged.push_back({file, temp});
}

bool TStagedReplacements::Has(const char* path) const {
    try {
        return HasFile(FileBehind(path));
    } catch (long) {
        return false;
    }
}

void TStagedReplacements::Moved(const std::string& from, const std::string& to) {
    auto carry = [&](std::string& path) {
        if (path.compare(0, from.size(), from) == 0 && (path.size() == from.size() || path[from.size()] == '/'))
            path = to + path.substr(from.size());
    };
    fIndex.clear();
    for (size_t i = 0; i < fStaged.size(); ++i) {
        carry(fStaged[i].file);
        carry(fStaged[i].temp);
        fIndex.emplace(fStaged[i].file, i);
    }
}

void TStagedReplacements::Commit(std::string* failed) {
    // Every new content is on the disk before any takes its name: one flush of each file
    // system the batch writes to, where a flush of each file costs a journal commit apiece.
    std::set<dev_t> flushed;
    std::set<std::string> reached;
    for (const TStaged& staged : fStaged) {
        std::string folder = FolderOf(staged.temp.c_str());
        if (!reached.insert(folder).second)
            continue;
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info;
        int error = fd < 0 ? errno : fstat(fd, &info) != 0 ? errno : 0;
        if (!error && flushed.insert(info.st_dev).second && syncfs(fd) != 0)
            error = errno;
        if (fd >= 0)
            close(fd);
        if (error) {
            if (failed)
                *failed = staged.file;
            throw static_cast<long>(error);
        }
    }
    // Each file and its new content swap names, so that the old content stays under the
    // temporary name until every file is in place and can go back if one cannot be put.
    size_t done = 0;
    int error = 0;
    for (; done < fStaged.size(); ++done) {
        TStaged& staged = fStaged[done];
        error = gCommitFault ? gCommitFault(staged.file.c_str()) : 0;
        if (!error)
            error = Exchange(staged.temp, staged.file);
        if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
            // A file system that cannot swap: the old content keeps a name of its own first.
            try {
                std::string backup = LinkOwnName(staged.file, FolderOf(staged.file.c_str()));
                error = std::rename(staged.temp.c_str(), staged.file.c_str()) == 0 ? 0 : errno;
                if (error)
                    RemoveOwnName(backup);
                else
                    staged.temp = backup;
            } catch (long code) {
                error = static_cast<int>(code);
            }
        }
        if (error)
            break;
    }
    if (error) {
        if (failed)
            *failed = fStaged[done].file;
        while (done-- > 0)
            if (Exchange(fStaged[done].temp, fStaged[done].file) != 0)
                std::rename(fStaged[done].temp.c_str(), fStaged[done].file.c_str());
        throw static_cast<long>(error);
    }
    std::set<std::string> folders;
    for (const TStaged& staged : fStaged) {
        RemoveOwnName(staged.temp);
        folders.insert(FolderOf(staged.file.c_str()));
    }
    fStaged.clear();
    fIndex.clear();
    for (const std::string& folder : folders)
        SyncFolder(folder);
}

void SetReplacementFault(int (*fault)(const char* path)) { gCommitFault = fault; }

void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

int SyncTree(const std::string& path) {
    std::error_code error;
    auto sync = [](const std::string& one, bool folder) {
        int fd = open(one.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return errno == ELOOP ? 0 : errno;
        int answer = fsync(fd) == 0 ? 0 : errno;
        close(fd);
        return answer;
    };
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path)))
        return sync(path, false);
    for (auto it = std::filesystem::recursive_directory_iterator(path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (!it->is_symlink())
            if (int failed = sync(it->path().string(), it->is_directory()))
                return failed;
    return error ? error.value() : sync(path, true);
}

std::string MakeTempName(const char* replacing) {
    std::string pattern = FolderOf(FileBehind(replacing).c_str()) + kPathSeparator + "vqlXXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return {};
    close(fd);
    return pattern;
}

namespace {

// Readies newFile to replace oldFile (the file behind it when it is a link): oldFile's
// permissions, and its content on the disk. Answers the file to replace; on failure newFile is
// removed and the error number thrown as a long.
std::string ReadyReplacement(const char* oldFile, const char* newFile) {
    std::string target;
    int error = 0;
    try {
        target = FileBehind(oldFile);
    } catch (long code) {
        error = static_cast<int>(code);
    }
    if (!error)
        error = chmod(newFile, ModeFor(target.c_str())) == 0 ? SyncPath(newFile) : errno;
    if (error) {
        std::remove(newFile);
        throw static_cast<long>(error);
    }
    return target;
}

}  // namespace

void ReplaceFile(const char* oldFile, const char* newFile) {
    std::string target = ReadyReplacement(oldFile, newFile);
    if (std::rename(newFile, target.c_str()) != 0) {
        int error = errno;
        std::remove(newFile);
        throw static_cast<long>(error);
    }
    SyncFolder(FolderOf(target.c_str()));
}

void PutInPlace(const char* file, const char* temp) {
    if (!gStaging) {
        ReplaceFile(file, temp);
        return;
    }
    gStaging->Add(ReadyReplacement(file, temp), temp);
}

void RewriteFile(const char* given, const std::function<void(TOutputStream& out)>& write) {
    struct stat old;
    const std::string file = FileBehind(given, &old);
    const char* path = file.c_str();
    std::string folder = FolderOf(path);
    TUnnamedFile unnamed(folder);
    if (unnamed.fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw static_cast<long>(errno);
        // A file system without unnamed files: a named temporary file, removed on failure.
        std::string temp = MakeTempName(path);
        if (temp.empty())
            throw static_cast<long>(errno ? errno : EIO);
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
        if (gStaging) {
            gStaging->Add(file, temp);
            return;
        }
        ReplaceFile(path, temp.c_str());
        return;
    }
    int error = WriteStream(unnamed.ProcPath(), write);
    // A staged content reaches the disk with the others of its batch, at the commit.
    if (!error && !gStaging)
        error = SyncFd(unnamed.fd);
    if (!error && fchmod(unnamed.fd, ModeFor(path, &old)) != 0)
        error = errno;
    if (error)
        throw static_cast<long>(error);
    // The content is whole on the disk: it gets a name only now, and at once the file's.
    RemoveLeftovers(folder);
    if (gStaging) {
        if (SameContent(unnamed.fd, path, old))
            return;
        gStaging->Add(file, LinkOwnName(unnamed.ProcPath(), folder));
        return;
    }
    std::string temp = LinkOwnName(unnamed.ProcPath(), folder);
    if (std::rename(temp.c_str(), path) != 0) {
        error = errno;
        RemoveOwnName(temp);
        throw static_cast<long>(error);
    }
    SyncFolder(folder);
}

}  // namespace brevane
