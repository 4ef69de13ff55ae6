// Text selections: ranges of word indexes in content order on one page, over the document's own
// word finder, with their quadrilaterals, bounding rectangle and text.

#include <string.h>

#include <algorithm>

#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/text/word_finder_private.h"

// A selection of one page: the document whose word finder it reads, the page dictionary that gives
// its page number on each call, its owned range vector, a cached bounding rectangle, and the next
// selection in a chain that the enumerators and TsFree walk.
struct PDTextSelectRec {
  PDDoc doc;
  ObxObj page;
  std::vector<PDTextSelectRange>* ranges;
  FixedRect bounds;
  PDTextSelectRec* next;
};

namespace {

// Inverted on both axes, so TsEmpty holds for it and TsUnion's min and max replace every edge with
// those of the first rectangle joined to it.
constexpr FixedRect kTsEmpty{0x7FFFFFFE, static_cast<Fixed>(0x80000001), static_cast<Fixed>(0x80000001), 0x7FFFFFFE};

// Empty unless strictly wider than zero and strictly taller with top above bottom; {10,10,10,20}
// is empty because left equals right.
bool TsEmpty(const FixedRect& r) { return !(r.left < r.right && r.bottom < r.top); }

PDTextSelectRec* TsNew(PDDoc doc, ObxObj page) {
  PDTextSelectRec* s = new PDTextSelectRec{doc, page, new std::vector<PDTextSelectRange>(), kTsEmpty, nullptr};
  return s;
}

// Frees the selection and every selection chained after it, with their range vectors; a null start
// does nothing.
void TsFree(PDTextSelectRec* s) {
  while (s != nullptr) {
    PDTextSelectRec* next = s->next;
    delete s->ranges;
    delete s;
    s = next;
  }
}

// The page number is looked up from the stored page dictionary on each call rather than held.
int32_t TsPageNum(const PDTextSelectRec* s) { return PDPageNumFromObxObj(s->page); }

// The page's word list of the document's word finder, acquired for the call.
struct TsList {
  PDWordFinderRec* wf;
  int32_t page;
  int32_t count;
  PDWord first;
};

// Every true return must be paired with TsRelease. It returns false only when the document has no
// word finder, and the acquire itself may raise for a bad page number.
bool TsAcquire(PDDoc doc, int32_t page, TsList* list) {
  list->wf = PDDocGetWordFinder(doc, 0);
  if (list->wf == nullptr) return false;
  list->page = page;
  PDWordFinderAcquireWordList(list->wf, page, &list->first, nullptr, nullptr, &list->count);
  return true;
}

void TsRelease(TsList* list) { PDWordFinderReleaseWordList(list->wf, list->page); }

// Reads the finder's words vector by content index with no bounds check, so callers keep i below
// count and call only while the list is acquired.
PDWordRec* TsWord(const TsList& l, int32_t i) { return (*l.wf->words)[static_cast<size_t>(i)]; }

// An end of 0x7FFFFFFF means the range runs to the page's last word.
int32_t TsEnd(const TsList& l, const PDTextSelectRange& r) { return r.end == 0x7FFFFFFF ? l.count : r.end; }

// The content indexes a range selects: end excluded unless the end offset is nonzero.
int32_t TsLast(const TsList& l, const PDTextSelectRange& r) {
  int32_t end = TsEnd(l, r);
  // For {start 3, end 5, endOffset 2} the loop covers words 3 to 5, since the end word is partly
  // selected; with endOffset 0 it stops after word 4.
  if (r.endOffset != 0) end++;
  return std::min(end, l.count);
}

// Shared edges count as touching. Only a is put in order; b must already have left below right and
// bottom below top, which TsEmpty ensures for the caller's rectangle.
bool TsRectsTouch(const FixedRect& a, const FixedRect& b) {
  Fixed al = std::min(a.left, a.right), ar = std::max(a.left, a.right);
  Fixed ab = std::min(a.bottom, a.top), at = std::max(a.bottom, a.top);
  return al <= b.right && ar >= b.left && ab <= b.top && at >= b.bottom;
}

void TsAddRange(PDTextSelectRec* s, int32_t start, int32_t end, int32_t so, int32_t eo) {
  s->ranges->push_back({start, end, so, eo});
}

// The word's edges ordered by min and max into a left, top, right, bottom rectangle.
FixedRect TsBoundsOf(PDWordRec* w) {
  return FixedRect{std::min(w->left, w->right), std::max(w->top, w->bottom), std::max(w->left, w->right),
                   std::min(w->top, w->bottom)};
}

void TsUnion(FixedRect* into, const FixedRect& r) {
  into->left = std::min(into->left, r.left);
  into->right = std::max(into->right, r.right);
  into->top = std::max(into->top, r.top);
  into->bottom = std::min(into->bottom, r.bottom);
}

}  // namespace

