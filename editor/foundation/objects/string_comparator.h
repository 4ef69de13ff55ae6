#pragma once
// The comparator of the token table: records are interned texts with their count and hash.

#include <cstdint>

#include "editor/foundation/objects/hash_table.h"

// The shared copy behind every token of one text; text is NULL once the last token is gone.
struct TTokenRecord {
    char* text;
    int refCount;
    uint32_t hash;
};

class TStringComparator : public THashComparator {
public:
    int Compare(const void* key, unsigned long hash, void* record) override;
    int GetKey(void* record, const void*& key, unsigned long& hash) override;
    void DeleteRecord(void* record) override;
};
