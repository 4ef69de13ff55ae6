/*
 * Interns texts as small integer atoms. Each text is hashed into a fixed number of buckets. The
 * bucket heads are the first elements of the chains array, and colliding atoms are appended behind
 * them and linked by 16-bit indices. The texts array maps each atom to a packed block and offset,
 * and the texts themselves are copied into append-only blocks. A lookup runs Find, then Add with
 * the bucket Find reported; QKAtomFromString does this against the process table, which QKAtomInit
 * must create first.
 */
#include "doclib/support/core/atoms.h"

#include <algorithm>
#include <cstring>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"

namespace {

struct ChainElement {
  QKAtom atom;
  uint16_t next;  // element index, 0xFFFF at the end of the chain
};

// This is also the upper bound on bucket counts, so no head index can equal the end mark.
constexpr uint16_t kChainEnd = 0xFFFF;
constexpr int32_t kBlockRoomStep = 8;
constexpr int32_t kDefaultBlockSize = 2176;
// Texts are placed by a 16-bit offset; only a text too long for any block gets a larger one,
// and it sits at offset 0.
constexpr int32_t kMaxBlockSize = 0x10000;

QKAtomTable* gAtomTable = nullptr;

ChainElement* chainAt(const QKAtomTable* table, uint32_t index) {
  return QKArrayElement<ChainElement>(table->chains, index);
}

// The hash is reduced modulo the bucket count at every byte, so h stays below bucketCount and h *
// 32 cannot overflow. For "ab" with 523 buckets it gives 97, then (98 + 97 * 32) % 523 = 64. An
// empty text lands in bucket 0.
int32_t hashText(const char* text, int32_t bucketCount) {
  int64_t h = 0;
  for (const unsigned char* b = reinterpret_cast<const unsigned char*>(text); *b != 0; ++b)
    h = (*b + h * 32) % bucketCount;
  return static_cast<int32_t>(h);
}

int32_t blockSizeOrDefault(int32_t size) {
  return size <= 0 ? kDefaultBlockSize : std::min(size, kMaxBlockSize);
}

// When the block directory is full it grows by eight zeroed slots. The directory may move, but a
// block's data never does, so text pointers already handed out stay valid. New data is
// zero-filled.
void addBlock(QKAtomTable* table, int32_t size) {
  if (table->blockCount == table->blockRoom) {
    int32_t room = table->blockRoom + kBlockRoomStep;
    auto* blocks = static_cast<QKAtomTextBlock*>(
        QKreallocOrRaise(table->blocks, sizeof(QKAtomTextBlock) * room));
    std::memset(blocks + table->blockRoom, 0, sizeof(QKAtomTextBlock) * kBlockRoomStep);
    table->blocks = blocks;
    table->blockRoom = room;
  }
  char* data = static_cast<char*>(QKcallocOrRaise(1, size));
  table->blocks[table->blockCount++] = QKAtomTextBlock{0, size, data};
}

QKAtomTable* currentTable() {
  if (gAtomTable == nullptr) QKRaise(genErrBadParm);  // used before start-up
  return gAtomTable;
}

}  // namespace

QKAtomTable* QKAtomTableNew(int32_t bucketCount, int32_t initialAtomCapacity, int32_t firstBlockSize,
                            int32_t laterBlockSize) {
  if (bucketCount <= 0 || bucketCount >= kChainEnd) QKRaise(genErrBadParm);
  // The pointer is volatile so the catch path, reached by the jump a raise takes, reads it
  // reliably. Because calloc leaves every field zero, a partial destroy sees no blocks.
  QKAtomTable* volatile table = static_cast<QKAtomTable*>(QKcallocOrRaise(1, sizeof(QKAtomTable)));
  QK_TRY
    table->bucketCount = bucketCount;
    table->laterBlockSize = blockSizeOrDefault(laterBlockSize);
    table->chains = QKArrayNewEx(sizeof(ChainElement), 2 * bucketCount, 32);
    const ChainElement empty{QKAtomNone, kChainEnd};
    // Each bucket gets an empty head element up front, so chainAt(table, h) is valid for every
    // hash.
    for (int32_t i = 0; i < bucketCount; ++i) QKArrayAppend(table->chains, &empty);
    table->texts = QKArrayNewEx(sizeof(uint32_t), initialAtomCapacity <= 0 ? 64 : initialAtomCapacity, 64);
    addBlock(table, blockSizeOrDefault(firstBlockSize));
  QK_CATCH
    QKAtomTableDestroy(table);
    QK_RERAISE();
  QK_END_TRY
  return table;
}

