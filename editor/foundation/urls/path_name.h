#pragma once
// Paths of files on this system: a path buffer with its parts, temporary names for safe saving,
// folder creation and the small file helpers around them. A path that does not fit in a buffer
// is refused (empty), never cut to a shorter path that names another file.

#include <functional>

#include "platform/win32/types.h"

class CString;

class TPathName {
public:
    // The longest path a TPathName holds.
    static constexpr int kMaxLength = MAX_PATH - 2;

    // NULL, or a path longer than kMaxLength, gives an empty path.
    explicit TPathName(const char* path = nullptr);
    TPathName(const TPathName& other);
    TPathName& operator=(const TPathName& other);

    const char* GetPath() const { return fPath; }
    // The parts answer the result buffer, valid until the next part query.
    const char* GetFullPath();
    // No drive letters here: always empty.
    const char* GetDrive();
    // The folder, with its trailing separator; empty for a bare name.
    const char* GetDir();
    // The name without its extension.
    const char* GetFileName();
    // The extension with its dot; empty without one.
    const char* GetExtension();
    // The name as the system shows it (with its extension).
    const char* GetFileTitle();

    // Makes a new, unique, empty file "<folder>/<3 characters of prefix>XXXXXX.TMP" in the
    // system's temporary folder or in the folder of this path, and takes its path. 0 on failure.
    int MakeTempFileName(const char* prefix, int useTempFolder);
    int CreateDirectories();
    int DeletePath();
    // Renames this path's file to newPath (replacing a file there in one step).
    int RenamePath(const char* newPath);
    int MakeTrueCase();
    int GetExtensionKind();

private:
    void SetPath(const char* path);
    const char* Answer(const char* text, int length = -1);
    // Offsets of the file name and of its extension's dot (the length when there is none).
    int NameStart() const;
    int ExtensionStart() const;

    char fPath[MAX_PATH];
    char fResult[MAX_PATH];
};

// Creates every missing folder of the path, from the root down; 0 when one can neither be found
// nor made. An empty path answers 1.
int CreateDirectoryPath(const char* path);
int PathExists(const char* path);
int PathIsWritable(const char* path);
// Removes the file when the path is not empty, exists and is writable; answers whether it did.
int DeleteFileIfWritable(const char* path);
// The path's letter case as stored on disk, in a new text (delete[]); NULL when no full path can
// be made. Names are case-sensitive here, so each component is the one the path gives.
char* GetTrueCasePath(const char* path);
bool IsFolderEmpty(const CString& folder);

// Shortens a path in place until measure(text) is at most width: leading folders become "...",
// then the name is cut back before "..." and its extension.
typedef std::function<int(const char* text)> TTextMeasure;
void EllipsizePath(char* path, const TTextMeasure& measure, int width);