// Selects each word any of whose rectangles touches rect, as runs of consecutive content indexes:
// in the test's two columns the top line's rectangle hits words 0, 1, 4 and 5 and gives [0,2) and
// [4,6). Null for a null or empty rect, no word finder, or no hit.
DORRICK_API PDTextSelect PDDocCreateTextSelect(PDDoc doc, int32_t pageNum, const FixedRect* rect) {
  if (doc == nullptr || pageNum < 0 || rect == nullptr || TsEmpty(*rect)) return nullptr;
  TsList l;
  if (!TsAcquire(doc, pageNum, &l)) return nullptr;
  // volatile because it is assigned inside QK_TRY and freed in the handler.
  PDTextSelectRec* volatile s = nullptr;
  QK_TRY
    PDPage page = PDDocAcquirePage(doc, pageNum);
    ObxObj dict = PDPageGetObxObj(page);
    // Only the page dictionary is kept; the page is released at once.
    PDPageRelease(page);
    s = TsNew(doc, dict);
    int32_t start = -1;
    for (int32_t i = 0; i < l.count; i++) {
      PDWordRec* w = TsWord(l, i);
      bool hit = false;
      // Rotated words are tested by their whole box, others rectangle by rectangle until one
      // touches.
      if (w->attributes & WXE_ROTATED) {
        hit = TsRectsTouch(TsBoundsOf(w), *rect);
      } else {
        FixedRect r;
        for (int32_t k = 0; !hit && WFWordNthRect(w, k, &r); k++) hit = TsRectsTouch(r, *rect);
      }
      if (hit && start < 0) start = i;
      // A miss closes the open run at i, so no range holds a word that did not touch.
      if (!hit && start >= 0) TsAddRange(s, start, i, 0, 0), start = -1;
    }
    if (start >= 0) TsAddRange(s, start, l.count, 0, 0);
  QK_CATCH
    TsRelease(&l);
    TsFree(s);
    QK_RERAISE();
  QK_END_TRY
  TsRelease(&l);
  // An empty result becomes null, so a returned selection has at least one range.
  if (s->ranges->empty()) {
    TsFree(s);
    return nullptr;
  }
  return s;
}

