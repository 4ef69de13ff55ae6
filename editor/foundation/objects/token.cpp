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
    uint32_t key;  // mixes every byte into every bit
    size_t length;
};

// The sum of the eight bytes of a word taken as signed values.
int32_t SignedByteSum(uint64_t w) {
    uint64_t pairs = (w & 0x00FF00FF00FF00FFull) + ((w >> 8) & 0x00FF00FF00FF00FFull);
    int32_t unsignedSum = int32_t((pairs * 0x0001000100010001ull) >> 48);
    int32_t high = int32_t((((w >> 7) & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56);
    return unsignedSum - 256 * high;
}

// Both hashes eight bytes at a time: texts of URL size take a handful of steps.
THashes HashesOf(const char* text) {
    size_t length = strlen(text);
    int32_t sum = 0;
    uint64_t key = 0x9E3779B97F4A7C15ull ^ length;
    auto mix = [&](uint64_t w) {
        sum += SignedByteSum(w);
        key = (key ^ w) * 0xBF58476D1CE4E5B9ull;
        key ^= key >> 31;
    };
    const char* p = text;
    for (const char* end = text + length / 8 * 8; p < end; p += 8) {
        uint64_t w;
        memcpy(&w, p, 8);
        mix(w);
    }
    if (size_t rest = length % 8) {
        uint64_t w = 0;
        memcpy(&w, p, rest);
        mix(w);
    }
    key ^= key >> 29;
    key *= 0x94D049BB133111EBull;
    key ^= key >> 32;
    return {uint32_t(sum), uint32_t(key), length};
}

TTokenRecord* Intern(const char* text) {
    THashTable& table = TokenTable();
    THashes hashes = HashesOf(text);
    if (void* found = table.Find(const_cast<char*>(text), hashes.key)) return static_cast<TTokenRecord*>(found);
    // One block holds the record and its text.
    size_t size = hashes.length + 1;
    TTokenRecord* record = static_cast<TTokenRecord*>(::operator new(sizeof(TTokenRecord) + size));
    char* copy = reinterpret_cast<char*>(record + 1);
    memcpy(copy, text, size);
    *record = TTokenRecord{copy, 0, hashes.sum, hashes.key};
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
    // The text goes with the last token; the record, and the block that still holds the text,
    // stay until the table passes over them.
    if (fRecord->refCount-- == 1) fRecord->text = nullptr;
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
