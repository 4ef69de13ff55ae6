/*
 * Wraps the Windows registry beneath a root path, loaded from a string resource, under
 * HKEY_CURRENT_USER, with at most one section key open at a time; opening, creating or deleting a
 * section closes the previous one. Every failing open or read sets fFailed, which stays set for
 * the object's life. fUnreadable describes only the last read: it is set when the value exists but
 * has the wrong type or size, or the system reports invalid data, and it is clear when the value
 * is simply missing. Writes do nothing without an open section, and their results are not checked.
 */
#include "editor/shell/prefs/registry.h"

#include <cstring>

namespace {

// Points are stored as two unsigned values offset by this bias: x = 0 is stored as 2147483647 and
// x = −10 as 2147483637, and the read subtracts the bias back.
constexpr int64_t kPointBias = 2147483647;

CString PointValueName(const char* name, const char* axis) { return CString(name) + axis; }

}  // namespace

// Connected only when the root path resource loads non-empty and the user's hive has a file path;
// otherwise every section call answers FALSE.
CRegistry::CRegistry()
{
    // A settings folder is what a connection to the user's hive needs here.
    if (fRootPath.LoadString(kRootPathId) && !fRootPath.IsEmpty())
        fConnected = !AfxGetHiveFilePath(HKEY_CURRENT_USER).IsEmpty();
}

CRegistry::~CRegistry() { CloseSection(); }

void CRegistry::CloseSection()
{
    if (fSection) {
        // Flushed before closing, so values written to the section reach storage when the next
        // section opens or the object is destroyed.
        RegFlushKey(fSection);
        RegCloseKey(fSection);
        fSection = nullptr;
    }
    fSectionName.Empty();
}

BOOL CRegistry::NoteResult(LONG result)
{
    if (result != ERROR_SUCCESS)
        fFailed = TRUE;
    return result == ERROR_SUCCESS;
}

BOOL CRegistry::UseSection(const char* section, BOOL create)
{
    if (!fConnected)
        return FALSE;
    CloseSection();
    HKEY key = nullptr;
    const CString path = fRootPath + "\\" + section;
    LONG result;
    if (create) {
        DWORD disposition = 0;
        const SECURITY_ATTRIBUTES security = {12, nullptr, TRUE};
        result = RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, "REG_SZ", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                &security, &key, &disposition);
    } else {
        result = RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key);
    }
    // On failure the previous section is already closed and fSectionName empty, so later reads
    // fail and later writes are skipped.
    if (!NoteResult(result))
        return FALSE;
    fSection = key;
    fSectionName = section;
    return TRUE;
}

BOOL CRegistry::OpenSection(const char* section) { return UseSection(section, FALSE); }

BOOL CRegistry::CreateSection(const char* section) { return UseSection(section, TRUE); }

BOOL CRegistry::DeleteSection(const char* section)
{
    if (!fConnected)
        return FALSE;
    CloseSection();
    HKEY root = nullptr;
    if (!NoteResult(RegOpenKeyEx(HKEY_CURRENT_USER, fRootPath, 0, KEY_ALL_ACCESS, &root)))
        return FALSE;
    const BOOL deleted = NoteResult(RegDeleteKey(root, section));
    RegFlushKey(root);
    RegCloseKey(root);
    return deleted;
}

BOOL CRegistry::ReadValue(const char* name, DWORD& type, std::vector<BYTE>& bytes)
{
    // Cleared first, so this read never reports an earlier value's state.
    fUnreadable = FALSE;
    bytes.clear();
    if (!fSection) {
        fFailed = TRUE;
        return FALSE;
    }
    DWORD size = 0;
    // The first query asks only for the size; the buffer is then sized, and trimmed to whatever
    // the second query returns.
    LONG result = RegQueryValueEx(fSection, name, nullptr, &type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        bytes.resize(size);
        result = RegQueryValueEx(fSection, name, nullptr, &type, bytes.data(), &size);
        bytes.resize(size);
    }
    // Only ERROR_INVALID_DATA counts as unreadable here; a missing value fails without setting the
    // flag.
    fUnreadable = result == ERROR_INVALID_DATA;
    return NoteResult(result);
}

BOOL CRegistry::ReadDWord(const char* name, DWORD& out)
{
    DWORD type = 0;
    std::vector<BYTE> bytes;
    if (!ReadValue(name, type, bytes))
        return FALSE;
    // A value of another type, or one not exactly 4 bytes long, counts as unreadable, so the save
    // leaves it alone while the field is unchanged.
    if (type != REG_DWORD || bytes.size() != 4) {
        fUnreadable = fFailed = TRUE;
        return FALSE;
    }
    std::memcpy(&out, bytes.data(), 4);
    return TRUE;
}

BOOL CRegistry::ReadString(const char* name, CString& out)
{
    out.Empty();
    DWORD type = 0;
    std::vector<BYTE> bytes;
    if (!ReadValue(name, type, bytes))
        return FALSE;
    if (type != REG_SZ) {
        fUnreadable = fFailed = TRUE;
        return FALSE;
    }
    const char* text = reinterpret_cast<const char*>(bytes.data());
    // strnlen stops at the end of the buffer, so text without a terminating zero is still read
    // whole and nothing past it is read.
    out = CString(text, int(strnlen(text, bytes.size())));
    return TRUE;
}

BOOL CRegistry::ReadBinary(const char* name, std::vector<BYTE>& out)
{
    DWORD type = 0;
    if (!ReadValue(name, type, out))
        return FALSE;
    if (type != REG_BINARY) {
        out.clear();
        fUnreadable = fFailed = TRUE;
        return FALSE;
    }
    return TRUE;
}

BOOL CRegistry::ReadPoint(const char* name, TPoint& out)
{
    DWORD x = 0, y = 0;
    if (!ReadDWord(PointValueName(name, ".ux"), x))
        return FALSE;
    if (!ReadDWord(PointValueName(name, ".uy"), y))
        return FALSE;
    // A stored zero in either half answers FALSE with neither flag set, so the field keeps its
    // value and nothing is noted.
    if (x == 0 || y == 0)
        return FALSE;
    out = TPoint(int32_t(int64_t(x) - kPointBias), int32_t(int64_t(y) - kPointBias));
    return TRUE;
}

void CRegistry::WriteDWord(const char* name, DWORD value)
{
    if (fSection)
        RegSetValueEx(fSection, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

void CRegistry::WriteString(const char* name, const char* text)
{
    if (!text)
        text = "";
    // The size written includes the terminating zero.
    if (fSection)
        RegSetValueEx(fSection, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                      DWORD(std::strlen(text) + 1));
}

void CRegistry::WriteBinary(const char* name, const BYTE* data, DWORD size)
{
    if (fSection)
        RegSetValueEx(fSection, name, 0, REG_BINARY, data, size);
}

void CRegistry::WritePoint(const char* name, const TPoint& point)
{
    WriteDWord(PointValueName(name, ".ux"), DWORD(int64_t(point.x) + kPointBias));
    WriteDWord(PointValueName(name, ".uy"), DWORD(int64_t(point.y) + kPointBias));
}

void CRegistry::DeleteValue(const char* name)
{
    if (fSection)
        RegDeleteValue(fSection, name);
}
