#pragma once
// The editor's access to its settings below the root key of HKEY_CURRENT_USER that string
// resource 338 names. A caller builds one on the stack for one group of reads or writes; it
// works on one section (a key right below the root) at a time. Every caller tests IsConnected
// first: without the root string or a settings folder nothing is read or written.

#include <cstdint>
#include <vector>

#include "editor/foundation/drawing/geometry.h"
#include "platform/win32/cstring.h"
#include "platform/win32/registry.h"

class CRegistry {
public:
    enum { kRootPathId = 338 };

    CRegistry();
    // Flushes the current section and ends the connection.
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    BOOL IsConnected() const { return fConnected; }
    // Set by every section open, create or delete and every value read that failed since the
    // object was made; writes never set it.
    BOOL HasFailed() const { return fFailed; }
    // TRUE when the last read failed on a value that is there but holds no value of the kind
    // asked (written by hand, or by another program): its text is kept as it stands until a
    // write replaces it.
    BOOL LastReadWasUnreadable() const { return fUnreadable; }
    const CString& GetSectionName() const { return fSectionName; }

    // Each makes the section current on success; non-zero on success.
    BOOL OpenSection(const char* section);
    BOOL CreateSection(const char* section);
    // Deletes the section with everything in it; the current section is then none.
    BOOL DeleteSection(const char* section);

    // Non-zero on success. A text reads whole, whatever its length; on failure out is emptied.
    BOOL ReadDWord(const char* name, DWORD& out);
    BOOL ReadString(const char* name, CString& out);
    BOOL ReadBinary(const char* name, std::vector<BYTE>& out);
    // The point stored as "<name>.ux" and "<name>.uy", each the coordinate plus 2147483647;
    // non-zero only when both read and neither is 0 ("not set").
    BOOL ReadPoint(const char* name, TPoint& out);

    void WriteDWord(const char* name, DWORD value);
    // Writes the text up to its first zero byte.
    void WriteString(const char* name, const char* text);
    void WriteBinary(const char* name, const BYTE* data, DWORD size);
    void WritePoint(const char* name, const TPoint& point);
    // Removes the value; no failure is noted when it was not there.
    void DeleteValue(const char* name);

private:
    BOOL NoteResult(LONG result);
    BOOL UseSection(const char* section, BOOL create);
    // The value's kind and bytes; FALSE (the failed flag set) when it cannot be read.
    BOOL ReadValue(const char* name, DWORD& type, std::vector<BYTE>& bytes);
    void CloseSection();

    CString fRootPath;
    CString fSectionName;
    HKEY fSection = nullptr;
    BOOL fConnected = FALSE;
    BOOL fFailed = FALSE;
    BOOL fUnreadable = FALSE;
};
