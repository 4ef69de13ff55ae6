/*
 * Implements a growable, NUL-terminated char string. An empty string points at a shared one-byte
 * buffer and has fCapacity 0. A nonzero fCapacity marks an owned malloc block of fCapacity + 1
 * bytes. Reserve grows the block, Assign copies into it, and the append operators first copy any
 * text that lies inside the string's own buffer. A move hands the block over and leaves the source
 * on the shared empty buffer.
 */
#include "platform/win32/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "platform/win32/resources.h"

namespace {
// Every empty string shares this buffer. The code writes to fData only after Reserve or when
// fCapacity is nonzero, so this byte stays 0.
char gEmpty[1] = {0};
}

CString::CString() : fData(gEmpty), fLength(0), fCapacity(0) {}

CString::CString(const char* text) : CString() { Assign(text, text ? (int)strlen(text) : 0); }

// A null text gives an empty string, whatever length is passed.
CString::CString(const char* text, int length) : CString() { Assign(text, text ? length : 0); }

CString::CString(const CString& other) : CString() { Assign(other.fData, other.fLength); }

CString::CString(CString&& other) noexcept
    : fData(other.fData), fLength(other.fLength), fCapacity(other.fCapacity) {
    other.fData = gEmpty;
    other.fLength = other.fCapacity = 0;
}

// Only an owned block is freed; the shared empty buffer is not.
CString::~CString() {
    if (fCapacity) free(fData);
}

CString& CString::operator=(const CString& other) {
    if (this != &other) Assign(other.fData, other.fLength);
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        if (fCapacity) free(fData);
        fData = other.fData;
        fLength = other.fLength;
        fCapacity = other.fCapacity;
        other.fData = gEmpty;
        other.fLength = other.fCapacity = 0;
    }
    return *this;
}

CString& CString::operator=(const char* text) {
    // The range includes the terminator. Reserve may realloc and move the very bytes text points
    // to, so such text is copied before it is assigned.
    if (text >= fData && text < fData + fLength + 1 && fCapacity) {
        CString copy(text);  // the text lies inside this string
        return *this = std::move(copy);
    }
    Assign(text, text ? (int)strlen(text) : 0);
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (!text) return *this;
    int n = (int)strlen(text);
    // The text may lie inside this string's own buffer, and Reserve's realloc can move that
    // buffer, so the text is copied first.
    if (text >= fData && text <= fData + fLength && fCapacity) {
        CString copy(text, n);
        return *this += copy;
    }
    Reserve(fLength + n);
    memcpy(fData + fLength, text, n);
    fLength += n;
    fData[fLength] = 0;
    return *this;
}

CString& CString::operator+=(const CString& other) {
    // Appending a string to itself goes through a copy; "ab" += itself gives "abab".
    if (&other == this) {
        CString copy(other);
        return *this += copy.fData;
    }
    Reserve(fLength + other.fLength);
    memcpy(fData + fLength, other.fData, other.fLength);
    fLength += other.fLength;
    fData[fLength] = 0;
    return *this;
}

CString& CString::operator+=(char c) {
    char text[2] = {c, 0};
    return *this += text;
}

void CString::Empty() {
    if (fCapacity) free(fData);
    fData = gEmpty;
    fLength = fCapacity = 0;
}

char CString::GetAt(int index) const {
    // An index outside 0 to length − 1 gives 0.
    return (index >= 0 && index < fLength) ? fData[index] : 0;
}

int CString::Compare(const char* text) const { return strcmp(fData, text ? text : ""); }

int CString::CompareNoCase(const char* text) const { return strcasecmp(fData, text ? text : ""); }

int CString::Find(char c, int start) const {
    // The text form below accepts start equal to the length, so an empty text is found at the end;
    // this char form returns -1 there.
    if (start < 0 || start >= fLength) return -1;
    const char* p = (const char*)memchr(fData + start, c, fLength - start);
    return p ? (int)(p - fData) : -1;
}

