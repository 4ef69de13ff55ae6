/*
 * Keeps copies of fixed-size keys and values in pooled entries, with the key at offset 0 and the
 * value at keyArea. Because the key leads the entry, an entry pointer also serves as its key for
 * hashing and comparing, and it is what QKHashTableEnum passes as the key. Each bucket slot holds
 * its first entry inline and chains the rest through pooled links; an empty slot has a null entry,
 * and lookups stop there. QKHashTablePut grows the array to a larger prime once entries reach
 * twice the bucket count, up to 65521, and Grow reserves every link it will need before moving
 * anything.
 */
#include "doclib/support/core/hash_table.h"

#include <string.h>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/pool.h"

namespace {

constexpr uint32_t kWord = sizeof(void*);
// Entries per bucket that make the table grow, and the largest prime a 16-bit index reaches.
constexpr uint32_t kLoad = 2;
constexpr uint16_t kMostBuckets = 65521;

// Keeps the value word-aligned: with 8-byte pointers, a 5-byte key takes 8 bytes.
uint16_t RoundToWord(uint32_t bytes) { return uint16_t((bytes + kWord - 1) / kWord * kWord); }

char* ValueOf(const QKHashTable* table, void* entry) { return static_cast<char*>(entry) + table->keyArea; }

uint16_t IndexOf(const QKHashTable* table, const void* key, uint16_t bucketCount) {
  // The hash is reduced again, so a procedure that returns bucketCount or more still lands in
  // range.
  return uint16_t(table->hash(key, table->keySize, bucketCount) % bucketCount);
}

QKHashLink* BucketOf(const QKHashTable* table, const void* key) {
  return &table->buckets[IndexOf(table, key, table->bucketCount)];
}

void* FindEntry(const QKHashTable* table, const void* key) {
  // The first entry for which compare returns exactly 1 wins, so among equal keys the earliest put
  // shadows the later ones.
  for (QKHashLink* link = BucketOf(table, key); link != nullptr && link->entry != nullptr; link = link->next)
    if (table->compare(link->entry, key, table->keySize) == 1) return link->entry;
  return nullptr;
}

// Hash procedures reduce modulo the bucket count (the default one by multiples of 32), so the
// counts the table grows to are primes.
uint16_t NextBucketCount(uint16_t count) {
  // From 32760 buckets up, the next size is the cap itself, so the result always fits in 16 bits.
  if (count >= kMostBuckets / 2) return kMostBuckets;
  // This finds the first prime at or above 2·count + 1 by trial division over odd divisors: 10
  // buckets try 21, which 3 divides, and take 23.
  for (uint32_t n = 2u * count + 1;; n += 2) {
    bool prime = true;
    for (uint32_t d = 3; d * d <= n && prime; d += 2) prime = n % d != 0;
    if (prime) return uint16_t(n);
  }
}

// An empty slot takes the entry inline. Otherwise the head of *spare is used up and linked at the
// end of the chain, which keeps equal keys in order, so *spare must be non-empty whenever the slot
// is occupied.
void AppendToChain(QKHashLink* slot, void* entry, QKHashLink** spare) {
  if (slot->entry == nullptr) {
    slot->entry = entry;
    return;
  }
  QKHashLink* link = *spare;
  *spare = link->next;
  *link = {entry, nullptr};
  while (slot->next != nullptr) slot = slot->next;
  slot->next = link;
}

void GiveBack(QKHashTable* table, QKHashLink* links) {
  while (links != nullptr) {
    QKHashLink* next = links->next;
    QKPoolFree(table->linkPool, links);
    links = next;
  }
}

// Calls visit(entry, link or null) for every entry in enumeration order; the link may be
// reused by the visit, so its successor is read first.
template <typename Visit>
void WalkEntries(const QKHashTable* table, Visit visit) {
  for (uint32_t i = 0; i < table->bucketCount; ++i) {
    QKHashLink* slot = &table->buckets[i];
    if (slot->entry == nullptr) continue;
    QKHashLink* link = slot->next;
    visit(slot->entry, static_cast<QKHashLink*>(nullptr));
    while (link != nullptr) {
      QKHashLink* next = link->next;
      visit(link->entry, link);
      link = next;
    }
  }
}

// Moves every entry into a bucket array about twice as large. The links it needs beyond those
// the old chains give back are taken before anything moves, so a failure leaves the table as
// it was.
void Grow(QKHashTable* table) {
  const uint16_t count = NextBucketCount(table->bucketCount);
  auto* buckets = static_cast<QKHashLink*>(QKcallocOrRaise(count, sizeof(QKHashLink)));
  // A dry run in the new array (occupied slots only marked) finds how far the links taken run
  // ahead of the links given back.
  uint32_t taken = 0, givenBack = 0, shortfall = 0;
  // In the dry run each slot's entry is set to the slot's own address only as a mark that the slot
  // is occupied. taken counts entries that will need a link, givenBack counts the old links freed
  // so far, and shortfall is the largest lead of taken over givenBack. Example: if the first two
  // entries visited both sit in old slots and meet in one new bucket, taken is 1 and givenBack is
  // 0, so one link is reserved.
  WalkEntries(table, [&](void* entry, QKHashLink* link) {
    if (link != nullptr) ++givenBack;
    QKHashLink* slot = &buckets[IndexOf(table, entry, count)];
    if (slot->entry != nullptr) ++taken;
    slot->entry = slot;
    if (taken > givenBack && taken - givenBack > shortfall) shortfall = taken - givenBack;
  });
  // The marks have to go before the real move, which tests slot->entry for null.
  memset(buckets, 0, sizeof(QKHashLink) * count);
  QKHashLink* spare = nullptr;
  for (uint32_t i = 0; i < shortfall; ++i) {
    // NoRaise lets a failure release the reserved links and the new array before raising, leaving
    // the old buckets untouched.
    auto* link = static_cast<QKHashLink*>(QKPoolAllocNoRaise(table->linkPool));
    if (link == nullptr) {
      GiveBack(table, spare);
      QKfree(buckets);
      QKRaise(genErrNoMemory);
    }
    *link = {nullptr, spare};
    spare = link;
  }
  WalkEntries(table, [&](void* entry, QKHashLink* link) {
    // The old link is pushed before the append, in the same order the dry run counted, so the
    // append may reuse it at once.
    if (link != nullptr) {
      link->next = spare;
      spare = link;
    }
    AppendToChain(&buckets[IndexOf(table, entry, count)], entry, &spare);
  });
  // Links left over after the move go back to the pool.
  GiveBack(table, spare);
  QKfree(table->buckets);
  table->buckets = buckets;
  table->bucketCount = count;
}

}  // namespace

