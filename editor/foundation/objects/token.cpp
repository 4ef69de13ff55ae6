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

// The sum of the bytes taken as signed values, so bytes above 127 subtract.
uint32_t HashOf(const char* text) {
    int32_t sum = 0;
    for (const signed char* p = reinterpret_cast<const signed char*>(text); *p; p++) sum += *p;
    return uint32_t(sum);
}

TTokenRecord* Intern(const char* text) {
    THashTable& table = TokenTable();
    uint32_t hash = HashOf(text);
    if (void* found = table.Find(const_cast<char*>(text), hash)) return static_cast<TTokenRecord*>(found);
    size_t size = strlen(text) + 1;
    char* copy = new char[size];
    memcpy(copy, text, size);
    TTokenRecord* record = new TTokenRecord{copy, 0, hash};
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