// Turns highlights given as character offsets and lengths into word ranges, with start and end
// offsets inside the words. A word covers [charOffset, charOffset+length); offsets in the gaps
// between words belong to none.
DORRICK_API PDTextSelect PDTextSelectCreatePageHilite(PDPage page, const PDHiliteEntry* hilites, int32_t count) {
  if (page == nullptr || hilites == nullptr || count <= 0) return nullptr;
  PDDoc doc = PDPageGetDoc(page);
  TsList l;
  if (!TsAcquire(doc, PDPageGetNumber(page), &l)) return nullptr;
  PDTextSelectRec* volatile s = nullptr;
  QK_TRY
    s = TsNew(doc, PDPageGetObxObj(page));
    if (l.count > 0) {
      PDWordRec* lastWord = TsWord(l, l.count - 1);
      // One past the last word's last byte; an end position at or beyond it runs the range to the
      // end of the list.
      int32_t textEnd = lastWord->charOffset + lastWord->length;
      bool open = false;
      PDTextSelectRange running{};
      auto wordAt = [&](int32_t offset) -> int32_t {
        for (int32_t i = 0; i < l.count; i++) {
          PDWordRec* w = TsWord(l, i);
          if (offset >= w->charOffset && offset < w->charOffset + w->length) return i;
        }
        return -1;
      };
      for (int32_t h = 0; h < count; h++) {
        int32_t o = hilites[h].offset, n = hilites[h].length;
        int32_t first = -1;
        // The first word is the one holding the earliest offset of the highlight that falls inside
        // a word; a zero length still probes its start. A highlight touching no word is skipped.
        for (int32_t at = o; at < o + std::max(n, 1) && first < 0; at++) first = wordAt(at);
        if (first < 0) continue;
        PDWordRec* fw = TsWord(l, first);
        int32_t so = o - fw->charOffset;
        // A highlight extends the running range only when it starts in the word where that range
        // ended and no earlier than its end offset; otherwise that range is stored and a new one
        // begins.
        if (!open || running.end != first || running.endOffset < so) {
          if (open) TsAddRange(s, running.start, running.end, running.startOffset, running.endOffset);
          running = {first, first, so, 0};
          open = true;
        }
        // A zero length ends at the first word's end.
        int32_t position = n == 0 ? fw->charOffset + fw->length : o + n;
        int32_t endWord = wordAt(position);
        // When the end is a word's first byte the offset is 0 and TsLast leaves that word out:
        // with two-letter words starting every three bytes, {3,3} starts in word 1, ends at byte
        // 6, word 2's start, and gives [1,2).
        if (endWord >= 0) {
          running.end = endWord;
          running.endOffset = position - TsWord(l, endWord)->charOffset;
        } else {
          running.endOffset = 0;
          running.end = first + 1;
          if (position >= textEnd) {
            running.end = l.count;
          } else {
            for (int32_t at = position + 1; at <= textEnd; at++) {
              int32_t k = wordAt(at);
              if (k >= 0) {
                running.end = k;
                break;
              }
            }
          }
        }
      }
      if (open) TsAddRange(s, running.start, running.end, running.startOffset, running.endOffset);
    }
  QK_CATCH
    TsRelease(&l);
    TsFree(s);
    QK_RERAISE();
  QK_END_TRY
  TsRelease(&l);
  if (s->ranges->empty()) {
    TsFree(s);
    return nullptr;
  }
  return s;
}

// Here offset is a word index and length a count, 0 read as 1. Entries past the list are skipped,
// one starting where the last ended extends it, and ends are clamped: {3,2},{5,1} gives [3,6)
// while {3,2},{6,1} gives [3,5) and [6,7).
DORRICK_API PDTextSelect PDTextSelectCreateWordHilite(PDPage page, const PDHiliteEntry* hilites, int32_t count) {
  if (page == nullptr || hilites == nullptr || count <= 0) return nullptr;
  PDDoc doc = PDPageGetDoc(page);
  TsList l;
  if (!TsAcquire(doc, PDPageGetNumber(page), &l)) return nullptr;
  PDTextSelectRec* s = TsNew(doc, PDPageGetObxObj(page));
  bool open = false;
  int32_t start = 0, end = 0;
  for (int32_t h = 0; h < count; h++) {
    int32_t i = hilites[h].offset, c = std::max<int32_t>(hilites[h].length, 1);
    if (i >= l.count) continue;
    if (!open || i != end) {
      if (open) TsAddRange(s, start, end, 0, 0);
      start = i;
      open = true;
    }
    end = std::min(i + c, l.count);
  }
  if (open) TsAddRange(s, start, end, 0, 0);
  TsRelease(&l);
  if (s->ranges->empty()) {
    TsFree(s);
    return nullptr;
  }
  return s;
}

