#pragma once
// Hash tables with chained buckets; keys and values are copied into pooled entries. The bucket
// array grows as entries are added, so the creation's bucket count is only where it starts.

#include <stdint.h>

struct QKPool;

typedef uint16_t (*QKHashProc)(const void* key, uint16_t keySize, uint16_t bucketCount);
// 1 when the keys are equal.
typedef int16_t (*QKHashCompareProc)(const void* a, const void* b, uint16_t keySize);
// A 0 result stops the walk.
typedef int16_t (*QKHashEnumProc)(void* clientData, void* key, void* value);

struct QKHashLink {
  void* entry;
  QKHashLink* next;
};

struct QKHashTable {
  uint16_t bucketCount;
  uint16_t keySize;
  uint16_t keyArea;  // the key size rounded up to whole pointer words: the value starts there
  uint16_t valueSize;
  uint32_t entryCount;
  QKPool* linkPool;
  QKPool* entryPool;
  QKHashProc hash;
  QKHashCompareProc compare;
  QKHashLink* buckets;  // a bucket's first entry sits in its slot, later ones in links
};

uint16_t QKHashDefault(const void* key, uint16_t keySize, uint16_t bucketCount);
int16_t QKHashDefaultCompare(const void* a, const void* b, uint16_t keySize);

// Null procedures mean the defaults.
QKHashTable* QKHashTableNew(uint16_t bucketCount, uint16_t keySize, uint16_t valueSize, QKHashProc hash,
                            QKHashCompareProc compare);
// Adds an entry at the end of the key's chain, even when an equal key is present. Past two
// entries a bucket the buckets are first spread over about twice as many (a failure there raises
// and leaves the table as it was); entries with equal keys keep their order.
void QKHashTablePut(QKHashTable* table, const void* key, const void* value);
// The value of the first entry with an equal key, or null.
void* QKHashTableGet(const QKHashTable* table, const void* key);
void QKHashTableSetValue(QKHashTable* table, const void* key, const void* value);
bool QKHashTableRemove(QKHashTable* table, const void* key);
// Buckets in index order, each chain in order; the order changes when the buckets grow.
void QKHashTableEnum(const QKHashTable* table, QKHashEnumProc proc, void* clientData);
void QKHashTableDestroy(QKHashTable* table);
