/*
 * Wraps a path string with answers for its parts and file operations on it, plus free helpers for
 * folders and for display. TPathName keeps the path in fPath and writes every part it answers into
 * the one fResult buffer, so each answer is overwritten by the next call on the same object. The
 * part boundaries come from the last separator (name start) and the last dot after it (extension
 * start). Disk operations first make the path full through GetFullPath.
 */
#include "editor/foundation/urls/path_name.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/foundation/urls/extension_kind.h"
#include "editor/foundation/text/script_services.h"
#include "editor/foundation/text/string_utils.h"
#include "platform/win32/cstring.h"
#include "platform/win32/path_form.h"

TPathName::TPathName(const char* path) {
    fResult[0] = 0;
    SetPath(path);
}

TPathName::TPathName(const TPathName& other) {
    // Only the path is copied; fResult holds just the last answer.
    fResult[0] = 0;
    SetPath(other.fPath);
}

TPathName& TPathName::operator=(const TPathName& other) {
    if (this != &other)
        SetPath(other.fPath);
    return *this;
}

void TPathName::SetPath(const char* path) {
    size_t length = path ? std::strlen(path) : 0;
    // An over-long path is stored as empty rather than cut short.
    if (length > static_cast<size_t>(kMaxLength))
        length = 0;
    std::memcpy(fPath, path ? path : "", length);
    fPath[length] = 0;
}

const char* TPathName::Answer(const char* text, int length) {
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    // An answer that doesn't fit becomes empty, as in SetPath.
    if (length >= MAX_PATH)
        length = 0;
    std::memmove(fResult, text, length);
    fResult[length] = 0;
    return fResult;
}

int TPathName::NameStart() const {
    const char* slash = std::strrchr(fPath, kPathSeparator);
    // The index just past the last separator, or 0 when there is none.
    return slash ? static_cast<int>(slash - fPath) + 1 : 0;
}

int TPathName::ExtensionStart() const {
    // Only dots in the name count, and without one the extension starts at the end and is empty.
    // Example: for "a.b.txt" the name starts at 0 and the last dot is at 3, so GetFileName gives
    // "a.b" and GetExtension gives ".txt", dot included.
    const char* dot = std::strrchr(fPath + NameStart(), '.');
    return dot ? static_cast<int>(dot - fPath) : static_cast<int>(std::strlen(fPath));
}

const char* TPathName::GetFullPath() {
    if (!GetFullPathName(fPath, fResult, sizeof fResult))
        fResult[0] = 0;
    return fResult;
}

// These paths carry no drive, so this is always the empty text.
const char* TPathName::GetDrive() { return Answer(""); }

// The folder keeps its trailing separator.
const char* TPathName::GetDir() { return Answer(fPath, NameStart()); }

const char* TPathName::GetFileName() {
    int name = NameStart();
    return Answer(fPath + name, ExtensionStart() - name);
}

const char* TPathName::GetExtension() { return Answer(fPath + ExtensionStart()); }

const char* TPathName::GetFileTitle() { return Answer(fPath + NameStart()); }

int TPathName::MakeTempFileName(const char* prefix, int useTempFolder) {
    std::string folder;
    if (useTempFolder) {
        folder = GetTempFolder();
    } else {
        folder = GetDir();
        // The trailing separator is dropped, except from a lone root, because one is added back in
        // the pattern; an empty folder means the current one.
        if (folder.size() > 1 && IsPathSeparator(folder.back()))
            folder.pop_back();
        if (folder.empty())
            folder = ".";
    }
    std::string start = prefix ? prefix : "";
    TScriptServices& scripts = TScriptServices::Get();
    int16_t script = scripts.GetLanguageScript();
    // In a double-byte script, a lead/trail byte pair anywhere in the prefix replaces it with
    // "TMP", so the 3-byte cut below can't split a character.
    if (scripts.IsDoubleByteScript(script)) {
        for (size_t i = 0; i + 1 < start.size(); ++i)
            if (scripts.IsLeadByte(static_cast<unsigned char>(start[i]), script) &&
                scripts.IsTrailByte(static_cast<unsigned char>(start[i + 1]), script)) {
                start = "TMP";
                break;
            }
    }
    // Example: prefix "report" becomes "rep", and the pattern ends "repXXXXXX.TMP".
    start.resize(std::min<size_t>(start.size(), 3));
    // The prefix names a file in the folder, never another folder.
    for (char& c : start)
        if (IsPathSeparator(c))
            c = '_';
    std::string pattern = folder + kPathSeparator + start + "XXXXXX.TMP";
    if (pattern.size() > static_cast<size_t>(kMaxLength))
        return 0;
    // mkstemps fills the six X's, keeps the 4-character ".TMP" suffix and creates the file
    // exclusively. The file is closed at once and stays on disk, and only its name is kept.
    int fd = mkstemps(pattern.data(), 4);
    if (fd < 0)
        return 0;
    close(fd);
    SetPath(pattern.c_str());
    return 1;
}

int TPathName::CreateDirectories() { return CreateDirectoryPath(GetFullPath()); }

