#pragma once
// The URL table: one process-wide hash table holding at most one TURL per distinct URL.

#include "editor/foundation/objects/hash_table.h"
#include "editor/foundation/urls/url.h"

// Key and hash of a record are the URL and its table hash; two URLs are equal when they Match.
class TURLComparator : public THashComparator {
public:
    int Compare(const void* key, unsigned long hash, void* record) override;
    int GetKey(void* record, const void*& key, unsigned long& hash) override;
    void DeleteRecord(void* record) override;
};

class TURLTable : public THashTable {
public:
    TURLTable() : THashTable(new TURLComparator, 0, 0) {}
};

// The table's URL equal to a parent URL that the reduction made: the fresh URL is adopted or
// deleted. While a lookup must leave the table unchanged, a missing one answers null and
// LookupMissed() turns true.
TURL* InternParentURL(TURL* fresh, bool reduce);
bool LookupMissed();
bool IsInURLTable(const TURL* url);
// The table's URL equal to the URL (the URL itself when it is filed), or null.
TURL* FindInURLTable(TURL* url);
// Takes the URL out of the table, when it is there, under the hash it was filed under.
void TakeOutOfURLTable(TURL* url);
// Files the URL under its current hash unless the table holds an equal one; answers whether it
// was filed.
bool PutIntoURLTable(TURL* url);
