/*
 * Writes and reads the tables of a linearized file's hint stream. The writing side measures a plan
 * laid out in final order (offsets, lengths and new object numbers by order index). It appends, in
 * fixed order, the page table, the shared-object table, and then whichever thumbnail, outline,
 * thread, form and named-destination tables apply, recording each table's offset from the page
 * table's start. ObxHintStreamMake wraps the result in a stream object whose dictionary carries
 * those offsets. The reading side parses the same order, told by a PDHintContext which optional
 * tables exist. It bounds every count, width and position by the file's length before allocating.
 */
#include "doclib/support/linear/hint_tables.h"

#include <string.h>

#include "doclib/support/core/atom_names.h"
#include "doclib/support/io/stream.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

namespace {

// Five 32-bit and eight 16-bit items, so 20 + 16 = 36 bytes. The header is written as zeros first
// and patched once the arrays are known.
constexpr int32_t kPageHeaderBytes = 36;
// Written as the page table's last header item; the reader skips it.
constexpr int32_t kDenominator = 8;
// The identifier that older writers gave to an object found in neither part of the table.
constexpr int32_t kIdentifierOfObjectOne = 250001;

uint32_t bitsFor(uint32_t value) { return uint32_t(ObxHintBitCount(value)); }

// Raises obxSynErrBadLinearized for a negative count, so a size taken from file data fails as bad
// input. A count of 0 still gets one zeroed element, so a successful call never returns null.
template <typename T>
T* newArray(int64_t count) {
  if (count < 0) QKRaise(obxSynErrBadLinearized);
  auto* p = static_cast<T*>(QKcalloc(size_t(count > 0 ? count : 1), sizeof(T)));
  if (p == nullptr) QKRaise(genErrNoMemory);
  return p;
}

// The first-pass measurements of a plan, by order index.
struct Measures {
  const ObxLinearPlan* plan;
  const QKSegArray* renumber;
  int32_t count;

