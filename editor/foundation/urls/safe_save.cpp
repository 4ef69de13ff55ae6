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

}  // namespace

int SaveThroughTempFile(const char* path, const std::function<void(TOutputStream& out)>& write) {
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
    struct stat existing;
    if (stat(full.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        (!PathIsWritable(full.c_str()) || (existing.st_mode & 0222) == 0))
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
        } else {
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (chmod(tempPath.c_str(), mode) != 0)
            error = errno;
    }
    if (!error && std::rename(tempPath.c_str(), full.c_str()) != 0)
        error = errno;
    if (!error)
        remover.Keep();
    return error;
}