int CString::Find(const char* text, int start) const {
    if (!text || start < 0 || start > fLength) return -1;
    const char* p = strstr(fData + start, text);
    return p ? (int)(p - fData) : -1;
}

CString CString::Left(int count) const { return CString(fData, std::clamp(count, 0, fLength)); }

CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, fLength);
    // A negative count, or one that runs past the end, takes the rest; "hello".Mid(1, 10) gives
    // "ello".
    if (count < 0 || count > fLength - first) count = fLength - first;
    return CString(fData + first, count);
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, fLength);
    return CString(fData + fLength - count, count);
}

void CString::MakeUpper() {
    for (int i = 0; i < fLength; i++) fData[i] = (char)toupper((unsigned char)fData[i]);
}

void CString::MakeLower() {
    for (int i = 0; i < fLength; i++) fData[i] = (char)tolower((unsigned char)fData[i]);
}

char* CString::GetBuffer(int minLength) {
    // The buffer never shrinks below the current length. The block has capacity + 1 bytes, so a
    // caller may write minLength characters and a terminator.
    Reserve(std::max(minLength, fLength));
    return fData;
}

void CString::ReleaseBuffer(int newLength) {
    if (!fCapacity) return;
    // A negative length means the text is measured up to the first NUL within the capacity. Any
    // other length is clamped to the capacity. The block's extra byte leaves room for the
    // terminator.
    fLength = newLength < 0 ? (int)strnlen(fData, fCapacity) : std::min(newLength, fCapacity);
    fData[fLength] = 0;
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
    va_list copy;
    // The first vsnprintf uses up its va_list, so it measures with a copy and the original is kept
    // for writing. For "%d" with 42, n is 2 and 3 bytes are written.
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        Empty();
        return;
    }
    // The result is built in a separate string, so an argument that points into this string stays
    // readable until formatting ends.
    CString result;
    result.Reserve(n);
    // Reserve(n) gives at least n + 1 bytes, which fits the n characters and the terminator. Even
    // n = 0 gets the minimum of 15.
    vsnprintf(result.fData, n + 1, format, args);
    result.fLength = n;
    *this = std::move(result);
}

BOOL CString::LoadString(UINT id) {
    const char* text = AfxFindString(id);
    *this = text ? text : "";
    return text != nullptr;
}

void CString::Assign(const char* text, int length) {
    if (length <= 0) {
        // The shared empty buffer is left untouched, and an owned block keeps its capacity for
        // reuse.
        if (fCapacity) {
            fLength = 0;
            fData[0] = 0;
        }
        return;
    }
    Reserve(length);
    // memmove is used because the source and this string's buffer may overlap.
    memmove(fData, text, length);
    fLength = length;
    fData[fLength] = 0;
}

void CString::Reserve(int capacity) {
    // A string still on the shared buffer allocates even when the capacity asked for is 0.
    if (capacity <= fCapacity && fCapacity) return;
    // Capacity at least doubles, with a minimum of 15, and 1 more byte is allocated for the
    // terminator. A capacity of 15 that needs 16 grows to 30.
    int newCapacity = std::max(capacity, fCapacity * 2);
    if (newCapacity < 15) newCapacity = 15;
    char* block = (char*)(fCapacity ? realloc(fData, newCapacity + 1) : malloc(newCapacity + 1));
    if (!block) throw std::bad_alloc();
    // A fresh block starts as an empty text, so GetBuffer followed by ReleaseBuffer(-1) on an
    // empty string measures 0.
    if (!fCapacity) block[0] = 0;
    fData = block;
    fCapacity = newCapacity;
}

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, const char* b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const char* a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const CString& a, const CString& b) {
    // This compares lengths and then bytes, so NUL bytes inside a string count. The const char*
    // form and operator< use strcmp and stop at the first NUL.
    return a.GetLength() == b.GetLength() && memcmp(a.GetString(), b.GetString(), a.GetLength()) == 0;
}
bool operator!=(const CString& a, const char* b) { return !(a == b); }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
