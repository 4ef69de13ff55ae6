#pragma once
// The registry: each hive is one INI-style text file in the user's configuration folder
// ($XDG_CONFIG_HOME/tessary/, else ~/.config/tessary/), and nothing is written anywhere else.
// A key is a section named by its full path below the hive ("Software\Tessary\General"); a
// value is a line "name = kind:data" with the kinds "sz:" (text, backslash escapes), "dword:"
// (eight hex digits) and "hex:" (bytes as comma-separated hex pairs); a line without a kind is
// a text, so a hand-written value reads as one. Key and value names compare without regard to
// ASCII case and keep the case they were made with. A hive is read again when its file changed
// since it was read, and written (through a temporary file in the same folder) when a key of it
// that was changed is flushed or closed.

#include <cstdint>

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

// Results of the Reg calls.
#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INVALID_HANDLE 6L
// The value is there but its stored text is not a value of any kind, or not of the kind asked.
#define ERROR_INVALID_DATA 13L
#define ERROR_WRITE_FAULT 29L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L

// Value kinds.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu
#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};

// Opens the key below key (a hive or an open key); ERROR_FILE_NOT_FOUND when it does not exist.
// The handle in *result is the caller's until RegCloseKey.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// Opens the key, making it first when it does not exist; *disposition (when not NULL) says which.
// The class text, options and security attributes are accepted and have no effect here.
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, const char* keyClass, DWORD options,
                    REGSAM access, const SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition);
// Writes the hive when it changed, then ends the handle.
LONG RegCloseKey(HKEY key);
// Writes the hive of the key when it changed; ERROR_WRITE_FAULT when the file cannot be written
// (the changes are kept for the next flush).
LONG RegFlushKey(HKEY key);
// Deletes the key below key, with the keys below it.
LONG RegDeleteKey(HKEY key, const char* subKey);
// Reads a value (name NULL or "" is the key's default value). With data NULL only *type and
// *size are answered; a buffer smaller than the value answers ERROR_MORE_DATA and the size
// needed. A text's size counts its terminating zero. ERROR_INVALID_DATA for a stored text that
// is no value.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Writes a value of the kind; a REG_SZ value is the text up to its first zero, a REG_DWORD
// value needs 4 bytes.
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, const char* name);

// The file that holds a hive now: $XDG_CONFIG_HOME/tessary/<hive>.ini, else
// $HOME/.config/tessary/<hive>.ini. Empty for a handle that is no hive.
CString AfxGetHiveFilePath(HKEY hive);
