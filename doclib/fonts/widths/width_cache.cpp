/*
 * Keeps per-font width data in entries on the font cache's mapper list and hands them out as width
 * iterators. FindOrMake first tries the slot remembered in the font and rechecks the entry's
 * three-part key. On a miss it builds the entry with BuildData, reusing the lowest-scored idle
 * entry once the list holds kSteadyEntries or more. Each entry points at a simple or composite
 * procedure table whose functions decode one code at the cursor and answer its advance. The list
 * holds one use of every entry, acquiring adds one, and Release frees the data and the entry when
 * the count reaches zero.
 */
#include "doclib/fonts/widths/width_cache.h"

#include <string.h>

#include "doclib/fonts/cmaps/named_cmaps.h"
#include "doclib/fonts/widths/width_tables.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/hash_table.h"
#include "doclib/support/core/ptr_list.h"
#include "doclib/support/core/resources.h"

namespace {

// Once the mapper list holds this many entries, a miss reuses an idle entry instead of adding one.
constexpr int32_t kSteadyEntries = 12;
// What a cache hit adds to an entry's score; eviction takes the lowest score, so often-hit entries
// stay longest.
constexpr int32_t kScoreStep = 10;
// A hit raises the score only while it is under kScoreCeiling - kScoreStep, and eviction only
// considers scores below this.
constexpr int32_t kScoreCeiling = 32767;
// Resource kind asked of QKLoadExternalResource for a character collection's code-to-CID range
// records.
constexpr int32_t kCharRangeResource = 2;

PDWidthCacheStats gStats;

// A composite font's widths: the code mapper of its Encoding and each descendant's table.
struct CompositeWidths {
  PDCodeMapper* mapper;
  // 0 answers horizontal advances from W; any other value answers the W2 vertical displacement
  // instead.
  uint16_t writingMode;
  // Number of descendants built so far, raised after each one so FreeData frees only those.
  uint16_t count;
  // The records run past the struct: BuildData allocates room for all count of them in one block.
  struct Descendant {
    // Picks which of table and cid is set; the other stays null from QKcalloc.
    bool simple;
    PDWidthTable* table;
    PDCIDWidths* cid;
  } descendants[1];
};

// Converts a 16.16 advance to thousandths, rounding half away from zero: 0x8000 (0.5) times 1000
// is 32768000, plus 0x8000 shifted right 16 gives 500, and -0x8000 gives -500.
int16_t Round1000(Fixed advance) {
  int64_t t = int64_t(advance) * 1000;
  return int16_t(t >= 0 ? (t + 0x8000) >> 16 : -((-t + 0x8000) >> 16));
}

PDFontCache* TableOf(PDFont font) { return font->table; }

// Frees the width data but not the entry and nulls both pointers, so the entry can be rebuilt in
// place after eviction or a failed build, and a second call does nothing.
void FreeData(PDWidthEntry* e) {
  if (e->data == nullptr) return;
  if (e->composite) {
    auto* c = static_cast<CompositeWidths*>(e->data);
    for (uint16_t i = 0; i < c->count; i++) {
      QKfree(c->descendants[i].table);
      PDCIDWidthsDestroy(c->descendants[i].cid);
    }
    PDMapperDestroy(c->mapper);
  }
  QKfree(e->data);
  QKfree(e->thousandthsTable);
  e->data = nullptr;
  e->thousandthsTable = nullptr;
}

// Simple fonts.

Fixed SimpleAdvance(PDWidthEntry* e, const uint8_t** cursor, int32_t* remaining) {
  // Each code is one byte, so any value indexes the 256-entry table; with nothing left the cursor
  // stays put and the advance is 0.
  if (*remaining <= 0) return 0;
  --*remaining;
  return static_cast<PDWidthTable*>(e->data)->advances[*(*cursor)++];
}

int16_t SimpleThousandths(PDWidthEntry* e, const uint8_t** cursor, int32_t* remaining) {
  if (*remaining <= 0) return 0;
  // The rounded table is made on the first request, from the same advances, and reused afterwards.
  if (e->thousandthsTable == nullptr) {
    auto* made = static_cast<int16_t*>(QKmalloc(256 * sizeof(int16_t)));
    // If the table cannot be allocated, this code is rounded on the spot and a later call tries
    // the allocation again.
    if (made == nullptr) return Round1000(SimpleAdvance(e, cursor, remaining));
    for (int32_t c = 0; c < 256; c++) made[c] = Round1000(static_cast<PDWidthTable*>(e->data)->advances[c]);
    e->thousandthsTable = made;
  }
  --*remaining;
  return e->thousandthsTable[*(*cursor)++];
}

Fixed SimpleAdvanceAndOrigin(PDWidthEntry* e, const uint8_t** cursor, int32_t* remaining, FixedPoint* origin) {
  if (origin != nullptr) *origin = FixedPoint{0, 0};
  return SimpleAdvance(e, cursor, remaining);
}

// Drops one use; at zero the data and the entry itself are freed. The mapper list's own reference
// counts as one use.
void Release(PDWidthEntry* e) {
  if (--e->header.useCount > 0) return;
  FreeData(e);
  QKfree(e);
}

// The mapper header is the entry's first field, so the list's mapper pointer is the entry's
// address.
void ReleaseMapper(PDCharMapper* mapper) { Release(reinterpret_cast<PDWidthEntry*>(mapper)); }

const PDWidthProcs kSimpleProcs = {SimpleThousandths, SimpleAdvance, SimpleAdvanceAndOrigin, Release};

// Composite fonts.

Fixed CompositeAdvanceAndOrigin(PDWidthEntry* e, const uint8_t** cursor, int32_t* remaining, FixedPoint* origin) {
  auto* c = static_cast<CompositeWidths*>(e->data);
  if (origin != nullptr) *origin = FixedPoint{0, 0};
  PDDecodeResult r;
  // A failed decode takes the same path as a missing mapper, so the cursor still moves by up to
  // two bytes (one when only one is left).
  if (c->mapper == nullptr || !PDMapperDecode(c->mapper, cursor, remaining, &r)) {
    // Without a mapper the codes are two bytes each, and read as nothing.
    int32_t skip = *remaining < 2 ? *remaining : 2;
    *cursor += skip;
    *remaining -= skip;
    return 0;
  }
  // A font number past count falls back to descendant 0; with no descendants that record is the
  // zeroed one from QKcalloc, so the advance comes out 0.
  const CompositeWidths::Descendant& d = c->descendants[r.fontNumber < c->count ? r.fontNumber : 0];
  // Codes decoded to anything but a CID index a simple descendant's table by their low byte; a CID
  // descendant answers 0 for them.
  if (r.kind != kDecodeCID && r.kind != kDecodeNotdefCID)
    return d.simple && d.table != nullptr ? d.table->advances[r.destination & 0xFF] : 0;
  if (d.cid == nullptr) return 0;
  uint16_t cid = uint16_t(r.destination);
  // Vertical writing answers the W2 displacement and fills the caller's origin through
  // PDCIDVerticalOf.
  if (c->writingMode == 0) return PDCIDWidthOf(d.cid, cid);
  Fixed displacement;
  PDCIDVerticalOf(d.cid, cid, &displacement, origin);
  return displacement;
}

Fixed CompositeAdvance(PDWidthEntry* e, const uint8_t** cursor, int32_t* remaining) {
  return CompositeAdvanceAndOrigin(e, cursor, remaining, nullptr);
}

// Composite advances are rounded per code; no table is cached as for simple fonts.
int16_t CompositeThousandths(PDWidthEntry* e, const uint8_t** cursor, int32_t* remaining) {
  return Round1000(CompositeAdvance(e, cursor, remaining));
}

const PDWidthProcs kCompositeProcs = {CompositeThousandths, CompositeAdvance, CompositeAdvanceAndOrigin, Release};
// The mapper list reaches the entry only through its release slot.
const PDCharMapperProcs kMapperProcs = {{nullptr, nullptr, nullptr}, ReleaseMapper};

void BuildData(PDWidthEntry* e) {
  PDFont font = e->font;
  e->composite = false;
  if (!PDFontIsComposite(font)) {
    e->data = PDWidthTableNew(font);
    e->widths = &kSimpleProcs;
    return;
  }
  uint16_t count = PDFontGetDescendantCount(font);
  // The struct already holds one Descendant, so count - 1 more are added: three descendants need
  // sizeof(CompositeWidths) plus two records.
  size_t bytes = sizeof(CompositeWidths) + sizeof(CompositeWidths::Descendant) * (count > 0 ? count - 1 : 0);
  auto* c = static_cast<CompositeWidths*>(QKcalloc(1, bytes));
  if (c == nullptr) QKRaise(genErrNoMemory);
  // Data and the composite flag are set before any descendant is built, so if a build raises,
  // FreeData in FindOrMake's handler frees the partial block.
  e->data = c;
  e->composite = true;
  e->widths = &kCompositeProcs;
  c->writingMode = PDFontGetWMode(font);
  for (uint16_t i = 0; i < count; i++) {
    PDFont d = PDFontGetDescendant(font, i);
    c->descendants[i].simple = !PDFontIsCID(d);
    if (c->descendants[i].simple) c->descendants[i].table = PDWidthTableNew(d);
    else c->descendants[i].cid = PDCIDWidthsNew(d);
    c->count = uint16_t(i + 1);
  }
  c->mapper = PDCMapFromEncoding(ObxDictGet(font->dict, kQKAtomEncoding));
}

// An entry belongs to a font when its three key values equal the font's name, subtype and encoding
// index, each cut to 16 bits.
bool KeyMatches(const PDCharMapper* m, PDFont font) {
  return m->key[0] == int16_t(font->name) && m->key[1] == int16_t(font->subtype) &&
         m->key[2] == int16_t(font->encodingIndex);
}

PDWidthEntry* FindOrMake(PDFont font) {
  PDFontCache* cache = TableOf(font);
  gStats.lookups++;
  int32_t count = QKPtrListCount(cache->mappers);
  // The entry in the font's remembered slot may now serve another font, so the key is rechecked;
  // an entry whose build failed has null data and misses.
  if (font->widthSlot < count) {
    auto* e = static_cast<PDWidthEntry*>(QKPtrListGet(cache->mappers, font->widthSlot));
    if (KeyMatches(&e->header, font) && e->data != nullptr) {
      gStats.hits++;
      if (e->score < kScoreCeiling - kScoreStep) e->score += kScoreStep;
      memcpy(cache->currentKey, e->header.key, sizeof cache->currentKey);
      return e;
    }
  }
  PDWidthEntry* e = nullptr;
  int32_t slot = -1;
  // Only entries held by the list alone (use count 1) can be reused, the lowest score first and
  // the earliest on ties, so entries in iterators' hands are never rebuilt. If none qualifies, a
  // new entry is added anyway.
  if (count >= kSteadyEntries) {
    int32_t lowest = kScoreCeiling;
    for (int32_t i = 0; i < count; i++) {
      auto* candidate = static_cast<PDWidthEntry*>(QKPtrListGet(cache->mappers, i));
      if (candidate->header.useCount == 1 && candidate->score < lowest) {
        lowest = candidate->score;
        e = candidate;
        slot = i;
      }
    }
    if (e != nullptr) FreeData(e);
  }
  if (e == nullptr) {
    e = static_cast<PDWidthEntry*>(QKcalloc(1, sizeof(PDWidthEntry)));
    if (e == nullptr) QKRaise(genErrNoMemory);
    e->header.procs = &kMapperProcs;
    e->header.useCount = 1;
    PDFontCacheAddMapper(cache, &e->header);
    slot = QKPtrListIndexOf(cache->mappers, e);
    // If the entry is not found in the list after adding, it is freed and genErrNoMemory raised.
    if (slot < 0) {
      QKfree(e);
      QKRaise(genErrNoMemory);
    }
  }
  e->header.key[0] = int16_t(font->name);
  e->header.key[1] = int16_t(font->subtype);
  e->header.key[2] = int16_t(font->encodingIndex);
  if (e->score < 32757) e->score = kScoreStep;
  e->font = font;
  // Cleared before building so a failed build leaves no procedures or data from the entry's
  // previous font.
  e->widths = nullptr;
  e->data = nullptr;
  e->header.useCount = 1;
  // On failure the entry stays on the list with its data freed and its key set to -1, and the
  // error goes on to the caller.
  QK_TRY
    BuildData(e);
  QK_CATCH
    FreeData(e);
    e->header.key[0] = e->header.key[1] = e->header.key[2] = -1;
    QK_RERAISE();
  QK_END_TRY
  font->widthSlot = uint16_t(slot);
  memcpy(cache->currentKey, e->header.key, sizeof cache->currentKey);
  return e;
}

}  // namespace