  // Past the last index it gives the end of the last object (its offset plus its length), so
  // offset(start + count) - offset(start) spans a group that ends the order. For an empty plan it
  // gives 0.
  int32_t offset(int32_t i) const {
    if (i < count) return int32_t(QKSegArrayGetWord(plan->offsets, i));
    return count == 0 ? 0 : int32_t(QKSegArrayGetWord(plan->offsets, count - 1) + QKSegArrayGetWord(plan->lengths, count - 1));
  }
  int32_t length(int32_t i) const { return int32_t(QKSegArrayGetWord(plan->lengths, i)); }
  // Maps an order index to the original object through plan->order, then to that object's number
  // in the saved file through renumber.
  int32_t newNumber(int32_t i) const { return int32_t(QKSegArrayGetWord(renumber, int32_t(QKSegArrayGetWord(plan->order, i)))); }
  // Sums object lengths only, leaving out any bytes between the objects.
  int32_t groupLength(ObxLinearGroup g) const {
    int32_t total = 0;
    for (int32_t i = g.start; i < g.start + g.count; i++) total += length(i);
    return total;
  }
};

// Null when the plan has no per-page reference lists; callers count null as zero references.
QKPtrList* refsOf(const ObxLinearPlan* plan, int32_t page) {
  return plan->pageSharedRefs ? plan->pageSharedRefs[page] : nullptr;
}

// Writes the values with `bits` each; the bytes written.
int32_t putArray(ObxHintBuffer* buffer, uint32_t bits, int32_t count, const uint32_t* values) {
  return ObxHintPutBits(buffer, int32_t(bits), ObxHintBytesForBits(int64_t(bits) * count), count, values);
}

// First object number, offset, object count and total length, all zero for an empty group.
void putGroupHeader(ObxHintBuffer* buffer, const Measures& m, ObxLinearGroup g) {
  ObxHintPut32(buffer, g.count > 0 ? uint32_t(m.newNumber(g.start)) : 0);
  ObxHintPut32(buffer, g.count > 0 ? uint32_t(m.offset(g.start)) : 0);
  ObxHintPut32(buffer, uint32_t(g.count));
  ObxHintPut32(buffer, uint32_t(m.groupLength(g)));
}

// The page table's header, patched in once the arrays are written.
struct PageHeader {
  // Least values and widths gathered while the arrays are written.
  uint32_t leastObjects, firstPageOffset, objectBits, leastLength, lengthBits, refBits, identifierBits, numeratorBits;
};

// A frame of its own (a function that calls setjmp is never inlined), so that the table
// writer's variables are never live across the setjmp.
void patchPageHeader(ObxHintBuffer* buffer, const PageHeader& h) {
  // volatile so the pointer is still valid in the catch block after a longjmp. The header is built
  // in a buffer of its own, copied over the placeholder, and freed on both paths.
  ObxHintBuffer* volatile header = ObxHintBufferNew();
  QK_TRY
    ObxHintPut32(header, h.leastObjects);
    ObxHintPut32(header, h.firstPageOffset);
    ObxHintPut16(header, uint16_t(h.objectBits));
    ObxHintPut32(header, h.leastLength);
    ObxHintPut16(header, uint16_t(h.lengthBits));
    // The least content offset and its width are both 0, so the content-offset array takes no
    // bytes. The least content length is also 0, and its width equals lengthBits to match the
    // repeated length deltas.
    ObxHintPut32(header, 0);
    ObxHintPut16(header, 0);
    ObxHintPut32(header, 0);
    ObxHintPut16(header, uint16_t(h.lengthBits));
    ObxHintPut16(header, uint16_t(h.refBits));
    ObxHintPut16(header, uint16_t(h.identifierBits));
    ObxHintPut16(header, uint16_t(h.numeratorBits));
    ObxHintPut16(header, kDenominator);
    ObxHintBufferPatch(buffer, header, kPageHeaderBytes);
  QK_CATCH
    ObxHintBufferFree(header);
    QK_RERAISE();
  QK_END_TRY
  ObxHintBufferFree(header);
}

// Writes a placeholder header, then seven arrays in this order: object-count deltas, length
// deltas, shared-reference counts, every page's reference identifiers, their numerators,
// zero-width content offsets, and the length deltas again. scratch holds [0, n) for the current
// array, [n, 2n) for the saved length deltas, and all pages' references from 2n on. Returns the
// bytes of the packed arrays, not counting the header.
int32_t writePageTable(const Measures& m, ObxHintBuffer* buffer, uint32_t* scratch) {
  const ObxLinearPlan* plan = m.plan;
  const int32_t n = plan->pageCount;
  static const uint8_t zeros[kPageHeaderBytes] = {};
  ObxHintPutBytes(buffer, zeros, kPageHeaderBytes);

  int32_t leastObjects = INT32_MAX, greatestObjects = 0, leastLength = INT32_MAX, greatestLength = 0;
  int32_t greatestRefs = 0, greatestIdentifier = 0;
  // Page objects follow the document-level objects in order, so page 0 starts at index
  // docLevelCount and each later page starts where the previous one ends. A page's length runs
  // from its first object's offset to the next page's, including any bytes between its objects.
  for (int32_t i = 0, start = plan->docLevelCount; i < n; start += plan->pageObjectCounts[i++]) {
    int32_t count = plan->pageObjectCounts[i];
    int32_t length = m.offset(start + count) - m.offset(start);
    leastObjects = count < leastObjects ? count : leastObjects;
    greatestObjects = count > greatestObjects ? count : greatestObjects;
    leastLength = length < leastLength ? length : leastLength;
    greatestLength = length > greatestLength ? length : greatestLength;
    QKPtrList* refs = refsOf(plan, i);
    int32_t refCount = refs ? QKPtrListCount(refs) : 0;
    greatestRefs = refCount > greatestRefs ? refCount : greatestRefs;
    for (int32_t r = 0; r < refCount; r++) {
      int32_t id = static_cast<ObxSharedRef*>(QKPtrListGet(refs, r))->identifier;
      greatestIdentifier = id > greatestIdentifier ? id : greatestIdentifier;
    }
  }
  // With no pages the least values would stay at INT32_MAX, so they are reset and the header
  // carries 0.
  if (n == 0) leastObjects = leastLength = 0;
  // Widths cover only the spread above the least value. Object counts 3, 5 and 4 have a spread of
  // 2, need 2 bits, and are stored as 0, 2 and 1.
  const uint32_t objectBits = bitsFor(uint32_t(greatestObjects - leastObjects));
  const uint32_t lengthBits = bitsFor(uint32_t(greatestLength - leastLength));
  const uint32_t refBits = bitsFor(uint32_t(greatestRefs));
  const uint32_t identifierBits = bitsFor(uint32_t(greatestIdentifier));
  const uint32_t numeratorBits = uint32_t(plan->numeratorBits);

  int32_t packed = 0;
  for (int32_t i = 0; i < n; i++) scratch[i] = uint32_t(plan->pageObjectCounts[i] - leastObjects);
  packed += putArray(buffer, objectBits, n, scratch);
  for (int32_t i = 0, start = plan->docLevelCount; i < n; start += plan->pageObjectCounts[i++])
    scratch[i] = uint32_t(m.offset(start + plan->pageObjectCounts[i]) - m.offset(start) - leastLength);
  packed += putArray(buffer, lengthBits, n, scratch);
  // The length deltas are written again as the content lengths; keep them past the other arrays.
  uint32_t* lengthDeltas = scratch + n;
  memcpy(lengthDeltas, scratch, sizeof(uint32_t) * size_t(n));
  for (int32_t i = 0; i < n; i++) scratch[i] = refsOf(plan, i) ? uint32_t(QKPtrListCount(refsOf(plan, i))) : 0;
  packed += putArray(buffer, refBits, n, scratch);
  // Pass 0 writes every identifier and pass 1 every numerator, both in page order, so the reader
  // can pair them by position.
  for (int pass = 0; pass < 2; pass++) {
    int32_t k = 0;
    for (int32_t i = 0; i < n; i++) {
      QKPtrList* refs = refsOf(plan, i);
      for (int32_t r = 0; refs && r < QKPtrListCount(refs); r++) {
        auto* ref = static_cast<ObxSharedRef*>(QKPtrListGet(refs, r));
        scratch[2 * n + k++] = uint32_t(pass == 0 ? ref->identifier : ref->numerator);
      }
    }
    packed += putArray(buffer, pass == 0 ? identifierBits : numeratorBits, k, scratch + 2 * n);
  }
  packed += putArray(buffer, 0, n, scratch);  // content offsets: none
  packed += putArray(buffer, lengthBits, n, lengthDeltas);

  // firstPageOffset is where the first page's first object sits.
  patchPageHeader(buffer, {uint32_t(leastObjects), uint32_t(m.offset(plan->docLevelCount)), objectBits,
                           uint32_t(leastLength), lengthBits, refBits, identifierBits, numeratorBits});
  return packed;
}

int32_t writeSharedTable(const Measures& m, ObxHintBuffer* buffer, uint32_t* scratch) {
  const ObxLinearPlan* plan = m.plan;
  // Entries list the first page's objects first, then the shared objects.
  const int32_t firstPageCount = plan->pageCount > 0 ? plan->pageObjectCounts[0] : 0;
  const int32_t entries = firstPageCount + plan->shared.count;
  // With 4 first-page objects and the shared group starting at order index 100, entry 5 maps to
  // index 101.
  auto indexOf = [&](int32_t e) {
    return e < firstPageCount ? plan->docLevelCount + e : plan->shared.start + e - firstPageCount;
  };
  int32_t least = INT32_MAX, greatest = 0;
  for (int32_t e = 0; e < entries; e++) {
    int32_t length = m.length(indexOf(e));
    least = length < least ? length : least;
    greatest = length > greatest ? length : greatest;
  }
  // With no entries, least is reset from INT32_MAX to 0.
  if (entries == 0) least = 0;
  const uint32_t lengthBits = bitsFor(uint32_t(greatest - least));
  // The later 16-bit zero is the width of the per-group object counts, which leaves that last
  // array empty.
  ObxHintPut32(buffer, plan->shared.count > 0 ? uint32_t(m.newNumber(plan->shared.start)) : 0);
  ObxHintPut32(buffer, plan->shared.count > 0 ? uint32_t(m.offset(plan->shared.start)) : 0);
  ObxHintPut32(buffer, uint32_t(firstPageCount));
  ObxHintPut32(buffer, uint32_t(entries));
  ObxHintPut16(buffer, 0);
  ObxHintPut32(buffer, uint32_t(least));
  ObxHintPut16(buffer, uint16_t(lengthBits));
  for (int32_t e = 0; e < entries; e++) scratch[e] = uint32_t(m.length(indexOf(e)) - least);
  int32_t packed = putArray(buffer, lengthBits, entries, scratch);
  // Clears the reused scratch so that every signature flag is written as 0.
  memset(scratch, 0, sizeof(uint32_t) * size_t(entries));
  packed += putArray(buffer, 1, entries, scratch);  // signature flags
  packed += putArray(buffer, 0, entries, scratch);  // objects in each group: always one
  return packed;
}

// Also false when the plan has no per-page thumbnail counts.
bool hasThumbnails(const ObxLinearPlan* plan) {
  for (int32_t i = 0; plan->pageThumbCounts && i < plan->pageCount; i++)
    if (plan->pageThumbCounts[i] > 0) return true;
  return false;
}

// Called only when some page has a thumbnail, so the least values always come from a real page. A
// gap counts the pages without a thumbnail before each page that has one: counts 0, 0, 2, 0, 3
// give gaps 2 and 1, so gapBits is 2. Thumbnail objects are used up one after another from
// thumbStart.
int32_t writeThumbnailTable(const Measures& m, ObxHintBuffer* buffer, uint32_t* scratch) {
  const ObxLinearPlan* plan = m.plan;
  const int32_t n = plan->pageCount;
  int32_t withThumb = 0, leastLength = INT32_MAX, greatestLength = 0, leastObjects = INT32_MAX, greatestObjects = 0;
  int32_t greatestGap = 0, gap = 0;
  for (int32_t i = 0, at = plan->thumbStart; i < n; i++) {
    int32_t count = plan->pageThumbCounts[i];
    if (count == 0) {
      gap++;
      continue;
    }
    int32_t length = m.groupLength({at, count});
    leastLength = length < leastLength ? length : leastLength;
    greatestLength = length > greatestLength ? length : greatestLength;
    leastObjects = count < leastObjects ? count : leastObjects;
    greatestObjects = count > greatestObjects ? count : greatestObjects;
    greatestGap = gap > greatestGap ? gap : greatestGap;
    gap = 0;
    withThumb++;
    at += count;
  }
  const uint32_t gapBits = bitsFor(uint32_t(greatestGap));
  const uint32_t lengthBits = bitsFor(uint32_t(greatestLength - leastLength));
  const uint32_t objectBits = bitsFor(uint32_t(greatestObjects - leastObjects));
  ObxHintPut32(buffer, uint32_t(m.newNumber(plan->thumbStart)));
  ObxHintPut32(buffer, uint32_t(m.offset(plan->thumbStart)));
  ObxHintPut32(buffer, uint32_t(withThumb));
  ObxHintPut16(buffer, uint16_t(gapBits));
  ObxHintPut32(buffer, uint32_t(leastLength));
  ObxHintPut16(buffer, uint16_t(lengthBits));
  ObxHintPut32(buffer, uint32_t(leastObjects));
  ObxHintPut16(buffer, uint16_t(objectBits));
  // The shared thumbnail objects are described like a generic group.
  const ObxLinearGroup shared = plan->sharedThumbs;
  ObxHintPut32(buffer, shared.count > 0 ? uint32_t(m.newNumber(shared.start)) : 0);
  ObxHintPut32(buffer, shared.count > 0 ? uint32_t(m.offset(shared.start)) : 0);
  ObxHintPut32(buffer, uint32_t(shared.count));
  ObxHintPut32(buffer, uint32_t(m.groupLength(shared)));
  int32_t packed = 0;
  // Array 0 holds the gaps, array 1 the object-count deltas and array 2 the length deltas. Each
  // has one entry per page with a thumbnail, walked with the same gap and position steps as the
  // measuring loop.
  for (int array = 0; array < 3; array++) {
    int32_t k = 0;
    gap = 0;
    for (int32_t i = 0, at = plan->thumbStart; i < n; i++) {
      int32_t count = plan->pageThumbCounts[i];
      if (count == 0) {
        gap++;
        continue;
      }
      scratch[k++] = array == 0   ? uint32_t(gap)
                     : array == 1 ? uint32_t(count - leastObjects)
                                  : uint32_t(m.groupLength({at, count}) - leastLength);
      gap = 0;
      at += count;
    }
    packed += putArray(buffer, array == 0 ? gapBits : array == 1 ? objectBits : lengthBits, k, scratch);
  }
  return packed;
}

// Writes a generic group header for the form objects, then the count and width of the identifiers
// in formList, then the identifiers themselves.
int32_t writeFormTable(const Measures& m, ObxHintBuffer* buffer, uint32_t* scratch) {
  putGroupHeader(buffer, m, m.plan->forms);
  const int32_t count = m.plan->formList ? QKPtrListCount(m.plan->formList) : 0;
  uint32_t greatest = 0;
  for (int32_t i = 0; i < count; i++) {
    scratch[i] = uint32_t(static_cast<ObxSharedRef*>(QKPtrListGet(m.plan->formList, i))->identifier);
    greatest = scratch[i] > greatest ? scratch[i] : greatest;
  }
  const uint32_t bits = bitsFor(greatest);
  ObxHintPut32(buffer, uint32_t(count));
  ObxHintPut16(buffer, uint16_t(bits));
  return putArray(buffer, bits, count, scratch);
}

}  // namespace

