/*
 * Keeps one document's hash index from a location key to a 32-bit word. Each of the 1024 buckets
 * holds its first entry inline, and further entries chain off it through numbered nodes in a
 * growing pool of blocks. Node numbers run on across blocks, and node 0 of block 0 heads the free
 * list, so 0 in a next link means no node. Insert puts the newest entry in the bucket head and
 * moves the old head into a fresh node. Take removes the first entry whose key matches and whose
 * slot holds the given type. Growing the pool may start a purge, so Insert and Take raise the
 * document's purgeLock, grow refuses inside a nested purge, and Reserve lets a caller obtain nodes
 * ahead of time.
 */
#include "doclib/support/position_index.h"

#include <string.h>

#include "doclib/support/memory.h"
#include "doclib/support/obx_document.h"
#include "qk_exceptions.h"

namespace {

// The first block starts at 256 nodes. The last block doubles while it holds at most 512, so it
// reaches 1024, and each growth after that adds a new 256-node block.
constexpr int32_t kFirstBlockNodes = 256;
constexpr int32_t kMaxDoublingNodes = 512;

// Walks the blocks, subtracting their counts. With blocks of 1024 and 256, id 1100 is node 76 of
// block 1, and ids past the end give null.
ObxPosNode* nodeAt(ObxPosIndex& x, uint32_t id) {
  for (int32_t b = 0; b < x.blockCount; b++) {
    if (id < static_cast<uint32_t>(x.blocks[b].count)) return &x.blocks[b].nodes[id];
    id -= x.blocks[b].count;
  }
  return nullptr;
}

uint32_t nodeTotal(const ObxPosIndex& x) {
  uint32_t total = 0;
  for (int32_t b = 0; b < x.blockCount; b++) total += x.blocks[b].count;
  return total;
}

void pushFree(ObxPosIndex& x, uint32_t id) {
  // Node 0 of block 0 is the head, so the pushed id becomes the next node to be handed out.
  ObxPosNode* head = &x.blocks[0].nodes[0];
  ObxPosNode* n = nodeAt(x, id);
  n->value = 0;
  n->next = head->next;
  head->next = id;
  x.freeCount++;
}

// New nodes go on the free list lowest first. While another purge runs the pool stays as it is:
// that purge may be inside this very growth.
void grow(ObxPosIndex& x) {
  if (gObx->purgeDepth > 1) QKRaise(genErrNoMemory);
  uint32_t first = nodeTotal(x);
  int32_t added;
  if (x.blockCount == 0) {
    auto* nodes = static_cast<ObxPosNode*>(QKcallocOrRaise(kFirstBlockNodes, sizeof(ObxPosNode)));
    x.blocks = static_cast<ObxPosBlock*>(QKmalloc(sizeof(ObxPosBlock)));
    if (x.blocks == nullptr) {
      QKfree(nodes);
      QKRaise(genErrNoMemory);
    }
    x.blocks[0] = {nodes, kFirstBlockNodes};
    x.blockCount = 1;
    first = 1;  // node 0 heads the free list
    // Node 0 is never counted as free, so the first block adds 255 nodes.
    added = kFirstBlockNodes - 1;
  } else if (x.blocks[x.blockCount - 1].count <= kMaxDoublingNodes) {
    ObxPosBlock& last = x.blocks[x.blockCount - 1];
    // Realloc may move the last block, so pointers into it taken before growth are stale
    // afterwards.
    auto* nodes = static_cast<ObxPosNode*>(QKreallocOrRaise(last.nodes, sizeof(ObxPosNode) * last.count * 2));
    x.blocks[x.blockCount - 1].nodes = nodes;
    added = x.blocks[x.blockCount - 1].count;
    x.blocks[x.blockCount - 1].count *= 2;
  } else {
    x.blocks = static_cast<ObxPosBlock*>(QKreallocOrRaise(x.blocks, sizeof(ObxPosBlock) * (x.blockCount + 1)));
    auto* nodes = static_cast<ObxPosNode*>(QKcallocOrRaise(kFirstBlockNodes, sizeof(ObxPosNode)));
    x.blocks[x.blockCount++] = {nodes, kFirstBlockNodes};
    added = kFirstBlockNodes;
  }
  // Pushing from the highest id down leaves the lowest on top. For the first block, 255 is pushed
  // first and 1 last, so node 1 is taken next.
  for (int32_t i = added - 1; i >= 0; i--) pushFree(x, first + i);
}

uint32_t takeNode(ObxPosIndex& x) {
  // grow raises when it cannot add nodes, so the list is non-empty below. The head is fetched
  // after growth because block 0 may have moved.
  if (x.freeCount == 0) grow(x);
  ObxPosNode* head = &x.blocks[0].nodes[0];
  uint32_t id = head->next;
  head->next = nodeAt(x, id)->next;
  x.freeCount--;
  return id;
}

// A negative position is shifted by 256 before masking with 1023: -1 goes to bucket 255, and 1500
// to 476.
int32_t bucketOf(int32_t position) { return (position < 0 ? position + 256 : position) & (kObxPosBuckets - 1); }

bool slotHasType(ObxDoc* doc, uint32_t word, uint32_t type) {
  uint32_t number = word & kNumberMask;
  // A number past the direct table has no entry, so the word cannot match.
  if (static_cast<int32_t>(number) >= doc->direct.count) return false;
  ObxEntry* e = ObxDocEntry(doc, number, false);
  return e->location != kLocFree && e->location != kLocUnread && (e->type & 15) == type;
}

}  // namespace

