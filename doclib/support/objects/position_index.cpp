#include "doclib/support/objects/position_index.h"

#include "doclib/support/core/memory.h"
#include "doclib/support/objects/obx_document.h"
#include "qk_exceptions.h"

namespace {

// A link names a direct slot and the low bits of its generation: a slot freed and taken again
// since it was linked no longer matches, so a stale link ends a walk instead of leading astray.
constexpr uint32_t kGenShift = 23;

ObxBlock& blockOf(ObxDoc* doc, bool indirect, uint32_t number) {
  return ObxDocTable(doc, indirect).blocks[number / ObxDocEntriesPerBlock(doc)];
}

uint32_t& headOf(ObxDoc* doc, bool indirect, uint32_t number) {
  return blockOf(doc, indirect, number).heads[number % ObxDocEntriesPerBlock(doc)];
}

// The root's block is read in first: its heads come back with it.
uint32_t headOrNone(ObxDoc* doc, bool indirect, uint32_t number) {
  if (static_cast<int32_t>(number) >= ObxDocTable(doc, indirect).count) return 0;
  ObxDocEntry(doc, number, indirect);
  return blockOf(doc, indirect, number).heads ? headOf(doc, indirect, number) : 0;
}

void setHead(ObxDoc* doc, bool indirect, uint32_t number, uint32_t link) {
  ObxBlock& block = blockOf(doc, indirect, number);
  uint32_t& head = headOf(doc, indirect, number);
  if (head == 0 && link != 0) block.headCount++;
  if (head != 0 && link == 0) block.headCount--;
  head = link;
}

// Heads stay until a parse takes the last part of the block's chains: a purge may be about to
// enter parts again.
void releaseIfEmpty(ObxDoc* doc, bool indirect, uint32_t number) {
  ObxBlock& block = blockOf(doc, indirect, number);
  if (block.heads == nullptr || block.headCount != 0) return;
  QKfree(block.heads);
  block.heads = nullptr;
  doc->tableBytes -= ObxDocEntriesPerBlock(doc) * static_cast<int32_t>(sizeof(uint32_t));
}

uint32_t linkTo(const ObxEntry* e, uint32_t number) {
  return number | ((static_cast<uint32_t>(e->generation) & 0x1FF) << kGenShift);
}

// The chained part a link names, or 0 when the link is stale or none.
uint32_t follow(ObxDoc* doc, uint32_t link) {
  uint32_t number = link & kNumberMask;
  if (number == 0 || static_cast<int32_t>(number) >= doc->direct.count) return 0;
  const ObxEntry* e = ObxDocEntry(doc, number, false);
  return (e->flags & kObxEntryChained) && linkTo(e, number) == link ? number : 0;
}

// Takes the part out of the root's chain; false when the chain does not hold it. Entries are
// fetched anew at each step: reading a block in may send others out.
bool unlink(ObxDoc* doc, bool rootIndirect, uint32_t root, uint32_t part) {
  uint32_t prev = 0;
  int32_t steps = 0;
  for (uint32_t n = follow(doc, headOrNone(doc, rootIndirect, root)); n != 0 && steps <= doc->direct.count; steps++) {
    uint32_t next = ObxDocEntry(doc, n, false)->nextDropped;
    if (n == part) {
      if (prev == 0) setHead(doc, rootIndirect, root, follow(doc, next) ? next : 0);
      else ObxDocEntry(doc, prev, false)->nextDropped = next;
      ObxEntry* e = ObxDocEntry(doc, n, false);
      e->flags &= ~kObxEntryChained;
      e->nextDropped = 0;
      return true;
    }
    prev = n;
    n = follow(doc, next);
  }
  return false;
}

}  // namespace

void ObxPosIndexReserve(ObxDoc* doc, bool rootIndirect, uint32_t root) {
  ObxDocEntry(doc, root, rootIndirect);
  if (blockOf(doc, rootIndirect, root).heads) return;
  if (gObx->purgeDepth > 1) QKRaise(genErrNoMemory);
  const int32_t bytes = ObxDocEntriesPerBlock(doc) * static_cast<int32_t>(sizeof(uint32_t));
  auto* heads = static_cast<uint32_t*>(QKcallocOrRaise(1, bytes));
  // The allocation may have purged this very table: the block is found again.
  blockOf(doc, rootIndirect, root).heads = heads;
  doc->tableBytes += bytes;
}

void ObxPosIndexInsert(ObxDoc* doc, bool rootIndirect, uint32_t root, uint32_t part) {
  if (ObxDocEntry(doc, part, false)->flags & kObxEntryChained) ObxPosIndexForget(doc, part);
  uint32_t head = headOf(doc, rootIndirect, root);
  ObxEntry* e = ObxDocEntry(doc, part, false);
  e->flags |= kObxEntryChained;
  e->nextDropped = head;
  setHead(doc, rootIndirect, root, linkTo(e, part));
}

uint32_t ObxPosIndexTake(ObxDoc* doc, bool rootIndirect, uint32_t root, int32_t location, uint32_t type) {
  if (location == kLocMemory) return 0;
  int32_t steps = 0;
  for (uint32_t n = follow(doc, headOrNone(doc, rootIndirect, root)); n != 0 && steps <= doc->direct.count; steps++) {
    const ObxEntry* e = ObxDocEntry(doc, n, false);
    if (e->location == location && (e->type & 15) == type && !(e->flags & (kObxEntryLoaded | kObxEntryPinned))) {
      unlink(doc, rootIndirect, root, n);
      releaseIfEmpty(doc, rootIndirect, root);
      return n | (static_cast<uint32_t>(doc->index) << 24);
    }
    n = follow(doc, e->nextDropped);
  }
  return 0;
}

// A part's root is found by climbing its containers: it was dropped with one of them.
void ObxPosIndexForget(ObxDoc* doc, uint32_t part) {
  uint32_t container = ObxDocEntry(doc, part, false)->container;
  for (int32_t steps = 0; container != 0 && steps <= doc->direct.count; steps++) {
    const bool indirect = (container & kIndirectTableBit) != 0;
    const uint32_t number = container & kNumberMask;
    if (unlink(doc, indirect, number, part) || indirect) break;
    if (static_cast<int32_t>(number) >= doc->direct.count) break;
    container = ObxDocEntry(doc, number, false)->container;
  }
  // Not found: the link to the part ends its chain there, since the part is no longer chained.
  ObxEntry* e = ObxDocEntry(doc, part, false);
  e->flags &= ~kObxEntryChained;
  e->nextDropped = 0;
}

void ObxPosIndexFreeHeads(ObxTable& table) {
  for (int32_t b = 0; b < table.blockCount; b++) {
    QKfree(table.blocks[b].heads);
    table.blocks[b].heads = nullptr;
    table.blocks[b].headCount = 0;
  }
}
