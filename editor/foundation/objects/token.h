#pragma once
// A one-pointer handle on an interned, reference-counted byte string. Tokens of equal texts share
// one record in the process's token table and compare by pointer.

#include "editor/foundation/objects/string_comparator.h"

class TToken {
public:
    TToken() : fRecord(nullptr) {}
    TToken(const char* text);
    TToken(const TToken& other);
    ~TToken();
    TToken& operator=(const TToken& other);

    int operator==(const TToken& other) const { return fRecord == other.fRecord; }
    int operator!=(const TToken& other) const { return fRecord != other.fRecord; }
    int operator==(const char* text) const;
    int operator!=(const char* text) const { return !(*this == text); }

    TToken operator+(const char* text) const;
    TToken operator+(const TToken& other) const;

    const char* GetString() const { return fRecord ? fRecord->text : nullptr; }
    // The sum of the bytes taken as signed values; 0 for the empty token.
    unsigned long GetHash() const { return fRecord ? fRecord->hash : 0; }
    // The hash the token table files the text under, spread over all its bytes; 0 when empty.
    unsigned long GetTableHash() const { return fRecord ? fRecord->key : 0; }
    unsigned long Length() const;
    int IsEmpty() const { return fRecord == nullptr; }

    // The token table, for its statistics and dumps; NULL before the first token.
    static const THashTable* GetTable();
    // Frees the token table with every record; at program exit, after the last token is used.
    static void DeleteAll();

private:
    void Release();

    TTokenRecord* fRecord;
};