void ObxPosIndexReserve(ObxDoc* doc, int32_t needed) {
  ObxPosIndex& x = doc->positions;
  const bool alone = gObx->purgeDepth <= 1;
  // Under a single purge, 128 nodes beyond needed are sought. Inside a nested purge, growth is
  // refused, so a shortfall raises at once.
  int32_t wanted = needed + (alone ? 128 : 0);
  while (x.freeCount < wanted) {
    if (!alone) QKRaise(genErrNoMemory);
    QK_TRY
      grow(x);
    QK_CATCH
      if (x.freeCount < needed) QK_RERAISE();
      return;
    QK_END_TRY
  }
}

// Under the purge lock: growing the pool may start a purge of this document.
void ObxPosIndexInsert(ObxDoc* doc, int32_t key, uint32_t value) {
  ObxPosIndex& x = doc->positions;
  ObxPosNode* head = &x.buckets[bucketOf(key)];
  doc->purgeLock++;
  QK_TRY
    if (head->value != 0) {
      uint32_t id = takeNode(x);
      ObxPosNode* moved = nodeAt(x, id);
      *moved = *head;
      head->next = id;
    }
    head->key = key;
    head->value = value;
  QK_CATCH
    doc->purgeLock--;
    QK_RERAISE();
  QK_END_TRY
  doc->purgeLock--;
}

uint32_t ObxPosIndexTake(ObxDoc* doc, int32_t key, uint32_t type) {
  ObxPosIndex& x = doc->positions;
  ObxPosNode* head = &x.buckets[bucketOf(key)];
  // kLocMemory never has an entry, and an empty bucket returns 0 without a walk.
  if (key == kLocMemory || head->value == 0) return 0;
  uint32_t found = 0;
  doc->purgeLock++;
  QK_TRY
    ObxPosNode* prev = nullptr;
    uint32_t id = 0;
    for (ObxPosNode* n = head; n != nullptr;) {
      // Only the first match, the newest, is taken. An entry whose slot no longer has the type is
      // passed over and stays.
      if (n->key == key && slotHasType(doc, n->value, type)) {
        found = n->value;
        if (prev == nullptr && n->next == 0) {
          n->value = 0;
        } else if (prev == nullptr) {
          uint32_t next = n->next;
          *n = *nodeAt(x, next);
          pushFree(x, next);
        } else {
          prev->next = n->next;
          // id holds n's own node number, taken from prev's next before stepping.
          pushFree(x, id);
        }
        break;
      }
      prev = n;
      id = n->next;
      n = id ? nodeAt(x, id) : nullptr;
    }
  QK_CATCH
    doc->purgeLock--;
    QK_RERAISE();
  QK_END_TRY
  doc->purgeLock--;
  return found;
}

void ObxPosIndexReset(ObxDoc* doc) {
  ObxPosIndex& x = doc->positions;
  memset(x.buckets, 0, sizeof x.buckets);
  if (x.blockCount == 0) return;
  uint32_t total = nodeTotal(x);
  uint32_t id = 0;
  for (int32_t b = 0; b < x.blockCount; b++)
    for (int32_t i = 0; i < x.blocks[b].count; i++, id++) {
      x.blocks[b].nodes[i].value = 0;
      x.blocks[b].nodes[i].next = id + 1 < total ? id + 1 : 0;
    }
  // Nodes are linked in order 0, 1, ... total-1, with the last ending the list. Node 0 is the head
  // and is not counted as free.
  x.freeCount = static_cast<int32_t>(total) - 1;
}

void ObxPosIndexFree(ObxDoc* doc) {
  ObxPosIndex& x = doc->positions;
  for (int32_t b = 0; b < x.blockCount; b++) QKfree(x.blocks[b].nodes);
  QKfree(x.blocks);
  // Zeroing leaves blockCount at 0, so a later growth builds the first block again.
  memset(&x, 0, sizeof x);
}
