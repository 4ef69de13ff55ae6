// Copying a file or folder into a folder of the site under a free name.
#include "site/Kernel/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win32/path_form.h"
#include "site/Kernel/progress.h"

inline namespace brevane {

namespace {

std::string WithSeparator(const CString& folder) {
    std::string text = folder.GetString();
    if (text.empty() || !IsPathSeparator(text.back()))
        text += kPathSeparator;
    return text;
}

// Removes a temporary folder and whatever a failed step left in it.
void RemoveAll(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// A failed copy: nothing of it stays, and errno tells why.
int Failed(const std::string& temp, int error) {
    RemoveAll(temp);
    errno = error ? error : EIO;
    return 0;
}

}  // namespace

int ExistsOnDisk(const char* path) {
    struct stat info;
    return path && stat(path, &info) == 0;
}

int StripTrailingBackslash(const CString& path, CString& stripped) {
    int length = path.GetLength();
    bool trailing = length > 1 && IsPathSeparator(path.GetAt(length - 1));
    stripped = trailing ? path.Left(length - 1) : path;
    return trailing;
}

void SplitLastComponent(const CString& path, CString& last, CString& rest) {
    CString stripped;
    StripTrailingBackslash(path, stripped);
    std::string text = stripped.GetString();
    size_t slash = text.rfind(kPathSeparator);
    last = slash == std::string::npos ? text.c_str() : text.substr(slash + 1).c_str();
    rest = slash == std::string::npos ? "" : text.substr(0, slash + 1).c_str();
}

void MakeCopyName(const CString& source, const CString& folder, CString& newPath) {
    CString stripped, last, rest;
    bool isFolder = StripTrailingBackslash(source, stripped);
    SplitLastComponent(source, last, rest);
    std::string into = WithSeparator(folder);
    std::string tail = std::string(last.GetString()) + (isFolder ? std::string(1, kPathSeparator) : "");
    std::string candidate = into + tail;
    if (ExistsOnDisk(candidate.c_str())) {
        CString first, further;
        first.LoadString(2276);
        candidate = into + first.GetString() + tail;
        for (int n = 2; ExistsOnDisk(candidate.c_str()); ++n) {
            further.LoadString(2277);
            CString numbered;
            numbered.Format(further.GetString(), n);
            candidate = into + numbered.GetString() + tail;
        }
    }
    newPath = candidate.c_str();
}

int CopyIntoFolder(const CString& source, const CString& folder, CString& newPath,
                   TCompoundProgressIndicator* progress, int* cleanupError) {
    if (cleanupError)
        *cleanupError = 0;
    TTaskProgress task(progress, 6);
    std::string temp = WithSeparator(folder) + "vqtempXXXXXX";
    if (!mkdtemp(temp.data()))
        return 0;
    // A stop the indicator throws leaves through here: nothing copied stays behind, and a copy
    // already in place stays there (newPath names it).
    bool placed = false;
    try {
        task.Advance(nullptr);

        CString from, last, rest;
        StripTrailingBackslash(source, from);
        SplitLastComponent(source, last, rest);
        std::string copied = temp + kPathSeparator + last.GetString();
        std::error_code error;
        std::filesystem::copy(from.GetString(), copied,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks,
                              error);
        // The copy is whole on the disk before it takes a name of the folder.
        if (!error && !ExistsOnDisk(copied.c_str()))
            error = std::make_error_code(std::errc::no_such_file_or_directory);
        if (!error)
            if (int failed = SyncTree(copied))
                error = std::error_code(failed, std::generic_category());
        task.Advance(nullptr);
        if (error)
            return Failed(temp, error.value());
        task.Advance(nullptr);

        CString chosen, chosenLast, chosenRest;
        MakeCopyName(source, folder, chosen);
        SplitLastComponent(chosen, chosenLast, chosenRest);
        task.Advance(nullptr);
        if (chosenLast.Compare(last) != 0) {
            std::string renamed = temp + kPathSeparator + chosenLast.GetString();
            if (std::rename(copied.c_str(), renamed.c_str()) != 0)
                return Failed(temp, errno);
            copied = renamed;
        }
        task.Advance(nullptr);
        CString target;
        StripTrailingBackslash(chosen, target);
        // Both lie in the folder: one rename, which never replaces what appeared there meanwhile.
        if (renameat2(AT_FDCWD, copied.c_str(), AT_FDCWD, target.GetString(), RENAME_NOREPLACE) != 0)
            return Failed(temp, errno);
        newPath = chosen;
        placed = true;
        task.Advance(nullptr);
    } catch (const TProgressCancel&) {
        if (placed)
            rmdir(temp.c_str());
        else
            RemoveAll(temp);
        throw;
    }
    // The copy is in place whatever happens to the temporary folder; a failed removal is told
    // apart, and what someone else put there stays.
    if (rmdir(temp.c_str()) != 0 && cleanupError)
        *cleanupError = errno;
    return 1;
}

}  // namespace brevane