// An offset stays -1 for a table that is not written, which ObxHintStreamMake reads as absent.
// Offsets count from the buffer's length on entry, so the page table is at 0. The return sums only
// the packed-array bytes of the page, shared, thumbnail and form tables; fixed header items are
// not counted.
int32_t ObxHintsWrite(const ObxLinearPlan* plan, const QKSegArray* renumber, ObxHintBuffer* buffer,
                      ObxHintOffsets* outOffsets) {
  const Measures m = {plan, renumber, QKSegArrayCount(plan->order)};
  // Scratch must hold the page table's two n-wide stretches plus all its references, and also the
  // largest array of each other table (shared entries, thumbnail pages, form identifiers). This
  // sum covers each of them.
  int64_t scratchCount = 3 * int64_t(plan->pageCount) + plan->totalSharedRefs + plan->shared.count;
  if (plan->pageCount > 0) scratchCount += plan->pageObjectCounts[0];
  if (plan->formList) scratchCount += QKPtrListCount(plan->formList);
  for (int32_t i = 0; i < plan->pageCount; i++)
    if (refsOf(plan, i)) scratchCount += QKPtrListCount(refsOf(plan, i));
  // volatile, like packed, so its value is valid in the catch block after a longjmp.
  uint32_t* volatile scratch = newArray<uint32_t>(scratchCount);
  ObxHintOffsets offsets = {-1, -1, -1, -1, -1, -1};
  volatile int32_t packed = 0;
  QK_TRY
    const int32_t start = ObxHintBufferLength(buffer);
    packed = writePageTable(m, buffer, scratch);
    // The shared table always follows the page table, even when the plan has no shared objects.
    offsets.shared = ObxHintBufferLength(buffer) - start;
    packed = packed + writeSharedTable(m, buffer, scratch);
    if (hasThumbnails(plan)) {
      offsets.thumbnails = ObxHintBufferLength(buffer) - start;
      packed = packed + writeThumbnailTable(m, buffer, scratch);
    }
    const struct {
      ObxLinearGroup group;
      int32_t* offset;
    } generic[] = {{plan->outlines, &offsets.outlines}, {plan->threadInfo, &offsets.threads}};
    // Outlines and threads get only a group header.
    for (const auto& g : generic) {
      if (g.group.count == 0) continue;
      *g.offset = ObxHintBufferLength(buffer) - start;
      putGroupHeader(buffer, m, g.group);
    }
    // Written when there are form objects or any listed form identifiers.
    if (plan->forms.count > 0 || (plan->formList && QKPtrListCount(plan->formList) > 0)) {
      offsets.forms = ObxHintBufferLength(buffer) - start;
      packed = packed + writeFormTable(m, buffer, scratch);
    }
    if (plan->namedDests.count > 0) {
      offsets.dests = ObxHintBufferLength(buffer) - start;
      putGroupHeader(buffer, m, plan->namedDests);
    }
  QK_CATCH
    QKfree(scratch);
    QK_RERAISE();
  QK_END_TRY
  QKfree(scratch);
  // Filled only on success; a raise leaves *outOffsets untouched.
  if (outOffsets) *outOffsets = offsets;
  return packed;
}