// Copies the ranges as given, with no word finder involved and no check against the page's words;
// since count is above 0 the selection is never empty.
DORRICK_API PDTextSelect PDTextSelectCreateRanges(PDPage page, const PDTextSelectRange* ranges, int32_t count) {
  if (page == nullptr || ranges == nullptr || count <= 0) return nullptr;
  PDTextSelectRec* s = TsNew(PDPageGetDoc(page), PDPageGetObxObj(page));
  s->ranges->assign(ranges, ranges + count);
  return s;
}

DORRICK_API void PDTextSelectDestroy(PDTextSelect selection) { TsFree(selection); }

DORRICK_API int32_t PDTextSelectGetPage(PDTextSelect selection) {
  return selection == nullptr ? -1 : TsPageNum(selection);
}

DORRICK_API int32_t PDTextSelectGetRangeCount(PDTextSelect selection) {
  return selection == nullptr ? 0 : static_cast<int32_t>(selection->ranges->size());
}

// n equal to the range count passes the check and returns leaving *range as it was; only a larger
// n raises genErrBadParm.
DORRICK_API void PDTextSelectGetRange(PDTextSelect selection, int32_t n, PDTextSelectRange* range) {
  if (selection == nullptr || n < 0 || n > static_cast<int32_t>(selection->ranges->size()) || range == nullptr)
    QKRaise(genErrBadParm);
  if (n == static_cast<int32_t>(selection->ranges->size())) return;
  PDTextSelectRange& r = (*selection->ranges)[static_cast<size_t>(n)];
  // An open end is resolved to the page's word count and written back into the selection, so later
  // calls return it directly; it stays open when the document has no finder.
  if (r.end == 0x7FFFFFFF) {
    TsList l;
    if (TsAcquire(selection->doc, TsPageNum(selection), &l)) {
      r.end = l.count;
      TsRelease(&l);
    }
  }
  *range = r;
}

namespace {

// One selection's quads; false when the procedure ended the enumeration.
bool TsQuadsOf(PDTextSelectRec* s, PDTextSelectQuadProc proc, void* clientData) {
  TsList l;
  int32_t page = TsPageNum(s);
  // A document with no word finder yields no quads but lets the enumeration go on to the next
  // selection.
  if (!TsAcquire(s->doc, page, &l)) return true;
  volatile bool stop = false;
  QK_TRY
    for (const PDTextSelectRange& r : *s->ranges) {
      // Negative starts are read as 0 and ends go through TsLast; each word's quads are passed in
      // content order until proc returns false.
      for (int32_t i = std::max(r.start, 0); i < TsLast(l, r) && !stop; i++) {
        PDWordRec* w = TsWord(l, i);
        FixedQuad q;
        for (int16_t k = 0; PDWordGetNthQuad(w, k, &q) && !stop; k++)
          if (!proc(clientData, page, &q)) stop = true;
      }
      if (stop) break;
    }
  QK_CATCH
    TsRelease(&l);
    QK_RERAISE();
  QK_END_TRY
  TsRelease(&l);
  return !stop;
}

}  // namespace

// A false from proc ends the walk over the whole chain, not only the current selection: the test's
// proc returns false on its third quad and is called no more.
DORRICK_API void PDTextSelectEnumQuads(PDTextSelect selection, PDTextSelectQuadProc proc, void* clientData) {
  if (selection == nullptr) return;
  if (proc == nullptr) QKRaise(genErrBadParm);
  for (PDTextSelectRec* s = selection; s != nullptr; s = s->next)
    if (!TsQuadsOf(s, proc, clientData)) return;
}

