/*
 * Gives the word finder and print writer per-encoding procedure tables. Single-byte procedures
 * compare bytes against a space code. Multi-byte ones step through text with the font's code
 * mapper and classify each decoded code by a CHARTYPE table. Those tables are loaded once per
 * character collection into a global hash keyed by the collection atom, and shared through a use
 * count: AcquireTable adds a use, DestroyProcs releases one, and the last release removes and
 * frees the table. PDCharTypeTablesTerm frees whatever tables remain, and the hash itself, at
 * shut-down.
 */
#include "doclib/fonts/cmaps/char_types.h"

#include <string.h>

#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/hash_table.h"
#include "doclib/support/core/resources.h"

// Records of 6 bytes, big-endian: type, first code, last code, sorted by first code.
struct PDCharTypeTable {
  QKAtom collection;
  uint8_t* data;
  // Whole records in data, which is length / 6, so trailing bytes short of a record are ignored.
  int32_t count;
  // Number of procedure tables holding this table; the entry leaves gTables when it drops to 0.
  int32_t uses;
};

namespace {

constexpr int32_t kCharTypeResource = 1;
constexpr int32_t kRecordSize = 6;

// Maps a collection atom to its PDCharTypeTable*; it is created on the first miss in AcquireTable
// and reset to null only by PDCharTypeTablesTerm.
QKHashTable* gTables;

// Big-endian 16-bit value at p; records keep the type at +0, the first code at +2 and the last
// code at +4.
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Returns kCharOther when the collection has no table, but 0 for a code that no record covers.
uint16_t TypeInTable(const PDCharTypeTable* table, uint32_t code) {
  if (table == nullptr || table->data == nullptr) return kCharOther;
  // The records are sorted and do not overlap: the first whose range holds the code, found by
  // halving rather than by walking.
  int32_t low = 0, high = table->count;
  while (low < high) {
    int32_t mid = low + (high - low) / 2;
    if (Word(table->data + mid * kRecordSize + 2) <= code) low = mid + 1;
    else high = mid;
  }
  // low is the number of records whose first code is <= code. With records [A, 0x20-0x7E] and [B,
  // 0x3000-0x303F], code 0x3010 ends with low 2 and takes B; code 0x2000 ends with low 1, and
  // since 0x2000 > 0x7E it gives 0.
  if (low == 0) return 0;
  const uint8_t* record = table->data + (low - 1) * kRecordSize;
  return code <= Word(record + 4) ? Word(record) : 0;
}

// Returns the cached table for the collection with its use count raised, or loads a new table with
// one use and caches it. A missing resource still yields a cached table with null data and count
// 0.
PDCharTypeTable* AcquireTable(QKAtom collection) {
  if (gTables != nullptr) {
    auto* slot = static_cast<PDCharTypeTable**>(QKHashTableGet(gTables, &collection));
    if (slot != nullptr) {
      (*slot)->uses++;
      return *slot;
    }
  }
  auto* table = static_cast<PDCharTypeTable*>(QKcalloc(1, sizeof(PDCharTypeTable)));
  if (table == nullptr) QKRaise(genErrNoMemory);
  table->collection = collection;
  table->uses = 1;
  int32_t length = 0;
  table->data = reinterpret_cast<uint8_t*>(QKLoadExternalResource(QKAtomGetString(collection), kCharTypeResource, &length));
  table->count = table->data != nullptr ? length / kRecordSize : 0;
  // If the hash table cannot be made or filled, the new table is freed before the error goes on,
  // so nothing keeps a pointer to it.
  QK_TRY
    if (gTables == nullptr) gTables = QKHashTableNew(7, sizeof(QKAtom), sizeof(PDCharTypeTable*), nullptr, nullptr);
    PDCharTypeTable* entry = table;
    QKHashTablePut(gTables, &collection, &entry);
  QK_CATCH
    QKfree(table->data);
    QKfree(table);
    QK_RERAISE();
  QK_END_TRY
  return table;
}

void FreeTable(PDCharTypeTable* table) {
  QKfree(table->data);
  QKfree(table);
}

// Drops one use. The last use removes the cache entry before freeing, so a later acquire loads the
// table afresh. Null is accepted, since single-byte procedures hold no table.
void ReleaseTable(PDCharTypeTable* table) {
  if (table == nullptr || --table->uses > 0) return;
  if (gTables != nullptr) QKHashTableRemove(gTables, &table->collection);
  FreeTable(table);
}

int32_t StringLength(PDCharTypeProcs*, const uint8_t* text) { return int32_t(strlen(reinterpret_cast<const char*>(text))); }

void DestroyProcs(PDCharTypeProcs* procs) {
  ReleaseTable(procs->table);
  QKfree(procs);
}

// One byte a character.

const uint8_t* SingleNextWord(PDCharTypeProcs* procs, const uint8_t** cursor, int32_t* remaining, int32_t* length,
                              int32_t mode) {
  // Mode 1 splits at tabs (9); any other mode splits at the space code the procedures were made
  // with.
  uint8_t separator = mode == 1 ? 9 : uint8_t(procs->wordBreak);
  const uint8_t* start = *cursor;
  const void* found = *remaining > 0 ? memchr(start, separator, size_t(*remaining)) : nullptr;
  // With no separator, the whole rest is one word, the cursor reaches the end, and null tells the
  // caller the text is used up.
  if (found == nullptr) {
    *length = *remaining > 0 ? *remaining : 0;
    *cursor += *length;
    *remaining = 0;
    return nullptr;
  }
  // Example: the 7 bytes "ab cdef" split at a space give length 2, the cursor just past the space
  // at offset 3, remaining 4, and the space's address as the result.
  auto* at = static_cast<const uint8_t*>(found);
  *length = int32_t(at - start);
  *cursor = at + 1;
  *remaining -= *length + 1;
  return at;
}

bool SingleIsWordBreak(PDCharTypeProcs* procs, const uint8_t* p, int32_t remaining) {
  return remaining > 0 && *p == procs->wordBreak;
}
// Every character is one byte, so the last one starts at length - 1, which is -1 for empty text.
int32_t SingleLastOffset(PDCharTypeProcs*, const uint8_t*, int32_t length) { return length - 1; }
bool Always(PDCharTypeProcs*, const uint8_t*, int32_t) { return true; }
bool SingleIsLineEnd(PDCharTypeProcs*, const uint8_t* p, int32_t remaining) { return remaining > 0 && *p == 13; }

// Codes of the encoding's mapper.

bool IsSeparator(PDCharTypeProcs* procs, const uint8_t* p, int32_t length, int32_t mode) {
  if (mode == 0) return (PDCharTypeOf(procs, p, length) & kCharSpace) != 0;
  if (length != 1) return false;
  return *p == (mode == 1 ? procs->separator : 32);
}

// Walks code by code through the mapper. length counts characters, not bytes, and the result is
// the separator's position, or the end reached when there is none.
const uint8_t* MultiNextWord(PDCharTypeProcs* procs, const uint8_t** cursor, int32_t* remaining, int32_t* length,
                             int32_t mode) {
  const uint8_t* p = *cursor;
  int32_t left = *remaining, characters = 0;
  while (left > 0) {
    int32_t n = PDMapperCodeLength(procs->mapper, p, left);
    if (IsSeparator(procs, p, n, mode)) {
      *length = characters;
      *cursor = p + n;
      *remaining = left - n;
      return p;
    }
    characters++;
    p += n;
    left -= n;
  }
  *length = characters;
  *cursor = p;
  *remaining = 0;
  return p;
}

bool MultiIsWordBreak(PDCharTypeProcs* procs, const uint8_t* p, int32_t remaining) {
  return (PDCharTypeOf(procs, p, remaining) & kCharSpace) != 0;
}

// Byte offset where the last character starts, found by stepping over code lengths from the front;
// -1 for empty text. Codes of 1 and then 2 bytes in 3 bytes give 1.
int32_t MultiLastOffset(PDCharTypeProcs* procs, const uint8_t* text, int32_t length) {
  int32_t at = 0, last = -1;
  while (at < length) {
    last = at;
    at += PDMapperCodeLength(procs->mapper, text + at, length - at);
  }
  return last;
}

bool MultiTestA(PDCharTypeProcs* procs, const uint8_t* p, int32_t remaining) {
  return (PDCharTypeOf(procs, p, remaining) & kCharIdeograph) != 0;
}
bool MultiTestB(PDCharTypeProcs* procs, const uint8_t* p, int32_t remaining) {
  return (PDCharTypeOf(procs, p, remaining) & (kCharOpening | kCharClosing | kCharPunctuation | kCharSpace)) != 0;
}
bool Never(PDCharTypeProcs*, const uint8_t*, int32_t) { return false; }

// Enumeration callback: stores each table pointer at the cursor and advances it, so the caller
// learns the count from how far the cursor moved.
int16_t CollectTable(void* clientData, void*, void* value) {
  auto* list = static_cast<PDCharTypeTable***>(clientData);
  *(*list)++ = *static_cast<PDCharTypeTable**>(value);
  return 1;
}

}  // namespace