namespace {

// The fewest bytes an object takes in a file ("1 0 obj 1 endobj").
constexpr int32_t kLeastObjectBytes = 16;

// Every count and position of honest tables is bounded by the file, so tables that lie are
// refused before they cost memory.
struct Reader {
  QKStm* stm;
  // Supplies the file length, the hint stream's length, the page count and the flags for the
  // optional tables.
  const PDHintContext* context;

  void check(bool ok) const {
    if (!ok) QKRaise(obxSynErrBadLinearized);
  }
  // A length or an object number.
  int32_t count(int64_t value) const {
    // A value larger than the file cannot be a real length or object number.
    check(value >= 0 && value <= context->fileLength);
    return int32_t(value);
  }
  // A number of objects.
  int32_t objects(int64_t value) const {
    // Each object takes at least 16 bytes, so a file of L bytes holds at most L / 16 + 1 objects;
    // a 1,600-byte file allows 101.
    check(value >= 0 && value <= context->fileLength / kLeastObjectBytes + 1);
    return int32_t(value);
  }
  int32_t position(int64_t value) const {
    // Table positions leave out the hint stream's own bytes, so its length is added back. A stored
    // 1,000 with a 300-byte hint stream means file position 1,300.
    value += context->hintLength;
    check(value >= 0 && value <= context->fileLength);
    return int32_t(value);
  }
  uint32_t bits(uint16_t value) const {
    // Values are unpacked into 32-bit words, so wider fields are refused.
    check(value <= 32);
    return value;
  }
  // Reads `n` values of `width` bits into a new array (or, with `keep` false, into a scratch
  // one that is freed).
  uint32_t* array(uint32_t width, int32_t n, bool keep = true) const {
    // Allocated zeroed and freed again if unpacking raises. With keep false the call only moves
    // the stream past the array.
    uint32_t* values = newArray<uint32_t>(n);
    QK_TRY
      ObxHintReadBits(stm, int32_t(width), ObxHintBytesForBits(int64_t(width) * n), n, values);
    QK_CATCH
      QKfree(values);
      QK_RERAISE();
    QK_END_TRY
    if (keep) return values;
    QKfree(values);
    return nullptr;
  }
  // Read in the order putGroupHeader writes: first object, position, count, length.
  PDHintGroup group() const {
    PDHintGroup g;
    g.firstObject = count(ObxHintRead32(stm));
    g.position = position(ObxHintRead32(stm));
    g.count = objects(ObxHintRead32(stm));
    g.length = count(ObxHintRead32(stm));
    return g;
  }
};

// Raw page-table arrays, kept until the pages are built; PDHintTablesRead frees them whether or
// not reading succeeds.
struct PageScratch {
  uint32_t* objectDeltas;
  uint32_t* lengthDeltas;
  uint32_t* refCounts;
  uint32_t* identifiers;
  uint32_t* numerators;
};

void freePageScratch(PageScratch* s) {
  QKfree(s->objectDeltas);
  QKfree(s->lengthDeltas);
  QKfree(s->refCounts);
  QKfree(s->identifiers);
  QKfree(s->numerators);
}

// Parses the page table for the context's page count. Header items the writer sets to zero (least
// content offset and least content length) are read and dropped, and so is the final denominator.
void readPageTable(const Reader& r, PDHintTables* out, PageScratch* s) {
  QKStm* stm = r.stm;
  const int32_t n = r.context->pageCount;
  // At least one page is required, and a page count above the object bound is refused.
  r.check(n >= 1);
  r.objects(n);
  const int64_t leastObjects = r.objects(ObxHintRead32(stm));
  const int64_t firstPosition = ObxHintRead32(stm);
  const uint32_t objectBits = r.bits(ObxHintRead16(stm));
  const int64_t leastLength = r.count(ObxHintRead32(stm));
  const uint32_t lengthBits = r.bits(ObxHintRead16(stm));
  ObxHintRead32(stm);
  const uint32_t contentOffsetBits = r.bits(ObxHintRead16(stm));
  ObxHintRead32(stm);
  const uint32_t contentLengthBits = r.bits(ObxHintRead16(stm));
  const uint32_t refBits = r.bits(ObxHintRead16(stm));
  const uint32_t identifierBits = r.bits(ObxHintRead16(stm));
  const uint32_t numeratorBits = r.bits(ObxHintRead16(stm));
  ObxHintRead16(stm);

  s->objectDeltas = r.array(objectBits, n);
  s->lengthDeltas = r.array(lengthBits, n);
  s->refCounts = r.array(refBits, n);
  int64_t totalRefs = 0;
  for (int32_t i = 0; i < n; i++) totalRefs += s->refCounts[i];
  // Bounds the total references before the identifier and numerator arrays are allocated; the
  // total may reach about four times the object bound.
  r.objects(totalRefs / 4);
  s->identifiers = r.array(identifierBits, int32_t(totalRefs));
  s->numerators = r.array(numeratorBits, int32_t(totalRefs));
  // Content offsets and lengths are unpacked only to move past them. A content-length width of 0
  // falls back to the length width.
  r.array(contentOffsetBits, n, false);
  r.array(contentLengthBits ? contentLengthBits : lengthBits, n, false);

  out->pages = newArray<PDHintPage>(n);
  out->pageCount = n;
  out->numeratorBits = int32_t(numeratorBits);
  // Page 0 starts at the context's first-page object and page 1 at object 1. Each later page
  // starts where the previous page's objects end. Offsets build up from the first position, page
  // length by page length.
  int64_t offset = firstPosition, firstObject = r.context->firstPageObject;
  for (int32_t i = 0, k = 0; i < n; i++) {
    PDHintPage& page = out->pages[i];
    page.objectCount = r.objects(s->objectDeltas[i] + leastObjects);
    page.length = r.count(s->lengthDeltas[i] + leastLength);
    page.offset = r.position(offset);
    if (i == 1) firstObject = 1;
    page.firstObject = r.count(firstObject);
    offset += page.length;
    firstObject += page.objectCount;
    // k walks the identifier and numerator arrays across all pages, pairing them in the order the
    // writer emitted them. The identifier's top bit is cleared, and the numerator is cut to 8
    // bits.
    page.refCount = int32_t(s->refCounts[i]);
    page.refs = newArray<PDHintSharedRef>(page.refCount);
    for (int32_t j = 0; j < page.refCount; j++, k++)
      page.refs[j] = {int32_t(s->identifiers[k] & 0x7FFFFFFF), uint8_t(s->numerators[k])};
  }
}

// Entries before firstPageEntries are the first page's objects, laid end to end from page 0's
// offset; the rest start at the shared position. The lengths array is unpacked as deltas and
// turned into checked lengths in place.
void readSharedTable(const Reader& r, PDHintTables* out, bool more) {
  QKStm* stm = r.stm;
  PDHintSharedTable& t = out->shared;
  t.firstObject = r.count(ObxHintRead32(stm));
  const int64_t sharedPosition = ObxHintRead32(stm);
  t.firstPageEntries = r.objects(ObxHintRead32(stm));
  t.entries = r.objects(ObxHintRead32(stm));
  r.check(t.entries >= t.firstPageEntries);
  const uint32_t groupObjectBits = r.bits(ObxHintRead16(stm));
  const int64_t least = r.count(ObxHintRead32(stm));
  const uint32_t lengthBits = r.bits(ObxHintRead16(stm));
  t.lengths = reinterpret_cast<int32_t*>(r.array(lengthBits, t.entries));
  t.positions = newArray<int32_t>(t.entries);
  // page 0's offset already includes the hint length, so it is subtracted here for position() to
  // add back. An offset of 1,300 with a 300-byte hint stream starts at 1,000.
  int64_t at = int64_t(out->pages[0].offset) - r.context->hintLength;
  for (int32_t e = 0; e < t.entries; e++) {
    if (e == t.firstPageEntries) at = sharedPosition;
    t.lengths[e] = r.count(uint32_t(t.lengths[e]) + least);
    t.positions[e] = r.position(at);
    at += t.lengths[e];
  }
  // With no shared entries, the first position is the header's shared position, still checked
  // against the file.
  t.firstPosition = t.entries > t.firstPageEntries ? t.positions[t.firstPageEntries] : r.position(sharedPosition);
  // The signature flags and per-group counts are unpacked only when another table follows, to
  // reach that table's start.
  if (!more) return;
  r.array(1, t.entries, false);
  r.array(groupObjectBits, t.entries, false);
}

// Fills per-page first objects and positions. Pages without a thumbnail keep 0, and lastPage stays
// -1 when no page has one. The last* fields describe the last page that has a thumbnail.
void readThumbnailTable(const Reader& r, PDHintTables* out) {
  QKStm* stm = r.stm;
  PDHintThumbnails& t = out->thumbnails;
  const int32_t n = out->pageCount;
  t.firstObject = r.count(ObxHintRead32(stm));
  const int64_t firstPosition = ObxHintRead32(stm);
  const int32_t withThumb = r.objects(ObxHintRead32(stm));
  r.check(withThumb <= n);
  const uint32_t gapBits = r.bits(ObxHintRead16(stm));
  const int64_t leastLength = r.count(ObxHintRead32(stm));
  const uint32_t lengthBits = r.bits(ObxHintRead16(stm));
  const int64_t leastObjects = r.objects(ObxHintRead32(stm));
  const uint32_t objectBits = r.bits(ObxHintRead16(stm));
  t.firstSharedObject = r.count(ObxHintRead32(stm));
  t.sharedPosition = r.position(ObxHintRead32(stm));
  t.sharedCount = r.objects(ObxHintRead32(stm));
  t.sharedLength = r.count(ObxHintRead32(stm));
  t.firstPosition = r.position(firstPosition);
  t.pageObjects = newArray<int32_t>(n);
  t.pagePositions = newArray<int32_t>(n);
  t.lastPage = -1;
  // gaps is read before the try; objects and lengths start null and are filled inside it, and the
  // catch frees all three.
  uint32_t* volatile gaps = r.array(gapBits, withThumb);
  uint32_t* volatile objects = nullptr;
  uint32_t* volatile lengths = nullptr;
  QK_TRY
    objects = r.array(objectBits, withThumb);
    lengths = r.array(lengthBits, withThumb);
    int64_t page = -1, object = t.firstObject, position = firstPosition;
    for (int32_t k = 0; k < withThumb; k++) {
      // Each gap skips that many pages without a thumbnail. Starting from -1, gaps 2 and 1 give
      // pages 2 and 4.
      page += int64_t(gaps[k]) + 1;
      r.check(page < n);
      const int64_t count = int64_t(objects[k]) + leastObjects, length = int64_t(lengths[k]) + leastLength;
      t.pageObjects[page] = r.count(object);
      t.pagePositions[page] = r.position(position);
      t.lastPage = int32_t(page);
      t.lastLength = r.count(length);
      t.lastObjectCount = r.objects(count);
      object += count;
      position += length;
    }
  QK_CATCH
    QKfree(gaps);
    QKfree(objects);
    QKfree(lengths);
    QK_RERAISE();
  QK_END_TRY
  QKfree(gaps);
  QKfree(objects);
  QKfree(lengths);
}

}  // namespace

