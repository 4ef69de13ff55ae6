#pragma once
// The comparator of the token table: records are interned texts with their count and hash.

#include <cstdint>

#include "editor/foundation/objects/hash_table.h"

// The shared copy behind every token of one text, the text in the same block right after the
// record; text is NULL once the last token is gone.
// hash is the sum of the bytes, the value tokens answer; the table files the record under key,
// a hash that spreads over the whole text (the sums of texts of one length crowd together).
struct TTokenRecord {
    char* text;
    int refCount;
    uint32_t hash;
    uint32_t key;
};

class TStringComparator : public THashComparator {
public:
    int Compare(const void* key, unsigned long hash, void* record) override;
    int GetKey(void* record, const void*& key, unsigned long& hash) override;
    void DeleteRecord(void* record) override;
};
