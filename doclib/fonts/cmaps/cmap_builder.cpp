/*
 * Turns CMap definitions into a code mapper. Callers add code-space ranges and mappings to a
 * CMapBuilder, where each mapping takes codes of 1 to 4 bytes to CIDs or byte strings; they may
 * also merge in a mapper built earlier. CMapMakeMapper then moves the builder's arrays into a
 * CMapMapper and settles overlapping mappings into sorted, disjoint segments for each code length.
 * Decoding finds a code's length from the code spaces and binary-searches the segments of that
 * length. Mappers carry a use count that Destroy decrements, freeing the mapper on the last use.
 */
#include "doclib/fonts/cmaps/cmap_builder.h"

#include <string.h>

#include <algorithm>

#include "doclib/fonts/cmaps/named_cmaps.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"

namespace {

struct CMapEntry {
  uint32_t first;
  uint32_t last;
  uint32_t destination;  // the first CID, or the first string's value
  uint32_t bytesAt;      // kind 0: offset of the first string in the byte pool
  uint32_t order;        // when it was added: later entries win
  // Length of the byte string for byte entries, 2 for all others.
  uint16_t destinationLength;
  // The builder's font number when the entry was added; it is copied into decode results.
  uint16_t font;
  // Bytes in the source code, 1 to 4; segments are built separately for each length.
  uint8_t codeLength;
  uint8_t kind;
};

// Inclusive bounds for each byte; only the first length bytes count.
struct CodeSpace {
  uint8_t low[4];
  uint8_t high[4];
  uint8_t length;
};

// A run of codes that one entry maps, after overlaps are settled.
struct Segment {
  uint32_t first;
  uint32_t last;
  // Index into the mapper's entries.
  uint32_t entry;
};

// A growable array of plain items.
template <class T>
struct Items {
  T* items = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;

  // Appends n items, refusing counts beyond UINT32_MAX / 2 so that growth cannot overflow.
  // Capacity at least doubles and starts at 16: with 15 of 16 used, adding 3 more gives 32.
  // Returns false and leaves the array unchanged when memory runs out.
  bool Append(const T* from, uint32_t n) {
    if (n > UINT32_MAX / 2 - count) return false;
    if (count + n > capacity) {
      uint32_t grown = std::max<uint32_t>(capacity * 2, std::max<uint32_t>(count + n, 16));
      void* moved = QKrealloc(items, size_t(grown) * sizeof(T));
      if (moved == nullptr) return false;
      items = static_cast<T*>(moved);
      capacity = grown;
    }
    memcpy(items + count, from, size_t(n) * sizeof(T));
    count += n;
    return true;
  }
  void Free() {
    QKfree(items);
    items = nullptr;
    count = capacity = 0;
  }
};

}  // namespace

struct CMapBuilder {
  Items<CMapEntry> entries;
  Items<CodeSpace> spaces;
  Items<uint8_t> bytes;
  // Font number stamped on entries added from now on; set by CMapBuilderUseFont.
  uint16_t font;
};