// out is zeroed first, so on failure PDHintTablesFree meets either allocated arrays or zeros.
// Tables are read in the writer's order. The context's flags must match what the file holds, since
// each table starts where the previous one ended.
void PDHintTablesRead(QKStm* stm, const PDHintContext* context, PDHintTables* out) {
  memset(out, 0, sizeof *out);
  const Reader r = {stm, context};
  PageScratch scratch = {};
  QK_TRY
    readPageTable(r, out, &scratch);
    // The shared table's trailing arrays are consumed only when a later table has to be reached.
    const bool more = context->thumbnails || context->outlines || context->threads || context->forms || context->dests;
    readSharedTable(r, out, more);
    if (context->thumbnails) {
      out->hasThumbnails = true;
      readThumbnailTable(r, out);
    }
    if (context->outlines) {
      out->hasOutlines = true;
      out->outlines = r.group();
    }
    if (context->threads) {
      out->hasThreads = true;
      out->threads = r.group();
    }
    if (context->forms) {
      out->hasForms = true;
      out->forms = r.group();
      // After the form group come the identifier count and width, then the identifiers, as
      // writeFormTable writes them.
      out->formListCount = r.objects(ObxHintRead32(stm));
      out->formList = r.array(r.bits(ObxHintRead16(stm)), out->formListCount);
    }
    if (context->dests) {
      out->hasDests = true;
      out->dests = r.group();
    }
  QK_CATCH
    freePageScratch(&scratch);
    PDHintTablesFree(out);
    QK_RERAISE();
  QK_END_TRY
  freePageScratch(&scratch);
}

