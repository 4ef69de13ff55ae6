#pragma once
// The MFC array of strings: an ordered, growable list of CString values. An index out of range
// throws std::out_of_range rather than reading past the array.

#include <vector>

#include "platform/win32/cstring.h"

class CStringArray {
public:
    int GetSize() const { return int(fItems.size()); }
    int GetCount() const { return int(fItems.size()); }
    BOOL IsEmpty() const { return fItems.empty(); }

    const CString& GetAt(int index) const { return fItems.at(index); }
    void SetAt(int index, const char* text) { fItems.at(index) = text; }
    const CString& operator[](int index) const { return fItems.at(index); }
    CString& operator[](int index) { return fItems.at(index); }

    int Add(const char* text) { fItems.emplace_back(text); return GetSize() - 1; }
    void RemoveAll() { fItems.clear(); }

private:
    std::vector<CString> fItems;
};