uint16_t QKHashDefault(const void* key, uint16_t keySize, uint16_t bucketCount) {
  const auto* bytes = static_cast<const uint8_t*>(key);
  uint32_t h = 0;
  // Reducing at each step keeps h below bucketCount, so h·32 + 255 cannot overflow 32 bits. Bytes
  // {1, 2} with 7 buckets give 1, then 34 % 7 = 6.
  for (uint16_t i = 0; i < keySize; ++i) h = (h * 32 + bytes[i]) % bucketCount;
  return uint16_t(h);
}

int16_t QKHashDefaultCompare(const void* a, const void* b, uint16_t keySize) {
  return memcmp(a, b, keySize) == 0 ? 1 : 0;
}

QKHashTable* QKHashTableNew(uint16_t bucketCount, uint16_t keySize, uint16_t valueSize, QKHashProc hash,
                            QKHashCompareProc compare) {
  // A zero count would make every bucket index a division by zero.
  if (bucketCount == 0) QKRaise(genErrBadParm);
  // The table is zero-filled, so QKHashTableDestroy in the handler finds null for any array or
  // pool not yet made.
  auto* table = static_cast<QKHashTable*>(QKcallocOrRaise(1, sizeof(QKHashTable)));
  table->bucketCount = bucketCount;
  table->keySize = keySize;
  table->keyArea = RoundToWord(keySize);
  table->valueSize = valueSize;
  table->hash = hash != nullptr ? hash : QKHashDefault;
  table->compare = compare != nullptr ? compare : QKHashDefaultCompare;
  QK_TRY
    table->buckets = static_cast<QKHashLink*>(QKcallocOrRaise(bucketCount, sizeof(QKHashLink)));
    table->linkPool = QKPoolNew(sizeof(QKHashLink), 0, 0, 0, 0);
    // The entry size is the rounded key area plus the value rounded up to whole words.
    table->entryPool = QKPoolNew(int32_t(table->keyArea) + RoundToWord(valueSize), 0, 0, 0, 0);
  QK_CATCH
    QKHashTableDestroy(table);
    QK_RERAISE();
  QK_END_TRY
  return table;
}