// Frees every array the reader allocates, the per-page reference arrays first, and leaves the
// tables zeroed.
void PDHintTablesFree(PDHintTables* tables) {
  for (int32_t i = 0; tables->pages && i < tables->pageCount; i++) QKfree(tables->pages[i].refs);
  QKfree(tables->pages);
  QKfree(tables->shared.positions);
  QKfree(tables->shared.lengths);
  QKfree(tables->thumbnails.pageObjects);
  QKfree(tables->thumbnails.pagePositions);
  QKfree(tables->formList);
  memset(tables, 0, sizeof *tables);
}

// Maps a shared-reference identifier to an object number. With firstPageEntries 4, a shared
// firstObject of 120 and firstPageObject 50, identifier 2 gives 52 and identifier 6 gives 122.
int32_t PDHintSharedObject(const PDHintTables* tables, int32_t firstPageObject, int32_t identifier) {
  if (identifier == kIdentifierOfObjectOne) return 1;
  if (identifier < tables->shared.firstPageEntries) return identifier + firstPageObject;
  return identifier + tables->shared.firstObject - tables->shared.firstPageEntries;
}

// Builds the hint bytes, opens a read stream over them with ObxHintStreamRead, and makes the
// stream object with a dictionary naming each written table's offset. The page table, at offset 0,
// gets no key. The plan keeps the stream in hintStream. The read stream and the buffer are closed
// and freed on both paths, and the return is ObxHintsWrite's packed-array byte count.
int32_t ObxHintStreamMake(ObxLinearPlan* plan, ObxDoc* doc, const QKSegArray* renumber) {
  ObxHintBuffer* volatile buffer = ObxHintBufferNew();
  QKStm* volatile stm = nullptr;
  volatile int32_t packed = 0;
  QK_TRY
    ObxHintOffsets o;
    packed = ObxHintsWrite(plan, renumber, buffer, &o);
    stm = QKProcStmRdOpen(ObxHintStreamRead, buffer);
    ObxObj dict = ObxNewDict(doc, 0, 6);
    const struct {
      QKAtom key;
      int32_t offset;
    } tables[] = {{kQKAtomS, o.shared}, {kQKAtomT, o.thumbnails}, {kQKAtomO, o.outlines},
                  {kQKAtomA, o.threads}, {kQKAtomV, o.forms},      {kQKAtomE, o.dests}};
    // Tables left at -1 were not written and get no entry.
    for (const auto& t : tables)
      if (t.offset >= 0) ObxDictPut(dict, t.key, ObxNewInteger(doc, 0, t.offset));
    ObxDictPut(dict, kQKAtomFilter, ObxNewName(doc, 0, kQKAtomFlateDecode));
    // Written as its own object after the stream, so the stream's text need not be measured first.
    ObxDictPut(dict, kQKAtomLength, ObxNewInteger(doc, 1, -1));
    // The buffer's length is given as the stream's data length.
    plan->hintStream = ObxNewStream(doc, 1, stm, -1, 1, dict, ObxNewNull(), ObxHintBufferLength(buffer));
  QK_CATCH
    if (stm) QKStmClose(stm);
    ObxHintBufferFree(buffer);
    QK_RERAISE();
  QK_END_TRY
  QKStmClose(stm);
  ObxHintBufferFree(buffer);
  return packed;
}
