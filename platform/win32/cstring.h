#pragma once
// The layer's byte string: a counted, NUL-terminated heap text with value semantics.

#include <cstdarg>
#include <cstddef>

#include "platform/win32/types.h"

class CString {
public:
    CString();
    CString(const char* text);
    CString(const char* text, int length);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);
    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char c);

    operator const char*() const { return fData; }
    const char* GetString() const { return fData; }
    int GetLength() const { return fLength; }
    BOOL IsEmpty() const { return fLength == 0; }
    void Empty();
    char GetAt(int index) const;

    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;
    int Find(char c, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    CString Left(int count) const;
    CString Mid(int first, int count = -1) const;
    CString Right(int count) const;
    void MakeUpper();
    void MakeLower();

    // Room for at least minLength bytes plus NUL; ReleaseBuffer recounts (or takes) the length.
    char* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);

    // Loads string resource id from the resource module; FALSE (and an empty text) when absent.
    BOOL LoadString(UINT id);

private:
    void Assign(const char* text, int length);
    void Reserve(int capacity);

    char* fData;
    int fLength;
    int fCapacity;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const CString& a, const CString& b);
bool operator<(const CString& a, const CString& b);