// Single-byte procedures: typeTestA and typeTestB accept every byte, and neither a table nor a
// mapper is used.
PDCharTypeProcs* PDCharTypeProcsNew(uint16_t wordBreak) {
  auto* procs = static_cast<PDCharTypeProcs*>(QKcalloc(1, sizeof(PDCharTypeProcs)));
  if (procs == nullptr) QKRaise(genErrNoMemory);
  *procs = PDCharTypeProcs{StringLength, SingleNextWord, SingleIsWordBreak, SingleLastOffset, DestroyProcs,
                           Always,       Always,         SingleIsLineEnd,   wordBreak,        0,
                           nullptr,      nullptr};
  return procs;
}

// Multi-byte procedures, with space code 32 and separator 9. If acquiring the table raises, the
// half-built procs are freed before the error goes on; the mapper is not owned.
PDCharTypeProcs* PDCJKCharTypeProcsForCollection(PDCodeMapper* mapper, const char* collection) {
  if (mapper == nullptr || collection == nullptr) QKRaise(genErrBadParm);
  auto* procs = static_cast<PDCharTypeProcs*>(QKcalloc(1, sizeof(PDCharTypeProcs)));
  if (procs == nullptr) QKRaise(genErrNoMemory);
  *procs = PDCharTypeProcs{StringLength, MultiNextWord, MultiIsWordBreak, MultiLastOffset, DestroyProcs,
                           MultiTestA,   MultiTestB,    Never,            32,              9,
                           mapper,       nullptr};
  QK_TRY
    procs->table = AcquireTable(QKAtomFromString(collection));
  QK_CATCH
    QKfree(procs);
    QK_RERAISE();
  QK_END_TRY
  return procs;
}