int TPathName::DeletePath() { return DeleteFileIfWritable(GetFullPath()); }

int TPathName::RenamePath(const char* newPath) {
    // Copied out of fResult before anything else can overwrite it.
    std::string from = GetFullPath();
    return !from.empty() && newPath && std::rename(from.c_str(), newPath) == 0;
}

int TPathName::MakeTrueCase() {
    char* trueCase = GetTrueCasePath(fPath);
    // A true-case path too long to store leaves the path unchanged and answers 0.
    int done = trueCase && std::strlen(trueCase) <= static_cast<size_t>(kMaxLength);
    if (done)
        SetPath(trueCase);
    delete[] trueCase;
    return done;
}

int TPathName::GetExtensionKind() { return ::GetExtensionKind(GetExtension()); }

int CreateDirectoryPath(const char* path) {
    // Null or empty means there is nothing to create, which counts as success.
    if (!path || !*path)
        return 1;
    char full[MAX_PATH];
    if (!GetFullPathName(path, full, sizeof full))
        return 0;
    std::string built;
    // The root is kept as it is; the components after it are created one at a time from the top
    // down.
    const char* at = full + PathRootLength(full);
    built.assign(full, static_cast<size_t>(at - full));
    while (*at) {
        const char* end = std::strchr(at, kPathSeparator);
        size_t length = end ? static_cast<size_t>(end - at) : std::strlen(at);
        built.append(at, length);
        struct stat info;
        if (stat(built.c_str(), &info) != 0) {
            // EEXIST is accepted because the folder may appear between the stat and the mkdir.
            if (mkdir(built.c_str(), 0777) != 0 && errno != EEXIST)
                return 0;
        } else if (!S_ISDIR(info.st_mode)) {
            // An existing non-folder anywhere in the chain fails the whole call.
            return 0;
        }
        if (!end)
            break;
        built += kPathSeparator;
        at = end + 1;
    }
    return 1;
}

int PathExists(const char* path) { return path && access(path, F_OK) == 0; }

int PathIsWritable(const char* path) { return path && access(path, W_OK) == 0; }

int DeleteFileIfWritable(const char* path) {
    // A missing or read-only file answers 0 without any removal being tried.
    if (!path || !*path || !PathExists(path) || !PathIsWritable(path))
        return 0;
    return std::remove(path) == 0;
}

char* GetTrueCasePath(const char* path) {
    char full[MAX_PATH];
    if (!path || !GetFullPathName(path, full, sizeof full))
        return nullptr;
    // The answer is a new copy of the full path, which MakeTrueCase frees with delete[].
    return SStringUtils::strdup(full);
}

bool IsFolderEmpty(const CString& folder) {
    DIR* dir = opendir(folder);
    // A folder that can't be opened counts as empty.
    if (!dir)
        return true;
    bool empty = true;
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    closedir(dir);
    return empty;
}

void EllipsizePath(char* path, const TTextMeasure& measure, int width) {
    // Paths longer than kMaxLength, or already narrow enough, are left alone.
    if (!path || std::strlen(path) > static_cast<size_t>(TPathName::kMaxLength) || measure(path) <= width)
        return;
    std::string text = path;
    size_t rootLength = PathRootLength(path);
    size_t nameStart = text.rfind(kPathSeparator);
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::string root = text.substr(0, rootLength);
    std::string folders = text.substr(rootLength, nameStart > rootLength ? nameStart - rootLength : 0);
    std::string name = text.substr(nameStart);

    // Leading folders give way to "..." one by one.
    std::string shown = text;
    // Example, with '/' as the separator: "/a/b/f.txt" has root "/", folders "a/b/" and name
    // "f.txt", so it shows first as "/.../b/f.txt" and then, if still too wide, as "/.../f.txt".
    while (!folders.empty() && measure(shown.c_str()) > width) {
        size_t next = folders.find(kPathSeparator);
        folders = next == std::string::npos ? "" : folders.substr(next + 1);
        shown = root + "..." + kPathSeparator + folders + name;
    }
    // Then the name is cut back before "..." and its extension.
    if (measure(shown.c_str()) > width && name.size() > 1) {
        std::string head = shown.substr(0, shown.size() - name.size());
        size_t dot = name.find('.');
        std::string stem = name.substr(0, dot);
        // The stem stops at the first dot, and that dot is replaced by the three dots: "f.tar.gz"
        // becomes "f...tar.gz".
        std::string tail = "..." + (dot == std::string::npos ? std::string() : name.substr(dot + 1));
        shown = head + stem + tail;
        // The stem keeps at least one character, so the result may still be wider than the width.
        while (stem.size() > 1 && measure(shown.c_str()) > width) {
            stem.pop_back();
            shown = head + stem + tail;
        }
    }
    // The caller's buffer holds the path it gave, and no more.
    if (shown.size() > text.size())
        return;
    // The copy includes the terminator, which fits because the shown text is no longer than the
    // original.
    std::memcpy(path, shown.c_str(), shown.size() + 1);
}