// Covers only the first selection's words. The result is stored in bounds, but an empty one (no
// words or no finder) fails TsEmpty and is computed again on the next call.
DORRICK_API void PDTextSelectGetBoundingRect(PDTextSelect selection, FixedRect* rect) {
  if (rect == nullptr) QKRaise(genErrBadParm);
  if (selection == nullptr) {
    *rect = kTsEmpty;
    return;
  }
  if (!TsEmpty(selection->bounds)) {
    *rect = selection->bounds;
    return;
  }
  TsList l;
  // Starts inverted on both axes so the first union takes the word's own edges.
  FixedRect b = kTsEmpty;
  b.top = static_cast<Fixed>(0x80000001), b.bottom = 0x7FFFFFFE;
  if (TsAcquire(selection->doc, TsPageNum(selection), &l)) {
    for (const PDTextSelectRange& r : *selection->ranges)
      for (int32_t i = std::max(r.start, 0); i < TsLast(l, r); i++) {
        PDWordRec* w = TsWord(l, i);
        FixedRect wr;
        // Rotated words add their ordered box; others add each of their rectangles, ordered the
        // same way.
        if (w->attributes & WXE_ROTATED) TsUnion(&b, TsBoundsOf(w));
        else
          for (int32_t k = 0; WFWordNthRect(w, k, &wr); k++)
            TsUnion(&b, FixedRect{std::min(wr.left, wr.right), std::max(wr.top, wr.bottom),
                                  std::max(wr.left, wr.right), std::min(wr.top, wr.bottom)});
      }
    TsRelease(&l);
  }
  selection->bounds = b;
  *rect = b;
}

