#pragma once
// Where the dropped direct composites of a document were, so that a new parse of their container
// puts each back into its old slot and values held for them stay valid.

#include <stdint.h>

struct ObxDoc;

constexpr int32_t kObxPosBuckets = 1024;

struct ObxPosNode {
  uint32_t next;   // node number, 0 none
  int32_t key;     // the composite's location
  uint32_t value;  // its second word; 0 in an empty bucket
};

struct ObxPosBlock {
  ObxPosNode* nodes;
  int32_t count;
};

// Node 0 of block 0 heads the free-node list; node numbers run on from block to block.
struct ObxPosIndex {
  ObxPosNode buckets[kObxPosBuckets];
  ObxPosBlock* blocks;
  int32_t blockCount;
  int32_t freeCount;
};

// Makes sure `needed` nodes are free, with room to spare when only one purge runs; raises
// genErrNoMemory when they cannot be had.
void ObxPosIndexReserve(ObxDoc* doc, int32_t needed);
void ObxPosIndexInsert(ObxDoc* doc, int32_t key, uint32_t value);
// The second word entered for the location whose direct slot has the type, taken out of the
// index; 0 when there is none.
uint32_t ObxPosIndexTake(ObxDoc* doc, int32_t key, uint32_t type);
// Empties every bucket and puts all nodes back on the free list in ascending order.
void ObxPosIndexReset(ObxDoc* doc);
void ObxPosIndexFree(ObxDoc* doc);