// Adds a use beyond the list's so the entry cannot be reused while the caller reads it; pair each
// call with PDWidthIteratorRelease.
PDWidthEntry* PDFontAcquireWidthIterator(PDFont font) {
  PDWidthEntry* e = FindOrMake(font);
  e->header.useCount++;
  return e;
}

void PDWidthIteratorRelease(PDWidthEntry* entry) {
  if (entry != nullptr) entry->widths->release(entry);
}

// Raises genErrBadParm for a composite font. No use is taken, so the array lives in the cache
// entry and goes away if a later lookup reuses or rebuilds that entry.
const Fixed* PDFontGetWidthTable(PDFont font, uint16_t* first, uint16_t* last) {
  if (PDFontIsComposite(font)) QKRaise(genErrBadParm);
  PDWidthEntry* e = FindOrMake(font);
  auto* table = static_cast<PDWidthTable*>(e->data);
  if (first != nullptr) *first = table->first;
  if (last != nullptr) *last = table->last;
  return table->advances;
}

bool PDFontGetWidths(PDFont font, int16_t* widths) {
  PDFontValidate(font);
  // Codes without a width read 0.
  memset(widths, 0, 256 * sizeof(int16_t));
  if (PDFontIsComposite(font)) {
    // Held through the loop so the entry cannot be reused meanwhile; released on both the normal
    // and the error path.
    PDWidthEntry* volatile e = PDFontAcquireWidthIterator(font);
    volatile bool found = false;
    char* volatile ranges = nullptr;
    QK_TRY
      auto* c = static_cast<CompositeWidths*>(e->data);
      // Only the first descendant's CID widths are read; if it is simple or absent, the loop does
      // nothing and the answer is false.
      const PDCIDWidths* cid = c->count > 0 ? c->descendants[0].cid : nullptr;
      int32_t length = 0;
      ranges = QKLoadExternalResource(QKAtomGetString(font->collection), kCharRangeResource, &length);
      // Without the table codes 32 to 126 are CIDs 1 to 95.
      static const uint8_t kAscii[6] = {0, 32, 0, 126, 0, 1};
      const uint8_t* records = ranges != nullptr ? reinterpret_cast<const uint8_t*>(ranges) : kAscii;
      int32_t count = ranges != nullptr ? length / 6 : 1;
      for (int32_t r = 0; cid != nullptr && r < count; r++) {
        const uint8_t* p = records + 6 * r;
        // Each 6-byte record is three big-endian 16-bit values: first code, last code and the
        // first code's CID. With 65, 67 and 34, codes 65 to 67 take CIDs 34 to 36; codes above 255
        // are skipped.
        int32_t first = p[0] << 8 | p[1], last = p[2] << 8 | p[3], firstCid = p[4] << 8 | p[5];
        for (int32_t code = first; code <= last && code < 256; code++) {
          uint16_t id = uint16_t(firstCid + (code - first));
          // Only CIDs listed in W give a width, so DW never fills a code here.
          if (cid->w == nullptr || QKHashTableGet(cid->w, &id) == nullptr) continue;
          widths[code] = Round1000(PDCIDWidthOf(cid, id));
          found = true;
        }
      }
    QK_CATCH
      QKfree(ranges);
      PDWidthIteratorRelease(e);
      QK_RERAISE();
    QK_END_TRY
    QKfree(ranges);
    PDWidthIteratorRelease(e);
    return found;
  }
  // Only codes from first to last are copied; the rest keep 0.
  uint16_t first = 0, last = 0;
  const Fixed* advances = PDFontGetWidthTable(font, &first, &last);
  for (int32_t c = first; c <= last; c++) widths[c] = Round1000(advances[c]);
  // A space and its no-break twin share one width.
  auto pair = [widths](int32_t a, int32_t b) {
    // A nonzero width wins: 32 at 278 and 160 at 0 leave both at 278; two different nonzero widths
    // both take a's.
    if (widths[a] == widths[b]) return;
    if (widths[a] != 0) widths[b] = widths[a];
    else widths[a] = widths[b];
  };
  if (font->encodingIndex == 0) pair(32, 202);
  if (font->encodingIndex == 2) {
    pair(32, 160);
    pair(45, 173);
  }
  return true;
}

PDWidthCacheStats PDWidthCacheGetStats() { return gStats; }