namespace {

// Starts from the word's own edges and lets WFWordNthRectUpright replace them with its first
// rectangle.
FixedRect TsUpright(PDWordRec* w) {
  FixedRect r{w->left, w->top, w->right, w->bottom};
  WFWordNthRectUpright(w, 0, &r);
  return r;
}

// Applied to int64_t differences of Fixed values, which can exceed the 32-bit range.
int64_t TsAbs(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

namespace {

// One selection's text; false when the procedure ended the enumeration.
bool TsTextOf(PDTextSelectRec* s, PDTextSelectTextProc proc, void* clientData) {
  TsList l;
  if (!TsAcquire(s->doc, TsPageNum(s), &l)) return true;
  char* volatile buffer = nullptr;
  uint8_t* volatile marked = nullptr;
  volatile bool stop = false;
  PDFont volatile lastFont = nullptr;
  volatile Fixed lastSize = 0;
  PDStyleColor lastColor{};
  QK_TRY
    bool composite = false;
    // A composite font in any word of the page, selected or not, drops the space between words
    // that had no space beside them.
    for (int32_t i = 0; i < l.count && !composite; i++) {
      PDFont f = PDStyleGetFont(WFWordFirstStyle(l.wf, TsWord(l, i)));
      composite = f != nullptr && PDFontIsComposite(f);
    }
    // One flag per word, so overlapping or repeated ranges give each word once and in content
    // order; the +1 keeps the size nonzero for a page with no words.
    marked = static_cast<uint8_t*>(QKcalloc(static_cast<size_t>(l.count) + 1, 1));
    if (marked == nullptr) QKRaise(genErrNoMemory);
    int32_t lastSelected = -1;
    for (const PDTextSelectRange& r : *s->ranges)
      for (int32_t i = std::max(r.start, 0); i < TsLast(l, r); i++) marked[i] = 1, lastSelected = std::max(lastSelected, i);
    size_t capacity = 0;
    for (int32_t i = 0; i < l.count && !stop; i++) {
      if (!marked[i]) continue;
      PDWordRec* w = TsWord(l, i);
      // The word's bytes plus up to two separator bytes, grown in 32-byte steps: a 5-byte word
      // needs 7 and gets 32.
      size_t need = static_cast<size_t>(w->length) + 2;
      if (need > capacity) {
        capacity = (need + 31) / 32 * 32;
        char* grown = static_cast<char*>(QKrealloc(buffer, capacity));
        if (grown == nullptr) QKRaise(genErrNoMemory);
        buffer = grown;
      }
      const WFEntry* e = WFWordEntries(w);
      for (int32_t k = 0; k < w->length; k++) buffer[k] = static_cast<char>(e[k].byte);
      // The separator after the word.
      const char* separator = "";
      if (i != lastSelected) {
        // The comparison is with the next word in content order even when it is not selected; that
        // is why the test's a2 is followed by a CR LF pair before b1, since a3 sits a line below
        // a2.
        PDWordRec* next = i + 1 < l.count ? TsWord(l, i + 1) : nullptr;
        bool lineChange = false;
        FixedRect a = TsUpright(w);
        if (next != nullptr) {
          FixedRect b = TsUpright(next);
          int64_t h = std::min(TsAbs(int64_t(a.top) - a.bottom), TsAbs(int64_t(b.top) - b.bottom));
          lineChange = h - h / 4 < TsAbs(int64_t(b.bottom) - a.bottom);
        }
        // After a word ending in punctuation, a word on the same line gets a space only when the
        // word had a space beside it or the next word sits more than half the word's height lower.
        bool punct = (w->attributes & WXE_LAST_PUNCTUATION) != 0;
        bool gap = (w->attributes & WXE_ADJACENT_TO_SPACE) != 0;
        if (!punct) {
          if (next == nullptr) separator = " ";
          else if (lineChange) separator = "\r\n";
          else if (!composite || gap) separator = " ";
        } else if (next != nullptr) {
          if (lineChange) separator = "\r\n";
          else if (gap) separator = " ";
          else if (TsUpright(next).bottom < int64_t(a.bottom) - TsAbs(int64_t(a.top) - a.bottom) / 2) separator = " ";
        }
      }
      size_t sepLength = strlen(separator);
      memcpy(buffer + w->length, separator, sepLength);
      // One call per style run; the last run carries the separator.
      int32_t position = 0;
      // The first style, then each transition in w->styles at its character position, clamped to
      // the word length: the test's abcd with a transition at 2 gives ab, then cd with the
      // separator.
      PDStyleRec* style = WFWordFirstStyle(l.wf, w);
      PDStyleRec* following = w->styles;
      while (!stop) {
        int32_t end = following != nullptr ? std::min<int32_t>(following->position, w->length) : w->length;
        // Only the last run carries the separator bytes.
        int32_t length = end - position + (following == nullptr ? static_cast<int32_t>(sepLength) : 0);
        PDStyleColor color{};
        PDStyleGetColor(style, &color);
        // The last run's font, size and color are kept for the line break between chained
        // selections; volatile because they are set inside QK_TRY.
        lastFont = PDStyleGetFont(style);
        lastSize = PDStyleGetFontSize(style);
        lastColor = color;
        if (!proc(clientData, lastFont, lastSize, &color, buffer + position, length)) stop = true;
        if (following == nullptr) break;
        position = end;
        style = following;
        following = following->next;
      }
    }
    // Selections chained after this one are parted by a CR LF pair in the last run's style; the
    // font is null if no word was written.
    if (!stop && s->next != nullptr) {
      PDStyleColor color = lastColor;
      if (!proc(clientData, lastFont, lastSize, &color, "\r\n", 2)) stop = true;
    }
  QK_CATCH
    QKfree(buffer);
    QKfree(marked);
    TsRelease(&l);
    QK_RERAISE();
  QK_END_TRY
  QKfree(buffer);
  QKfree(marked);
  TsRelease(&l);
  return !stop;
}

}  // namespace

// Gives each selection's text in turn; a false from proc ends the walk over the whole chain.
DORRICK_API void PDTextSelectEnumText(PDTextSelect selection, PDTextSelectTextProc proc, void* clientData) {
  if (selection == nullptr) return;
  if (proc == nullptr) QKRaise(genErrBadParm);
  for (PDTextSelectRec* s = selection; s != nullptr; s = s->next)
    if (!TsTextOf(s, proc, clientData)) return;
}