// Without a mapper, only the space code is told apart. With one, a single code is decoded from a
// copy of the cursor, so position is left alone; glyph-name results are typed by their source code
// and others by their destination.
uint16_t PDCharTypeOf(PDCharTypeProcs* procs, const uint8_t* position, int32_t remaining) {
  if (remaining <= 0) return 0;
  if (procs->mapper == nullptr) return *position == procs->wordBreak ? kCharSpace : kCharOther;
  PDDecodeResult r;
  const uint8_t* cursor = position;
  if (!PDMapperDecode(procs->mapper, &cursor, &remaining, &r)) return 0;
  return TypeInTable(procs->table, r.kind == kDecodeGlyphName ? r.sourceCode : r.destination);
}

int32_t PDCharTypeTableCount() { return gTables != nullptr ? int32_t(gTables->entryCount) : 0; }

void PDCharTypeTablesTerm() {
  if (gTables == nullptr) return;
  // One slot more than the entry count, so a count of zero still asks for a non-empty block.
  auto** all = static_cast<PDCharTypeTable**>(QKmalloc(sizeof(PDCharTypeTable*) * (size_t(gTables->entryCount) + 1)));
  if (all != nullptr) {
    PDCharTypeTable** end = all;
    QKHashTableEnum(gTables, CollectTable, &end);
    // Frees every cached table, whatever its use count.
    for (PDCharTypeTable** t = all; t != end; ++t) FreeTable(*t);
    QKfree(all);
  }
  QKHashTableDestroy(gTables);
  gTables = nullptr;
}
