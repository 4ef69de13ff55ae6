#pragma once
// The disk faults of the tests: a full file system and a read-only file or folder.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "site/Kernel/file_replace.h"

// A folder on a small file system of the test's own (a tmpfs, when the test may mount one, as
// root), which the test fills until less than a page is left. Without a mount, every file put
// in place fails with ENOSPC instead, through the replacement's fault hook.
class TFullDisk {
public:
    TFullDisk(const std::string& folder, const char* size)
        : fFiller(folder + "/filler"),
          fFolder(folder),
          fMounted(geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0) {}
    ~TFullDisk() {
        Room();
        if (fMounted)
            umount2(fFolder.c_str(), MNT_DETACH);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    bool Mounted() const { return fMounted; }
    // What is left is less than a block.
    void FillUp() {
        if (!fMounted) {
            SetReplacementFault([](const char*) { return ENOSPC; });
            return;
        }
        FILE* out = std::fopen(fFiller.c_str(), "w");
        std::string block(4096, 'x');
        while (out && std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0) {
        }
        if (out)
            std::fclose(out);
    }
    // Room again.
    void Room() {
        SetReplacementFault(nullptr);
        std::remove(fFiller.c_str());
    }

private:
    std::string fFiller;
    std::string fFolder;
    bool fMounted;
};

// A file or folder that cannot be written for the object's life: a read-only bind mount when the
// test may make one (root writes a file of mode 0444 all the same), else its mode without write
// permission. Afterwards it is writable again.
class TReadOnlyPath {
public:
    explicit TReadOnlyPath(const std::string& path) : fPath(path) {
        fBound = geteuid() == 0 && mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (fBound && mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            umount2(path.c_str(), MNT_DETACH);
            fBound = false;
        }
        struct stat info {};
        stat(path.c_str(), &info);
        fMode = info.st_mode & 07777;
        fFolder = S_ISDIR(info.st_mode);
        if (!fBound)
            chmod(path.c_str(), fFolder ? 0555 : 0444);
    }
    ~TReadOnlyPath() {
        if (fBound)
            umount2(fPath.c_str(), MNT_DETACH);
        else
            chmod(fPath.c_str(), fMode);
    }
    TReadOnlyPath(const TReadOnlyPath&) = delete;
    TReadOnlyPath& operator=(const TReadOnlyPath&) = delete;

    // Whether writing there is refused even to this process (not so for root without a mount).
    bool Refused() const { return fBound || geteuid() != 0; }

private:
    std::string fPath;
    bool fBound;
    bool fFolder = false;
    mode_t fMode = 0;
};