namespace {

struct CMapMapper {
  // Kept as the first member, so the PDCodeMapper* that CMapMakeMapper hands out casts back to the
  // CMapMapper.
  PDCodeMapper header;
  Items<CMapEntry> entries;
  Items<CodeSpace> spaces;
  Items<uint8_t> bytes;
  Segment* segments;
  uint32_t segmentsOf[5];  // segments of code length n are segmentsOf[n - 1] .. segmentsOf[n]
  uint8_t shortest;        // the shortest code-space length
};

CMapMapper* MapperOf(PDCodeMapper* mapper) { return reinterpret_cast<CMapMapper*>(mapper); }

// Each of the space's bytes must lie within its own low..high bound.
bool InSpace(const CodeSpace& space, const uint8_t* code) {
  for (int32_t i = 0; i < space.length; i++)
    if (code[i] < space.low[i] || code[i] > space.high[i]) return false;
  return true;
}

// Bytes of the code at p, by the code-space ranges: the first length whose bytes fall in a range
// of that length. A code that no range takes is as long as the ranges whose first byte it
// matches, else as the shortest range. 0 when fewer bytes remain than the code needs.
int32_t CodeLength(const CMapMapper* m, const uint8_t* p, int32_t remaining) {
  if (remaining <= 0) return 0;
  int32_t partial = 0;
  // Example with a 1-byte range 00-80 and a 2-byte range 8140-9FFC: the bytes 81 30 fail the
  // 1-byte range, and the 2-byte range's first byte matches, so partial becomes 2. Then 30 < 40
  // fails the 2-byte test, so 2 bytes are taken.
  for (int32_t n = 1; n <= 4 && n <= remaining; n++) {
    for (uint32_t i = 0; i < m->spaces.count; i++) {
      const CodeSpace& space = m->spaces.items[i];
      if (space.length == n && InSpace(space, p)) return n;
      // partial keeps the first range in list order whose first byte matches, not the longest such
      // range.
      if (partial == 0 && p[0] >= space.low[0] && p[0] <= space.high[0]) partial = space.length;
    }
  }
  if (partial == 0) {
    for (uint32_t i = 0; i < m->spaces.count; i++)
      if (partial == 0 && p[0] >= m->spaces.items[i].low[0] && p[0] <= m->spaces.items[i].high[0])
        partial = m->spaces.items[i].length;
  }
  // With no first-byte match, the code takes the shortest range length, and it is 0 if that many
  // bytes are not left.
  int32_t length = partial != 0 ? partial : m->shortest;
  return length <= remaining ? length : 0;
}

// Big-endian value of the code's bytes; codes are compared by this value within one length.
uint32_t ValueOf(const uint8_t* p, int32_t length) {
  uint32_t value = 0;
  for (int32_t i = 0; i < length; i++) value = value << 8 | p[i];
  return value;
}

// Segments of one length are sorted and disjoint. The last one whose first is <= code is the only
// candidate, and it matches only if the code is within its last.
const CMapEntry* Lookup(const CMapMapper* m, uint32_t code, int32_t length) {
  const Segment* begin = m->segments + m->segmentsOf[length - 1];
  const Segment* end = m->segments + m->segmentsOf[length];
  const Segment* at = std::upper_bound(begin, end, code, [](uint32_t c, const Segment& s) { return c < s.first; });
  if (at == begin) return nullptr;
  --at;
  return code <= at->last ? &m->entries.items[at->entry] : nullptr;
}

void Fill(const CMapMapper* m, uint32_t code, int32_t length, PDDecodeResult* r) {
  r->sourceCode = code;
  r->sourceLength = uint16_t(length);
  r->glyphName = nullptr;
  const CMapEntry* e = Lookup(m, code, length);
  // Unmapped codes decode as CID 0 of font 0.
  if (e == nullptr) {
    r->fontNumber = 0;
    r->kind = kDecodeNotdefCID;
    r->destination = 0;
    r->destinationLength = 2;
    return;
  }
  // Offset along the range. CID entries add it to their first CID, so code first+3 maps to
  // destination+3.
  uint32_t offset = code - e->first;
  r->fontNumber = e->font;
  r->kind = e->kind;
  if (e->kind != kDecodeBytes) {
    r->destination = e->destination + offset;
    r->destinationLength = 2;
    return;
  }
  // At most kDecodeMaxBytes are copied, while destinationLength still reports the full length.
  int32_t kept = std::min<int32_t>(e->destinationLength, kDecodeMaxBytes);
  memcpy(r->bytes, m->bytes.items + e->bytesAt, size_t(kept));
  // Along a range the string counts up from its last byte.
  uint64_t carry = offset;
  // Example: the string 00 FF at offset 2 makes the last byte 0x01 with carry 1, then the first
  // byte becomes 01, giving 01 01 and destination 0x0101.
  for (int32_t i = e->destinationLength - 1; i >= 0 && carry != 0; i--) {
    if (i < kept) {
      carry += r->bytes[i];
      r->bytes[i] = uint8_t(carry);
    }
    carry >>= 8;
  }
  r->destinationLength = e->destinationLength;
  // destination holds the first bytes, up to 4, as a big-endian value.
  r->destination = ValueOf(r->bytes, std::min<int32_t>(kept, 4));
}

// Takes one code from the cursor and advances it. Returns false, with nothing moved, when the code
// is cut at the end. The fourth argument is not used.
bool Decode(PDCodeMapper* mapper, const uint8_t** cursor, int32_t* remaining, int32_t, PDDecodeResult* r) {
  const CMapMapper* m = MapperOf(mapper);
  int32_t length = CodeLength(m, *cursor, *remaining);
  if (length == 0) return false;
  Fill(m, ValueOf(*cursor, length), length, r);
  *cursor += length;
  *remaining -= length;
  return true;
}

// Works like Decode but leaves the cursor where it is; gives the raw code value and its entry's
// font, or font 0 when the code is unmapped.
bool Peek(PDCodeMapper* mapper, const uint8_t* cursor, int32_t remaining, uint32_t* code, uint16_t* font) {
  const CMapMapper* m = MapperOf(mapper);
  int32_t length = CodeLength(m, cursor, remaining);
  if (length == 0) return false;
  uint32_t value = ValueOf(cursor, length);
  const CMapEntry* e = Lookup(m, value, length);
  if (code != nullptr) *code = value;
  if (font != nullptr) *font = e != nullptr ? e->font : 0;
  return true;
}

// Returns the raw code value and advances. It returns 0 when no whole code is left, which is also
// what a zero code gives.
uint32_t Next(PDCodeMapper* mapper, const uint8_t** cursor, int32_t* remaining) {
  int32_t length = CodeLength(MapperOf(mapper), *cursor, *remaining);
  if (length == 0) return 0;
  uint32_t value = ValueOf(*cursor, length);
  *cursor += length;
  *remaining -= length;
  return value;
}

int32_t Length(PDCodeMapper* mapper, const uint8_t* position, int32_t remaining) {
  if (remaining <= 0) return 0;
  int32_t length = CodeLength(MapperOf(mapper), position, remaining);
  // A cut code at the end is taken whole, so that walks over a string always end.
  return length != 0 ? length : remaining;
}

void FreeMapper(CMapMapper* m) {
  m->entries.Free();
  m->spaces.Free();
  m->bytes.Free();
  QKfree(m->segments);
  QKfree(m);
}

// Each extra user only drops the count. The last one unregisters a named mapper through
// PDCMapForget before freeing everything the mapper owns.
void Destroy(PDCodeMapper* mapper) {
  if (mapper->useCount > 1) {
    mapper->useCount--;
    return;
  }
  if (mapper->name != QKAtomNone) PDCMapForget(mapper);
  FreeMapper(MapperOf(mapper));
}

const PDCodeMapperProcs kCMapProcs = {Decode, Peek, Next, Length, Destroy};

// Any non-notdef entry outranks every notdef entry, and within each class a later entry outranks
// an earlier one. Add keeps order below 0x7FFFFFFF, so it never reaches the class bit.
uint32_t Priority(const CMapEntry& e) { return (e.kind == kDecodeNotdefCID ? 0 : 0x80000000u) | e.order; }

// Settles overlaps: the entries in falling priority paint the runs between their edges that no
// entry has painted yet (skipping painted runs through a next-unpainted chain), and runs of one
// entry that touch are joined.
bool BuildSegments(CMapMapper* m) {
  uint32_t n = m->entries.count;
  // Buffers are sized for every entry plus one, so n = 0 still allocates. A length has at most 2
  // edges per entry, and one run fewer than its edges.
  uint32_t* order = static_cast<uint32_t*>(QKmalloc(sizeof(uint32_t) * (size_t(n) + 1)));
  uint64_t* edges = static_cast<uint64_t*>(QKmalloc(sizeof(uint64_t) * (size_t(n) * 2 + 1)));
  uint32_t* painter = static_cast<uint32_t*>(QKmalloc(sizeof(uint32_t) * (size_t(n) * 2 + 1)));
  uint32_t* nextFree = static_cast<uint32_t*>(QKmalloc(sizeof(uint32_t) * (size_t(n) * 2 + 2)));
  m->segments = static_cast<Segment*>(QKmalloc(sizeof(Segment) * (size_t(n) * 2 + 1)));
  bool ok = order != nullptr && edges != nullptr && painter != nullptr && nextFree != nullptr && m->segments != nullptr;
  uint32_t out = 0;
  m->segmentsOf[0] = 0;
  for (int32_t length = 1; ok && length <= 4; length++) {
    uint32_t count = 0, edgeCount = 0;
    for (uint32_t i = 0; i < n; i++) {
      const CMapEntry& e = m->entries.items[i];
      if (e.codeLength != length) continue;
      order[count++] = i;
      edges[edgeCount++] = e.first;
      // last + 1 is kept in 64 bits, since a 4-byte range may end at 0xFFFFFFFF.
      edges[edgeCount++] = uint64_t(e.last) + 1;
    }
    std::sort(order, order + count, [m](uint32_t a, uint32_t b) {
      return Priority(m->entries.items[a]) > Priority(m->entries.items[b]);
    });
    std::sort(edges, edges + edgeCount);
    edgeCount = uint32_t(std::unique(edges, edges + edgeCount) - edges);
    // Run r covers edges[r] to edges[r + 1] - 1; nextFree has a sentinel slot at index runs.
    uint32_t runs = edgeCount > 0 ? edgeCount - 1 : 0;
    for (uint32_t r = 0; r <= runs; r++) nextFree[r] = r;
    // Follows the chain to the first unpainted run at or after r, and points the walked links
    // straight at it so later searches are short.
    auto find = [nextFree](uint32_t r) {
      uint32_t root = r;
      while (nextFree[root] != root) root = nextFree[root];
      while (nextFree[r] != root) {
        uint32_t up = nextFree[r];
        nextFree[r] = root;
        r = up;
      }
      return root;
    };
    for (uint32_t k = 0; k < count; k++) {
      const CMapEntry& e = m->entries.items[order[k]];
      uint32_t from = uint32_t(std::lower_bound(edges, edges + edgeCount, uint64_t(e.first)) - edges);
      uint32_t to = uint32_t(std::lower_bound(edges, edges + edgeCount, uint64_t(e.last) + 1) - edges);
      // Each run is painted once, by the highest-priority entry that covers it. Painted runs link
      // to the next run, so lower entries skip them.
      for (uint32_t r = find(from); r < to; r = find(r)) {
        painter[r] = order[k];
        nextFree[r] = r + 1;
      }
    }
    // Example: entry 0 maps 10-20 and a later entry 1 maps 15-17. The edges 10, 15, 18 and 21 give
    // three runs. Entry 1 paints 15-17 first and entry 0 paints the other two, yielding the
    // segments 10-14, 15-17 and 18-20.
    for (uint32_t r = 0; r < runs; r++) {
      if (find(r) == r) continue;  // nobody maps these codes
      uint32_t first = uint32_t(edges[r]), last = uint32_t(edges[r + 1] - 1);
      // Joins to the previous segment only within this length, only for the same entry, and only
      // when the codes are adjacent.
      if (out > m->segmentsOf[length - 1] && m->segments[out - 1].entry == painter[r] &&
          uint64_t(m->segments[out - 1].last) + 1 == first) {
        m->segments[out - 1].last = last;
      } else {
        m->segments[out++] = Segment{first, last, painter[r]};
      }
    }
    m->segmentsOf[length] = out;
  }
  QKfree(order);
  QKfree(edges);
  QKfree(painter);
  QKfree(nextFree);
  return ok;
}

}  // namespace

