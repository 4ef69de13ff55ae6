#include "doclib/support/core/hash_table.h"

#include <string.h>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/pool.h"

namespace {

constexpr uint32_t kWord = sizeof(void*);

uint16_t RoundToWord(uint32_t bytes) { return uint16_t((bytes + kWord - 1) / kWord * kWord); }

char* ValueOf(const QKHashTable* table, void* entry) { return static_cast<char*>(entry) + table->keyArea; }

QKHashLink* BucketOf(const QKHashTable* table, const void* key) {
  uint16_t index = table->hash(key, table->keySize, table->bucketCount);
  return const_cast<QKHashLink*>(&table->buckets[index % table->bucketCount]);
}

void* FindEntry(const QKHashTable* table, const void* key) {
  for (QKHashLink* link = BucketOf(table, key); link != nullptr && link->entry != nullptr; link = link->next)
    if (table->compare(link->entry, key, table->keySize) == 1) return link->entry;
  return nullptr;
}

}  // namespace

uint16_t QKHashDefault(const void* key, uint16_t keySize, uint16_t bucketCount) {
  const auto* bytes = static_cast<const uint8_t*>(key);
  uint32_t h = 0;
  for (uint16_t i = 0; i < keySize; ++i) h = (h * 32 + bytes[i]) % bucketCount;
  return uint16_t(h);
}

int16_t QKHashDefaultCompare(const void* a, const void* b, uint16_t keySize) {
  return memcmp(a, b, keySize) == 0 ? 1 : 0;
}

QKHashTable* QKHashTableNew(uint16_t bucketCount, uint16_t keySize, uint16_t valueSize, QKHashProc hash,
                            QKHashCompareProc compare) {
  if (bucketCount == 0) QKRaise(genErrBadParm);
  auto* table = static_cast<QKHashTable*>(
      QKcallocOrRaise(1, sizeof(QKHashTable) + size_t(bucketCount) * sizeof(QKHashLink)));
  table->bucketCount = bucketCount;
  table->keySize = keySize;
  table->keyArea = RoundToWord(keySize);
  table->valueSize = valueSize;
  table->hash = hash != nullptr ? hash : QKHashDefault;
  table->compare = compare != nullptr ? compare : QKHashDefaultCompare;
  QK_TRY
    table->linkPool = QKPoolNew(sizeof(QKHashLink), 0, 0, 0, 0);
    table->entryPool = QKPoolNew(int32_t(table->keyArea) + RoundToWord(valueSize), 0, 0, 0, 0);
  QK_CATCH
    QKHashTableDestroy(table);
    QK_RERAISE();
  QK_END_TRY
  return table;
}

void QKHashTablePut(QKHashTable* table, const void* key, const void* value) {
  void* entry = QKPoolAlloc(table->entryPool);
  memcpy(entry, key, table->keySize);
  if (value != nullptr)
    memcpy(ValueOf(table, entry), value, table->valueSize);
  else
    memset(ValueOf(table, entry), 0, table->valueSize);
  QKHashLink* slot = BucketOf(table, key);
  if (slot->entry == nullptr) {
    slot->entry = entry;
    return;
  }
  auto* link = static_cast<QKHashLink*>(QKPoolAllocNoRaise(table->linkPool));
  if (link == nullptr) {
    QKPoolFree(table->entryPool, entry);
    QKRaise(genErrNoMemory);
  }
  *link = {entry, nullptr};
  QKHashLink* last = slot;
  while (last->next != nullptr) last = last->next;
  last->next = link;
}

void* QKHashTableGet(const QKHashTable* table, const void* key) {
  void* entry = FindEntry(table, key);
  return entry != nullptr ? ValueOf(table, entry) : nullptr;
}

void QKHashTableSetValue(QKHashTable* table, const void* key, const void* value) {
  if (void* entry = FindEntry(table, key)) memcpy(ValueOf(table, entry), value, table->valueSize);
}

bool QKHashTableRemove(QKHashTable* table, const void* key) {
  QKHashLink* slot = BucketOf(table, key);
  if (slot->entry == nullptr) return false;
  if (table->compare(slot->entry, key, table->keySize) == 1) {
    QKPoolFree(table->entryPool, slot->entry);
    slot->entry = nullptr;
    if (QKHashLink* next = slot->next) {
      *slot = *next;
      QKPoolFree(table->linkPool, next);
    }
    return true;
  }
  for (QKHashLink* previous = slot; previous->next != nullptr; previous = previous->next) {
    QKHashLink* link = previous->next;
    if (table->compare(link->entry, key, table->keySize) != 1) continue;
    previous->next = link->next;
    QKPoolFree(table->entryPool, link->entry);
    QKPoolFree(table->linkPool, link);
    return true;
  }
  return false;
}

void QKHashTableEnum(const QKHashTable* table, QKHashEnumProc proc, void* clientData) {
  for (uint16_t i = 0; i < table->bucketCount; ++i) {
    for (const QKHashLink* link = &table->buckets[i]; link != nullptr && link->entry != nullptr; link = link->next)
      if (proc(clientData, link->entry, ValueOf(table, link->entry)) == 0) return;
  }
}

void QKHashTableDestroy(QKHashTable* table) {
  if (table == nullptr) return;
  QKPoolDestroy(table->linkPool);
  QKPoolDestroy(table->entryPool);
  QKfree(table);
}
