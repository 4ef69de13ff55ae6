#include "editor/foundation/objects/token.h"

#include <cstring>
#include <memory>

#include "editor/foundation/objects/hash_table.h"

namespace {

THashTable* gTokenTable = nullptr;

THashTable& TokenTable() {
    if (!gTokenTable) gTokenTable = new THashTable(new TStringComparator, 101, 1);
    return *gTokenTable;
}

struct THashes {
    uint32_t sum;  // of the bytes taken as signed values, so bytes above 127 subtract
    uint32_t key;  // FNV-1a with a final avalanche, so that the low bits depend on every byte
    size_t length;
};

THashes HashesOf(const char* text) {
    int32_t sum = 0;
    uint32_t key = 2166136261u;
    const char* p = text;
    for (; *p; p++) {
        sum += static_cast<signed char>(*p);
        key = (key ^ static_cast<unsigned char>(*p)) * 16777619u;
    }
    key ^= key >> 16;
    key *= 0x85ebca6bu;
    key ^= key >> 13;
    key *= 0xc2b2ae35u;
    key ^= key >> 16;
    return {uint32_t(sum), key, size_t(p - text)};
}

TTokenRecord* Intern(const char* text) {
    THashTable& table = TokenTable();
    THashes hashes = HashesOf(text);
    if (void* found = table.Find(const_cast<char*>(text), hashes.key)) return static_cast<TTokenRecord*>(found);
    size_t size = hashes.length + 1;
    char* copy = new char[size];
    memcpy(copy, text, size);
    TTokenRecord* record = new TTokenRecord{copy, 0, hashes.sum, hashes.key};
    table.AdoptRecord(record);
    return record;
}

}  // namespace

TToken::TToken(const char* text) : fRecord(nullptr) {
    TokenTable();
    if (!text) return;  // no text is the empty token
    fRecord = Intern(text);
    fRecord->refCount++;
}

TToken::TToken(const TToken& other) : fRecord(other.fRecord) {
    TokenTable();
    if (fRecord) fRecord->refCount++;
}

TToken::~TToken() { Release(); }

TToken& TToken::operator=(const TToken& other) {
    if (this == &other) return *this;
    if (other.fRecord) other.fRecord->refCount++;
    Release();
    fRecord = other.fRecord;
    return *this;
}

void TToken::Release() {
    if (!fRecord) return;
    // The text goes with the last token; the record stays until the table passes over it.
    if (fRecord->refCount-- == 1) {
        delete[] fRecord->text;
        fRecord->text = nullptr;
    }
    fRecord = nullptr;
}

int TToken::operator==(const char* text) const {
    const char* mine = GetString();
    if (!mine || !text) return mine == text;
    return strcmp(mine, text) == 0;
}

TToken TToken::operator+(const char* text) const {
    if (!text || !*text) return *this;
    if (!fRecord) return TToken(text);
    size_t a = strlen(fRecord->text), b = strlen(text);
    size_t size = a + b + 1;
    char local[256];
    std::unique_ptr<char[]> heap(size <= 255 ? nullptr : new char[size]);
    char* joined = heap ? heap.get() : local;
    memcpy(joined, fRecord->text, a);
    memcpy(joined + a, text, b + 1);
    return TToken(joined);
}

TToken TToken::operator+(const TToken& other) const { return *this + other.GetString(); }

unsigned long TToken::Length() const { return fRecord ? strlen(fRecord->text) : 0; }

const THashTable* TToken::GetTable() { return gTokenTable; }

void TToken::DeleteAll() {
    delete gTokenTable;
    gTokenTable = nullptr;
}