// Raises genErrNoMemory; the zeroed builder starts with font 0 and empty arrays.
CMapBuilder* CMapBuilderNew() {
  auto* builder = static_cast<CMapBuilder*>(QKcalloc(1, sizeof(CMapBuilder)));
  if (builder == nullptr) QKRaise(genErrNoMemory);
  return builder;
}

void CMapBuilderDestroy(CMapBuilder* builder) {
  if (builder == nullptr) return;
  builder->entries.Free();
  builder->spaces.Free();
  builder->bytes.Free();
  QKfree(builder);
}

// Returns 0 on success and 1 on rejected input or failed growth. The range must fit in codeLength
// bytes: length 2 allows last up to 0xFFFF.
int32_t CMapBuilderAdd(CMapBuilder* b, uint32_t first, uint32_t last, int32_t codeLength, uint32_t destination,
                       const uint8_t* bytes, int32_t destinationLength, uint16_t kind) {
  if (codeLength < 1 || codeLength > 4 || first > last) return 1;
  if (codeLength < 4 && last >> (8 * codeLength) != 0) return 1;
  // A code space splits its bounds into ranges for each byte: 8140 to 9FFC gives 81-9F and then
  // 40-FC. A byte whose low exceeds its high is rejected.
  if (kind == kDecodeCodespace) {
    CodeSpace space = {};
    space.length = uint8_t(codeLength);
    for (int32_t i = 0; i < codeLength; i++) {
      int32_t shift = 8 * (codeLength - 1 - i);
      space.low[i] = uint8_t(first >> shift);
      space.high[i] = uint8_t(last >> shift);
      if (space.low[i] > space.high[i]) return 1;
    }
    return b->spaces.Append(&space, 1) ? 0 : 1;
  }
  // Kinds above kDecodeNotdefCID, other than code spaces, are refused.
  if (kind > kDecodeNotdefCID) return 1;
  CMapEntry e = {};
  e.first = first;
  e.last = last;
  e.codeLength = uint8_t(codeLength);
  e.kind = uint8_t(kind);
  e.font = b->font;
  // The index doubles as the order of addition that Priority uses.
  e.order = b->entries.count;
  if (b->entries.count >= 0x7FFFFFFF) return 1;
  if (kind == kDecodeBytes) {
    if (bytes == nullptr || destinationLength < 1 || destinationLength > 0xFFFF) return 1;
    // Byte entries keep their string in the shared pool, starting at bytesAt.
    e.bytesAt = b->bytes.count;
    e.destinationLength = uint16_t(destinationLength);
    if (!b->bytes.Append(bytes, uint32_t(destinationLength))) return 1;
  } else {
    e.destination = destination;
    e.destinationLength = 2;
  }
  return b->entries.Append(&e, 1) ? 0 : 1;
}

