#include "editor/foundation/urls/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

#include "editor/foundation/text/file_stream.h"
#include "editor/foundation/urls/path_name.h"

namespace {

// Every byte of the file on the disk, not only in the system's cache, before it replaces the old.
int SyncToDisk(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return error;
}

// The temporary file goes on every way out of the save, a code thrown by the writer included,
// until it has taken the file's name.
class TTempFileRemover {
public:
    explicit TTempFileRemover(const std::string& path) : fPath(path) {}
    ~TTempFileRemover() {
        if (!fPath.empty())
            std::remove(fPath.c_str());
    }
    TTempFileRemover(const TTempFileRemover&) = delete;
    TTempFileRemover& operator=(const TTempFileRemover&) = delete;

    void Keep() { fPath.clear(); }

private:
    std::string fPath;
};

// The rename itself on the disk: the folder's entry is synced too.
void SyncFolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

int IsReadOnlyFile(const char* path) {
    // The mode counts as well as access(), which lets root write anything.
    struct stat existing;
    return stat(path, &existing) == 0 && S_ISREG(existing.st_mode) &&
           (!PathIsWritable(path) || (existing.st_mode & 0222) == 0);
}

int SaveThroughTempFile(const char* path, const std::function<void(TOutputStream& out)>& write,
                        std::string* keptAt) {
    TPathName target(path);
    if (!*target.GetPath())
        return ENAMETOOLONG;
    std::string full = target.GetFullPath();
    if (full.empty())
        return ENAMETOOLONG;
    // A link is followed, so that the file it names gets the text and the link stays.
    char linked[PATH_MAX];
    struct stat entry;
    if (lstat(full.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        if (!realpath(full.c_str(), linked))
            return errno;
        full = linked;
    }
    // A read-only file is not replaced: the save fails and the file stays as it is.
    if (IsReadOnlyFile(full.c_str()))
        return EACCES;
    TPathName temp(full.c_str());
    std::string title = temp.GetFileTitle();
    if (!temp.MakeTempFileName(title.c_str(), 0))
        return errno ? errno : EIO;
    std::string tempPath = temp.GetPath();
    TTempFileRemover remover(tempPath);

    int error = 0;
    {
        TFileOutputStream out(tempPath.c_str(), 0);
        if (out.state == kStreamGood) {
            write(out);
            out.Flush();
        }
        std::unique_ptr<TStreamBuffer> device;
        int state = out.state;
        // Popping syncs the chain, which closes the file and records a failed close.
        while (TStreamBuffer* top = out.PopBuffer()) {
            error = error ? error : top->openError;
            device.reset(top);
        }
        if (state != kStreamGood && !error)
            error = EIO;
    }
    if (!error)
        error = SyncToDisk(tempPath.c_str());
    if (!error) {
        // The new file keeps the old one's permissions; a new file gets the usual ones.
        struct stat old;
        mode_t mode;
        if (stat(full.c_str(), &old) == 0) {
            mode = old.st_mode & 07777;
            // Owner first, as a change of owner clears the set-id bits; only root may give the
            // file away, so a refusal leaves the saver as owner.
            if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
                chown(tempPath.c_str(), old.st_uid, old.st_gid) != 0)
                (void)!chown(tempPath.c_str(), uid_t(-1), old.st_gid);
        } else {
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (chmod(tempPath.c_str(), mode) != 0)
            error = errno;
    }
    if (!error && std::rename(tempPath.c_str(), full.c_str()) != 0) {
        error = errno;
        if (keptAt) {
            remover.Keep();
            *keptAt = tempPath;
        }
        return error;
    }
    if (!error) {
        remover.Keep();
        SyncFolderOf(full);
    }
    return error;
}
