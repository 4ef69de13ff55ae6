#pragma once
// The URL table: the one hash table that owns every site URL and keeps them unique.

#include "editor/foundation/objects/hash_table.h"
#include "site/Kernel/url.h"

inline namespace brevane {

// A record's key is its URL with the URL's table key; two URLs are the same record when they
// Match; deleting a record deletes the URL.
class BREVANE_API TURLComparator : public THashComparator {
public:
    int Compare(const void* key, unsigned long hash, void* record) override;
    int GetKey(void* record, const void*& key, unsigned long& hash) override;
    void DeleteRecord(void* record) override;
};

class BREVANE_API TURLTable : public THashTable {
public:
    TURLTable() : THashTable(new TURLComparator, 0, 0) {}
};

}  // namespace brevane