void QKAtomTableDestroy(QKAtomTable* table) {
  if (table == nullptr) return;
  for (int32_t i = 0; i < table->blockCount; ++i) QKfree(table->blocks[i].data);
  QKfree(table->blocks);
  QKArrayDestroy(table->texts);
  QKArrayDestroy(table->chains);
  QKfree(table);
}

QKAtom QKAtomTableFind(const QKAtomTable* table, const char* text, int32_t* bucket) {
  if (text == nullptr) QKRaise(genErrBadParm);
  int32_t h = hashText(text, table->bucketCount);
  if (bucket != nullptr) *bucket = h;
  const ChainElement* element = chainAt(table, h);
  if (element->atom == QKAtomNone) return QKAtomNone;
  for (;;) {
    if (std::strcmp(QKAtomTableGetString(table, element->atom), text) == 0) return element->atom;
    if (element->next == kChainEnd) return QKAtomNone;
    element = chainAt(table, element->next);
  }
}

uint32_t QKAtomTableStoreString(QKAtomTable* table, const char* text) {
  size_t length = std::strlen(text);
  if (length >= INT32_MAX) QKRaise(genErrBadParm);
  int32_t needed = static_cast<int32_t>(length) + 1;
  QKAtomTextBlock* current = &table->blocks[table->blockCount - 1];
  // The test uses >=, so a text that would exactly fill the rest of a block also opens a new one.
  // For example, used 4090 of 4096 and a 9-byte text (needed 10) opens a block of max(4096, 10).
  if (current->used + needed >= current->size) {
    addBlock(table, std::max(table->laterBlockSize, needed));
    current = &table->blocks[table->blockCount - 1];
  }
  // Block 2, offset 100 packs to 0x20064.
  uint32_t place = static_cast<uint32_t>(table->blockCount - 1) << 16 | static_cast<uint32_t>(current->used);
  std::memcpy(current->data + current->used, text, needed);
  current->used += needed;
  return place;
}

// Expects the bucket Find gave for the same text, and expects the text to be absent; a text
// already present would get a second atom.
QKAtom QKAtomTableAdd(QKAtomTable* table, const char* text, int32_t bucket) {
  uint32_t place = QKAtomTableStoreString(table, text);
  // Past 16320 atoms the text array's growth raises genErrNoMemory.
  QKAtom atom = QKArrayAppend(table->texts, &place);
  ChainElement* head = chainAt(table, bucket);
  // An empty head takes the atom directly, and no chain element is appended.
  if (head->atom == QKAtomNone) {
    head->atom = atom;
    return atom;
  }
  QK_TRY
    const ChainElement added{atom, kChainEnd};
    uint16_t index = QKArrayAppend(table->chains, &added);
    ChainElement* last = chainAt(table, bucket);  // the append may have moved the elements
    while (last->next != kChainEnd) last = chainAt(table, last->next);
    last->next = index;
  QK_CATCH
    --table->texts->count;  // an atom that no chain reaches must not exist
    QK_RERAISE();
  QK_END_TRY
  return atom;
}

const char* QKAtomTableGetString(const QKAtomTable* table, QKAtom atom) {
  if (table->texts->count == 0) return "";
  // QKAtomNone and out-of-range atoms read the first stored text instead.
  if (atom == QKAtomNone || atom >= table->texts->count) atom = 0;
  uint32_t place = *QKArrayElement<uint32_t>(table->texts, atom);
  return table->blocks[place >> 16].data + (place & 0xFFFF);
}

void QKAtomInit() {
  if (gAtomTable != nullptr) return;
  QKAtomTable* table = QKAtomTableNew(523, 1024, 8192, 4096);
  // The global is set before the built-ins are added, because QKAtomFromString reaches the table
  // only through currentTable.
  gAtomTable = table;
  QK_TRY
    for (const char* name : kBuiltInAtomNames) QKAtomFromString(name);
  QK_CATCH
    QKAtomTerm();
    QK_RERAISE();
  QK_END_TRY
}

void QKAtomTerm() {
  QKAtomTableDestroy(gAtomTable);
  gAtomTable = nullptr;
}

QKAtom QKAtomFromString(const char* text) {
  QKAtomTable* table = currentTable();
  int32_t bucket;
  QKAtom atom = QKAtomTableFind(table, text, &bucket);
  // The bucket from the failed Find is reused, so the text is hashed only once.
  return atom != QKAtomNone ? atom : QKAtomTableAdd(table, text, bucket);
}

QKBool QKAtomExistsForString(const char* text, QKAtom* atom) {
  QKAtom found = QKAtomTableFind(currentTable(), text, nullptr);
  // An absent text writes QKAtomNone.
  if (atom != nullptr) *atom = found;
  return found != QKAtomNone;
}

const char* QKAtomGetString(QKAtom atom) { return QKAtomTableGetString(currentTable(), atom); }