void QKHashTablePut(QKHashTable* table, const void* key, const void* value) {
  // Growth happens before the new entry exists, so a failed Grow leaves nothing to undo. Example:
  // with 7 buckets, the put that finds 14 entries spreads them over 17 buckets.
  if (table->entryCount >= kLoad * table->bucketCount && table->bucketCount < kMostBuckets) Grow(table);
  void* entry = QKPoolAlloc(table->entryPool);
  memcpy(entry, key, table->keySize);
  // A null value leaves the value zero-filled.
  if (value != nullptr)
    memcpy(ValueOf(table, entry), value, table->valueSize);
  else
    memset(ValueOf(table, entry), 0, table->valueSize);
  QKHashLink* slot = BucketOf(table, key);
  QKHashLink* spare = nullptr;
  if (slot->entry != nullptr) {
    // The link is reserved before the append, so a failure can free the entry and raise with the
    // chain unchanged.
    spare = static_cast<QKHashLink*>(QKPoolAllocNoRaise(table->linkPool));
    if (spare == nullptr) {
      QKPoolFree(table->entryPool, entry);
      QKRaise(genErrNoMemory);
    }
    // AppendToChain sets *spare to this link's next, which therefore has to be null.
    spare->next = nullptr;
  }
  AppendToChain(slot, entry, &spare);
  ++table->entryCount;
}

void* QKHashTableGet(const QKHashTable* table, const void* key) {
  void* entry = FindEntry(table, key);
  return entry != nullptr ? ValueOf(table, entry) : nullptr;
}

void QKHashTableSetValue(QKHashTable* table, const void* key, const void* value) {
  // An absent key is ignored; only the first entry with an equal key changes.
  if (void* entry = FindEntry(table, key)) memcpy(ValueOf(table, entry), value, table->valueSize);
}

bool QKHashTableRemove(QKHashTable* table, const void* key) {
  QKHashLink* slot = BucketOf(table, key);
  if (slot->entry == nullptr) return false;
  if (table->compare(slot->entry, key, table->keySize) == 1) {
    QKPoolFree(table->entryPool, slot->entry);
    --table->entryCount;
    slot->entry = nullptr;
    // The first chained link's contents move into the slot, so the slot keeps an inline entry, and
    // that link is freed; with no link, the slot stays empty.
    if (QKHashLink* next = slot->next) {
      *slot = *next;
      QKPoolFree(table->linkPool, next);
    }
    return true;
  }
  // For later entries the match is unlinked from its predecessor; only the first equal entry is
  // removed.
  for (QKHashLink* previous = slot; previous->next != nullptr; previous = previous->next) {
    QKHashLink* link = previous->next;
    if (table->compare(link->entry, key, table->keySize) != 1) continue;
    previous->next = link->next;
    QKPoolFree(table->entryPool, link->entry);
    QKPoolFree(table->linkPool, link);
    --table->entryCount;
    return true;
  }
  return false;
}

void QKHashTableEnum(const QKHashTable* table, QKHashEnumProc proc, void* clientData) {
  for (uint16_t i = 0; i < table->bucketCount; ++i) {
    // The entry pointer is passed as the key, and a 0 from proc ends the whole walk, not just the
    // current bucket.
    for (const QKHashLink* link = &table->buckets[i]; link != nullptr && link->entry != nullptr; link = link->next)
      if (proc(clientData, link->entry, ValueOf(table, link->entry)) == 0) return;
  }
}

void QKHashTableDestroy(QKHashTable* table) {
  if (table == nullptr) return;
  // Entries and links are held only in these two pools, so no chain is walked before they are
  // destroyed.
  QKPoolDestroy(table->linkPool);
  QKPoolDestroy(table->entryPool);
  QKfreeIfSet(table->buckets);
  QKfree(table);
}
