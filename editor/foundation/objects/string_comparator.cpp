/*
 * Lets the hash table match, key and free TTokenRecord entries.
 */
#include "editor/foundation/objects/string_comparator.h"

#include <cstring>
#include <new>

int TStringComparator::Compare(const void* key, unsigned long hash, void* record) {
    TTokenRecord* token = static_cast<TTokenRecord*>(record);
    // A missing or emptied record answers 2; a match needs both the filing key and the text to
    // agree, otherwise the answer is 1.
    if (token == nullptr || token->text == nullptr) return 2;
    if (token->key == hash && strcmp(token->text, static_cast<const char*>(key)) == 0) return 0;
    return 1;
}

int TStringComparator::GetKey(void* record, const void*& key, unsigned long& hash) {
    TTokenRecord* token = static_cast<TTokenRecord*>(record);
    // An emptied record gives no key and answers 0.
    if (token == nullptr || token->text == nullptr) {
        key = nullptr;
        hash = 0;
        return 0;
    }
    key = token->text;
    hash = token->key;
    return 1;
}

void TStringComparator::DeleteRecord(void* record) {
    TTokenRecord* token = static_cast<TTokenRecord*>(record);
    // The text lives in the record's own block.
    ::operator delete(token);
}