void CMapBuilderUseFont(CMapBuilder* builder, uint16_t font) { builder->font = font; }

// Built mappers are recognised by the address of their procedure table.
bool CMapIsBuiltMapper(const PDCodeMapper* mapper) { return mapper != nullptr && mapper->procs == &kCMapProcs; }

// Copies a built mapper's code spaces and entries into the builder, keeping each entry's own font.
// The builder's font is restored on every return. Merged entries keep their relative order and,
// since they are added after any entries already there, they outrank those.
int32_t CMapBuilderMerge(PDCodeMapper* mapper, CMapBuilder* b) {
  if (!CMapIsBuiltMapper(mapper)) return 1;
  CMapMapper* m = MapperOf(mapper);
  if (!b->spaces.Append(m->spaces.items, m->spaces.count)) return 1;
  uint16_t font = b->font;
  for (uint32_t i = 0; i < m->entries.count; i++) {
    const CMapEntry& e = m->entries.items[i];
    b->font = e.font;
    if (CMapBuilderAdd(b, e.first, e.last, e.codeLength, e.destination, m->bytes.items + e.bytesAt,
                       e.destinationLength, e.kind) != 0) {
      b->font = font;
      return 1;
    }
  }
  b->font = font;
  return 0;
}

PDCodeMapper* CMapMakeMapper(CMapBuilder* b) {
  // Raises pdErrBadCMap when neither mappings nor code spaces were added.
  if (b->entries.count == 0 && b->spaces.count == 0) QKRaise(pdErrBadCMap);
  auto* m = static_cast<CMapMapper*>(QKcalloc(1, sizeof(CMapMapper)));
  if (m == nullptr) QKRaise(genErrNoMemory);
  m->header.procs = &kCMapProcs;
  m->header.name = QKAtomNone;
  m->header.useCount = 1;
  // The mapper takes the builder's arrays over.
  m->entries = b->entries;
  m->spaces = b->spaces;
  m->bytes = b->bytes;
  // The builder's arrays are emptied, so destroying the builder later frees nothing the mapper
  // owns, and the builder can be reused.
  b->entries = Items<CMapEntry>();
  b->spaces = Items<CodeSpace>();
  b->bytes = Items<uint8_t>();
  // Without code-space ranges every length that a mapping uses is a code space of its own.
  if (m->spaces.count == 0) {
    for (int32_t length = 1; length <= 4; length++) {
      for (uint32_t i = 0; i < m->entries.count; i++) {
        if (m->entries.items[i].codeLength != length) continue;
        CodeSpace all = {};
        all.length = uint8_t(length);
        // A range of every byte from 00 to FF, so each code of that length falls in it.
        memset(all.high, 0xFF, sizeof all.high);
        if (!m->spaces.Append(&all, 1)) {
          FreeMapper(m);
          QKRaise(genErrNoMemory);
        }
        // One range per length is enough.
        break;
      }
    }
  }
  // shortest is the fallback length in CodeLength.
  m->shortest = 4;
  for (uint32_t i = 0; i < m->spaces.count; i++) m->shortest = std::min(m->shortest, m->spaces.items[i].length);
  // On failure the mapper and its arrays are freed and genErrNoMemory is raised; the builder is
  // already empty at this point.
  if (!BuildSegments(m)) {
    FreeMapper(m);
    QKRaise(genErrNoMemory);
  }
  return &m->header;
}
