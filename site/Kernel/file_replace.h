#pragma once
// Safe replacement of the files the site core rewrites, and the copy of files and folders into
// a folder of the site under a free name.
//
// A file is replaced in one step: the new content goes to an exclusive temporary file beside
// the old one, reaches the disk, and is renamed over the old file. On any failure the old file
// stays as it was, the temporary file goes, and the error (a C error number) is thrown as a
// long.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/foundation/text/stream.h"
#include "platform/win32/cstring.h"
#include "site/Kernel/brevane_api.h"

inline namespace brevane {

class TCompoundProgressIndicator;

// Makes a new, empty file "vqlXXXXXX" beside the file to replace (beside the file behind it
// when it is a symbolic link; in the current folder for NULL) and answers its path; empty when
// none can be made. Each name is made exclusively and is the caller's until ReplaceFile takes it.
BREVANE_API std::string MakeTempName(const char* replacing);
// Puts newFile (a file beside oldFile) in place of oldFile, keeping oldFile's permissions; a
// missing oldFile is created. When oldFile is a symbolic link, the file behind it is replaced and
// the link stays (a dangling link is refused with ENOENT). Throws the error number as a long;
// newFile is removed then.
BREVANE_API void ReplaceFile(const char* oldFile, const char* newFile);
// Writes the file anew through write: a stream left in a failed state, a code write throws, a
// full disk or any other failure leaves the old file and no temporary file, and throws the
// error number as a long (a code write throws goes on as it is). The new content has no name
// until it is complete on the disk. A symbolic link is written through to the file behind it.
BREVANE_API void RewriteFile(const char* path, const std::function<void(TOutputStream& out)>& write);

// Puts temp, a file beside file that holds file's complete new content (written by another
// writer, such as the document library), in file's place: staged with the batch of the thread
// (TStagedReplacements) when one is open, else at once as ReplaceFile does. Throws the error
// number as a long; temp is removed then.
BREVANE_API void PutInPlace(const char* file, const char* temp);

// The replacements of one site operation, put in place together. While an object of this class
// lives on a thread, RewriteFile there writes a file's new content completely to a temporary
// file "vql<pid>.<n>" beside it and leaves the file as it is (a content equal to the file's is
// dropped); Commit then makes them all durable (one flush of each file system) and puts every
// staged file in place, and the destructor removes the temporary files of a batch that was not
// committed.
class BREVANE_API TStagedReplacements {
public:
    TStagedReplacements();
    ~TStagedReplacements();
    TStagedReplacements(const TStagedReplacements&) = delete;
    TStagedReplacements& operator=(const TStagedReplacements&) = delete;

    // 1 when a new content of the file (or of the file behind the link) is staged.
    bool Has(const char* path) const;
    // 1 when a new content of the file, which is no symbolic link, is staged.
    bool HasFile(const std::string& file) const { return fIndex.count(file) != 0; }
    unsigned long GetCount() const { return fStaged.size(); }
    // A file or folder moved on disk from one path to the other (no final separators): the
    // staged files and temporary files below it moved with it.
    void Moved(const std::string& from, const std::string& to);
    // Puts every staged file in place. When one cannot be, those already put back are given
    // their old content again, failed gets the file, and the error number is thrown as a long.
    void Commit(std::string* failed);
    // For RewriteFile.
    void Add(const std::string& file, const std::string& temp);

private:
    struct TStaged {
        std::string file;
        std::string temp;
    };
    std::vector<TStaged> fStaged;
    // Each staged file's place in fStaged.
    std::unordered_map<std::string, size_t> fIndex;
    TStagedReplacements* fOuter;
};

// Tests' hook: the error number fault answers for a file (0 for none) fails the commit there.
BREVANE_API void SetReplacementFault(int (*fault)(const char* path));

// Makes the renames in the folder durable.
BREVANE_API void SyncFolder(const std::string& folder);
// Makes the file, or the folder and everything in it, durable (symbolic links are not
// followed); answers 0 or the error number.
BREVANE_API int SyncTree(const std::string& path);

// 1 when stat succeeds.
BREVANE_API int ExistsOnDisk(const char* path);
// 1 when the path ended with a separator, which the copy leaves out.
BREVANE_API int StripTrailingBackslash(const CString& path, CString& stripped);
// The last component and the rest, which keeps its final separator.
BREVANE_API void SplitLastComponent(const CString& path, CString& last, CString& rest);
// A free path for a copy of source in folder: the source's name, else string 2276 before it,
// else string 2277 (a format taking 2, 3, ...) before it. A folder's path ends with a separator.
BREVANE_API void MakeCopyName(const CString& source, const CString& folder, CString& newPath);
// Copies the file or folder into the folder under a free name through a temporary folder
// "vqtempXXXXXX" made inside it. Answers 1 when the copy is in place (newPath names it), else 0
// with nothing left behind and errno telling why. cleanupError, when given, gets 0 or the error number of removing
// the temporary folder afterwards, which does not make a copy that worked fail.
BREVANE_API int CopyIntoFolder(const CString& source, const CString& folder, CString& newPath,
                               TCompoundProgressIndicator* progress, int* cleanupError = nullptr);

}  // namespace brevane
