// Word breaking: the runs of one line wait as pending runs; when a run begins a new line they
// are broken into words, each with its characters, types, styles and rectangles; at the page's
// end the words are put in reading order.

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/fixed.h"
#include "doclib/text/word_finder_private.h"

namespace {

// The results a break test returns: kWbNone when no word end was marked yet, so the flush loop
// tries the next step or drops the head, and kWbFound when one was. WbBreakBefore also returns -1,
// meaning the scan goes on.
constexpr int kWbNone = 0, kWbFound = 1;

bool WbSpaceCode(const WFRun* r, uint16_t code) {
  // Looks at no more than ten listed space codes and stops at the first zero entry, so code 0
  // never counts as a space.
  for (int i = 0; i < 10 && r->spaceCodes[i] != 0; i++)
    if (r->spaceCodes[i] == code) return true;
  return false;
}

// A composite font's character at i: 1 a space, 2 an ideograph or other non-word character,
// 3 a delimiter, 0 a word character.
int WbCompositeClass(const WFRun* r, int32_t i) { return r->charClasses != nullptr ? r->charClasses[i] : 0; }

// Code 13 is a carriage return unless the font shows a glyph of its own there (subset fonts
// number their glyphs from 1).
bool WbIsCR(const WFRun* r, int32_t i) {
  if (r->glyphs[i].code != 13) return false;
  // Without output codes, a code 13 counts as a return only in a simple font.
  if (r->map == nullptr || r->map->outputCodes == nullptr) return !r->composite;
  // An output code of -2 or 13 at slot 13 keeps the code a return; any other value is a glyph the
  // font draws.
  int16_t out = r->map->outputCodes[13];
  return out == -2 || out == 13;
}

bool WbIsBlank(const WFRun* r, int32_t i) {
  // In a composite font, only a character's first code (nonzero length) of class 1 is blank; its
  // later codes have length 0 and never are.
  if (r->composite) return r->charLengths[i] != 0 && WbCompositeClass(r, i) == 1;
  return WbIsCR(r, i) || WbSpaceCode(r, r->glyphs[i].code);
}

// The number of codes the character at i spans, kept between 1 and count - i so a step never
// passes the run's end. Example: count 5, i 3, charLengths 4 gives 2.
int32_t WbCharLength(const WFRun* r, int32_t i) {
  if (!r->composite) return 1;
  int32_t n = r->charLengths[i];
  if (n <= 0) n = 1;
  if (n > r->count - i) n = r->count - i;
  return n;
}

// Top less bottom; it is the scale for the line tolerances in WbTest1 and WbSameLine.
Fixed WbHeight(const WFRun* r) { return FixedWrapSub(r->top, r->bottom); }

bool WbIsDigit(uint16_t code) { return code >= '0' && code <= '9'; }

// Unlinks r from the pending list before freeing it, so no builder pointer is left on it: latest
// and endRun become null, tail steps back, and head and cursor step forward.
void WbFreeRunOf(PDWordFinderRec* wf, WFRun* r) {
  WFBuilder& b = wf->builder;
  if (b.latest == r) b.latest = nullptr;
  if (b.tail == r) b.tail = r->previous;
  if (b.endRun == r) b.endRun = nullptr;
  if (r->previous != nullptr) r->previous->next = r->next;
  if (r->next != nullptr) r->next->previous = r->previous;
  if (b.head == r) b.head = r->next;
  if (b.cursor == r) b.cursor = r->next;
  WFFreeRun(r);
}

// Frees the head until the run is the head.
void WbFreeBefore(PDWordFinderRec* wf, WFRun* run) {
  while (wf->builder.head != nullptr && wf->builder.head != run) WbFreeRunOf(wf, wf->builder.head);
}

// Skewed or rotated runs are compared by their corner points, not by their top and bottom.
bool WbSkewed(const WFRun* r) { return (r->flags & (kRunSkewed | kRunRotated)) != 0; }

// The gap rule between the cursor run and the next: true when the word ends between them.
bool WbGapEnds(PDWordFinderRec* wf, const WFRun* c, const WFRun* n, bool refine) {
  // A run whose start and end share v is horizontal and compared along h; otherwise along v. e is
  // where c ends, s where n starts.
  bool flat = c->start.v == c->end.v;
  Fixed e = flat ? c->end.h : c->end.v, s = flat ? n->start.h : n->start.v;
  Fixed A = c->averageAdvance, Q = A / 4;
  // A next run starting a full average advance or more behind c's end (an overlap or a step back)
  // always ends the word.
  if (int64_t(e) >= int64_t(s) + A) return true;
  // Only the refined test from WbTest1 on two one-glyph runs uses the mean gap.
  bool single = refine && c->count == 1 && n->count == 1;
  Fixed G = 0;
  if (single) {
    int64_t sum = 0;
    int32_t gaps = 0;
    // Averages the h gaps between neighbouring runs from the head up to c; G stays 0 when c is the
    // head. Example: gaps 2 and 4 give G 3.
    for (const WFRun* r = wf->builder.head; r != nullptr && r != c; r = r->next) {
      if (r->next == nullptr) break;
      sum += int64_t(r->next->start.h) - r->end.h;
      gaps++;
    }
    if (gaps > 0 && c != wf->builder.head) G = static_cast<Fixed>(sum / gaps);
  }
  // A gap of a quarter of a glyph parts words; between letters shown one by one it parts them
  // only where it is wider than half their mean gap.
  if (c->flags & (kRunDown | kRunRightToLeft)) {
    // Positions fall in these directions, so the tests are mirrored.
    if (int64_t(s) - A >= e) return true;
    if (int64_t(e) - Q < s) return false;
    return !single || int64_t(s) < int64_t(e) - G / 2;
  }
  if (c->flags & (kRunUp | kRunLeftToRight)) {
    // Example: A 40, so Q 10, and e 100: s 105 keeps the word, s 115 ends it; with the mean gap G
    // 30 of one-glyph runs it also needs s above 115.
    if (int64_t(s) < int64_t(e) + Q) return false;
    return !single || int64_t(e) + G / 2 < s;
  }
  // A run with no direction flag never ends a word here.
  return false;
}

// Whether glyph i of a simple font's run would itself break (a return, a space, a delimiter).
bool WbWouldBreak(const WFRun* r, int32_t i) {
  // Past the run's end nothing breaks; a simple font looks its delimiter table up by the code's
  // low byte.
  if (i >= r->count) return false;
  if (r->composite) return WbCompositeClass(r, i) != 0;
  uint16_t c = r->glyphs[i].code;
  return WbIsCR(r, i) || WbSpaceCode(r, c) || r->delimiters[c & 0xFF] != 0;
}

// True when the next glyph starts at least a quarter of the average advance (taken positive) past
// glyph i's far edge in the run's direction. Example: x 0, advance 10, Q 2: the next glyph at 12
// or more is a gap.
bool WbGapAfter(const WFRun* r, int32_t i) {
  if (i + 1 >= r->count) return false;
  const WFGlyph& g = r->glyphs[i];
  const WFGlyph& n = r->glyphs[i + 1];
  Fixed Q = r->averageAdvance / 4;
  if (Q < 0) Q = -Q;
  if (r->flags & kRunLeftToRight) return int64_t(n.x) >= int64_t(g.x) + g.advance + Q;
  if (r->flags & kRunUp) return int64_t(n.y) >= int64_t(g.y) + g.advance + Q;
  if (r->flags & kRunRightToLeft) return int64_t(n.x) <= int64_t(g.x) - g.advance - Q;
  if (r->flags & kRunDown) return int64_t(n.y) <= int64_t(g.y) - g.advance - Q;
  return false;
}

// A space under negative character spacing is squeezed when its neighbours nearly touch: the next
// glyph starts within an eighth of the space's advance of the previous glyph's end. Only inner
// glyphs of runs of three or more qualify, and not one before a return.
bool WbSqueezed(const WFRun* r, int32_t i) {
  if (r->charSpacing >= 0 || i == 0 || r->count <= 2 || i == r->count - 1 || WbIsCR(r, i + 1))
    return false;
  const WFGlyph& p = r->glyphs[i - 1];
  const WFGlyph& n = r->glyphs[i + 1];
  Fixed e = r->glyphs[i].advance / 8;
  if (r->flags & kRunLeftToRight) return int64_t(n.x) < int64_t(p.x) + p.advance + e;
  if (r->flags & kRunUp) return int64_t(n.y) < int64_t(p.y) + p.advance + e;
  if (r->flags & kRunRightToLeft) return int64_t(n.x) > int64_t(p.x) - p.advance - e;
  if (r->flags & kRunDown) return int64_t(n.y) > int64_t(p.y) - p.advance - e;
  return false;
}

// A break before the glyph at i of the cursor run; kWbNone when it was leading spaces of the
// head, which are stepped over (or the head dropped).
int WbBreakBefore(PDWordFinderRec* wf, int32_t* i) {
  WFBuilder& b = wf->builder;
  WFRun* r = b.cursor;
  // Inside the run and not at the head's word start, the word ends on the glyph before, marked as
  // next to a gap; cursorIndex stays on the blank so WbMovePast can skip the blanks.
  if (*i > 0 && !(r == b.head && *i == b.wordStart)) {
    r->glyphs[*i - 1].flags |= kGlyphWordEnd | kGlyphGap;
    b.flags |= kBuildBeforeSpace;
    b.cursorIndex = *i;
    return kWbFound;
  }
  // At the start of a later run, the previous run's last glyph ends the word.
  if (*i == 0 && r != b.head) {
    WFRun* p = r->previous;
    p->glyphs[p->count - 1].flags |= kGlyphWordEnd | kGlyphGap;
    b.flags |= kBuildBeforeSpace;
    b.cursorIndex = 0;
    return kWbFound;
  }
  // A one-glyph head that is blank is dropped whole.
  if (r->count == 1) {
    b.flags |= kBuildDropHead;
    return kWbNone;
  }
  // Leading blanks of the head are stepped over and counted in charOffset.
  int32_t j = *i;
  while (j < r->count && WbIsBlank(r, j)) {
    int32_t n = WbCharLength(r, j);
    b.charOffset += n;
    j += n;
  }
  b.wordStart = b.cursorIndex = j;
  if (j >= r->count) {
    b.flags |= kBuildDropHead;
    // WbDropHead adds one character when it drops the head, so this keeps the total equal to the
    // blanks counted.
    b.charOffset--;
    return kWbNone;
  }
  *i = j - 1;  // the scan goes on at j
  // -1 tells WbTest0 to keep scanning; its i++ brings i to j.
  return -1;
}

// Scans the cursor run from cursorIndex for the first break inside it. On kWbFound the word end is
// marked and the build flags tell WbMovePast where the next word starts; on kWbNone the run ended
// without one and WbTest1 judges the gap to the next run.
int WbTest0(PDWordFinderRec* wf) {
  WFBuilder& b = wf->builder;
  WFRun* r = b.cursor;
  bool roff = (wf->state & kWFRoff) != 0;
  for (int32_t i = b.cursorIndex; i < r->count; i++) {
    WFGlyph& g = r->glyphs[i];
    // Kept in step so every break leaves cursorIndex at the character it found.
    b.cursorIndex = i;
    if (r->composite) {
      // Later codes of a multi-code character are never tested on their own.
      if (r->charLengths[i] == 0) continue;
      int cls = WbCompositeClass(r, i);
      int32_t n = WbCharLength(r, i);
      if (cls == 1) {
        int got = WbBreakBefore(wf, &i);
        if (got != -1) return got;
        continue;
      }
      if (cls == 2) {
        // A character that is a word by itself.
        r->glyphs[i + n - 1].flags |= kGlyphWordEnd;
        // CursorPast tells WbMovePast that cursorIndex is already past this character.
        b.flags |= kBuildAfterCursorChar | kBuildCursorPast;
        if (r == b.head && i == b.wordStart) b.flags |= kBuildBrokeAfterChar;
        b.cursorIndex = i + n;
        return kWbFound;
      }
      // A delimiter ends the word after itself unless it opens the word or the character after it
      // breaks on its own.
      if (cls == 3 && !(r == b.head && i == b.wordStart) && !WbWouldBreak(r, i + n)) {
        r->glyphs[i + n - 1].flags |= kGlyphWordEnd;
        b.flags |= kBuildAfterCursorChar | kBuildBrokeAfterChar;
        return kWbFound;
      }
      // Under positive character spacing, a visible gap after a word character ends the word.
      if (cls == 0 && r->charSpacing > 0 && i + n < r->count && WbGapAfter(r, i + n - 1)) {
        r->glyphs[i + n - 1].flags |= kGlyphWordEnd | kGlyphGap;
        b.flags |= kBuildAfterCursorChar | kBuildBrokeAfterChar;
        return kWbFound;
      }
      // Moves to the character's last code; the loop's i++ then reaches the next character.
      i += n - 1;
      continue;
    }
    uint16_t c = g.code;
    if (WbIsCR(r, i)) {
      int got = WbBreakBefore(wf, &i);
      if (got != -1) return got;
      continue;
    }
    if (WbSpaceCode(r, c)) {
      // A squeezed space neither breaks nor is output; WbFillWord only counts it.
      if (WbSqueezed(r, i)) {
        g.flags |= kGlyphSqueezed;
        continue;
      }
      int got = WbBreakBefore(wf, &i);
      if (got != -1) return got;
      continue;
    }
    // Not a delimiter, so a word character: it only breaks after a visible gap under positive
    // spacing.
    if (!r->delimiters[c & 0xFF]) {
      if (r->charSpacing > 0 && i < r->count - 1 && WbGapAfter(r, i)) {
        g.flags |= kGlyphWordEnd | kGlyphGap;
        b.flags |= kBuildAfterCursorChar | kBuildBrokeAfterChar;
        return kWbFound;
      }
      continue;
    }
    // A comma or stop after a digit and before a digit or the run's end stays in the word, so 3,5
    // or 1.25 is one word.
    bool afterDigit = i > 0 && WbIsDigit(r->glyphs[i - 1].code);
    uint16_t type = WFCharType(wf, WFOutputCode(wf, r, c));
    bool breaks = true;
    if (afterDigit) {
      if ((type & (kTypeComma | kTypeStop)) && (i == r->count - 1 || WbIsDigit(r->glyphs[i + 1].code))) breaks = false;
    } else if (i == r->count - 1 && r == b.tail && (type & kTypeHyphen) && r != b.latest) {
      g.flags |= kGlyphLineEndHyphen;
      breaks = roff;
    } else if ((g.flags & kGlyphLineEndHyphen) && !roff) {
      breaks = false;
    }
    if (!breaks) continue;
    // A break after the delimiter, unless what follows breaks by itself.
    if (r == b.head && i == b.wordStart) continue;
    if (i < r->count - 1) {
      // A next glyph that breaks by itself makes the break there, so none is needed after the
      // delimiter.
      if (WbWouldBreak(r, i + 1)) continue;
    } else if (r->next != nullptr && (r->next->composite || WbWouldBreak(r->next, 0))) {
      continue;
    }
    g.flags |= kGlyphWordEnd;
    // At a run's end the gap rule decides whether the word also counts as next to a space.
    if (i == r->count - 1 && r->next != nullptr && WbGapEnds(wf, r, r->next, false)) g.flags |= kGlyphGap;
    b.flags |= kBuildAfterCursorChar | kBuildBrokeAfterChar;
    return kWbFound;
  }
  // The run ended without a break inside it.
  b.cursorIndex = r->count;
  // A change to another, composite font ends the word at this run's last glyph.
  if (r->next != nullptr && r->next->font != r->font && r->next->composite && !(b.flags & kBuildDropHead)) {
    r->glyphs[r->count - 1].flags |= kGlyphWordEnd;
    b.flags |= kBuildAfterCursorChar | kBuildCursorPast | kBuildBrokeAfterChar;
    return kWbFound;
  }
  b.flags &= ~kBuildGoOn;
  return kWbNone;
}

// AtRunEnd makes WbMovePast drop the whole cursor run.
int WbEndAtRunEnd(PDWordFinderRec* wf, WFRun* c, bool gap) {
  c->glyphs[c->count - 1].flags |= kGlyphWordEnd | (gap ? kGlyphGap : 0);
  wf->builder.flags |= kBuildAtRunEnd;
  wf->builder.cursorIndex = c->count;
  return kWbFound;
}

// The word goes on into n: the flush loop then scans n from its first glyph.
int WbGoOn(PDWordFinderRec* wf, WFRun* n) {
  wf->builder.flags |= kBuildGoOn;
  wf->builder.cursor = n;
  wf->builder.cursorIndex = 0;
  return kWbNone;
}

// Decides, at the cursor run's end, whether the word goes on into the next run. With no next run,
// NoNextRun stops WbWork until the line is flushed.
int WbTest1(PDWordFinderRec* wf) {
  WFBuilder& b = wf->builder;
  WFRun* c = b.cursor;
  WFRun* n = c->next;
  bool roff = (wf->state & kWFRoff) != 0;
  if (n == nullptr) {
    b.flags |= kBuildNoNextRun;
    return kWbNone;
  }
  bool hyphen = (c->glyphs[c->count - 1].flags & kGlyphLineEndHyphen) != 0;
  // Skewed runs share a line when n's upper-left v is within an eighth of c's left side. Example:
  // c's ul.v 100 and ll.v 60 give k 5, so v from 95 to 105.
  if (WbSkewed(c) || WbSkewed(n)) {
    Fixed u = c->ul.v, v = n->ul.v;
    int64_t k = (int64_t(c->ll.v) - u) / 8;
    if (k < 0) k = -k;
    if (u == v || (int64_t(u) + k >= v && v >= int64_t(u) - k)) {
      if (WbGapEnds(wf, c, n, true)) return WbEndAtRunEnd(wf, c, true);
      return WbGoOn(wf, n);
    }
    // On another line, only a line-end hyphen carries the word on.
    if (hyphen) return WbGoOn(wf, n);
    c->glyphs[c->count - 1].flags |= kGlyphWordEnd;
    b.flags |= kBuildAtRunEnd;
    b.cursorIndex = c->count;
    return kWbFound;
  }
  // Unskewed runs share a baseline when their bottoms differ by at most an eighth of c's height.
  // Example: height 16 allows 2.
  int64_t diff = int64_t(c->bottom) - n->bottom;
  if (diff < 0) diff = -diff;
  if (diff <= WbHeight(c) / 8) {
    if (WbGapEnds(wf, c, n, true)) return WbEndAtRunEnd(wf, c, true);
    return WbGoOn(wf, n);
  }
  // On another baseline a line-end hyphen joins the parts unless kWFRoff is set.
  if (hyphen && !roff) return WbGoOn(wf, n);
  return WbEndAtRunEnd(wf, c, true);
}

// The word's rectangle at its start and end glyphs.
void WbRectStart(PDWordRec* w, const WFRun* r, int32_t i) {
  const WFGlyph& g = r->glyphs[i];
  bool vmode = (r->flags & kRunVerticalMode) != 0;
  // Vertical runs set the start edge from the glyph's y (top going down, bottom going up) and the
  // horizontal extent from the run's corners, put in order.
  if (r->flags & (kRunDown | kRunUp)) {
    if (r->flags & kRunDown) w->top = g.y;
    else w->bottom = g.y;
    w->right = vmode ? r->lr.h : r->ll.h;
    w->left = r->ul.h;
    if (w->left > w->right) std::swap(w->left, w->right);
  } else if (r->flags & kRunRightToLeft) {
    w->right = g.x, w->top = r->top, w->bottom = r->bottom;
  } else {
    // Left to right starts at the glyph's position, right to left at its x.
    w->left = g.position, w->top = r->top, w->bottom = r->bottom;
  }
}

void WbRectEnd(PDWordRec* w, const WFRun* r, int32_t i) {
  const WFGlyph& g = r->glyphs[i];
  // The end edge is the glyph's far side: its origin plus or minus its advance in the run's
  // direction.
  if (r->flags & kRunUp) w->top = FixedWrapAdd(g.y, g.advance);
  else if (r->flags & kRunDown) w->bottom = FixedWrapSub(g.y, g.advance);
  else if (r->flags & kRunRightToLeft) w->left = FixedWrapSub(g.x, g.advance);
  else w->right = FixedWrapAdd(g.position, g.advance);
  // Horizontal words take the top and bottom of the end run where they lie outside the start
  // run's, so a word over several runs covers all of them.
  if (!(r->flags & (kRunDown | kRunUp))) {
    if (r->top > w->top) w->top = r->top;
    if (r->bottom < w->bottom) w->bottom = r->bottom;
  }
}

// A rotated word's quadrilateral over glyphs a..z of the run.
FixedQuad WbRunQuad(const WFRun* r, int32_t a, int32_t z) {
  // up is the run's left side and along its bottom side. The end glyph's advance is laid along the
  // bottom direction by scaling along by advance / length; a zero length leaves the end at the
  // glyph's origin. Example: along (30, 40) has length 50, so an advance of 10 moves the end by
  // (6, 8).
  FixedPoint up{FixedWrapSub(r->ul.h, r->ll.h), FixedWrapSub(r->ul.v, r->ll.v)};
  FixedPoint along{FixedWrapSub(r->lr.h, r->ll.h), FixedWrapSub(r->lr.v, r->ll.v)};
  double length = sqrt(double(along.h) * along.h + double(along.v) * along.v);
  const WFGlyph& s = r->glyphs[a];
  const WFGlyph& e = r->glyphs[z];
  FixedPoint end = {e.x, e.y};
  if (length > 0) {
    end.h = FixedWrapAdd(end.h, static_cast<Fixed>(along.h * (e.advance / length)));
    end.v = FixedWrapAdd(end.v, static_cast<Fixed>(along.v * (e.advance / length)));
  }
  FixedQuad q;
  q.bl = {s.x, s.y};
  q.br = end;
  q.tl = {FixedWrapAdd(s.x, up.h), FixedWrapAdd(s.y, up.v)};
  q.tr = {FixedWrapAdd(end.h, up.h), FixedWrapAdd(end.v, up.v)};
  return q;
}

// Appended at the list's end so quads stay in word order; start is the word's character count
// where the quad begins. Raises on allocation failure.
void WbAddQuad(PDWordRec* w, const FixedQuad& q, int16_t start) {
  WFQuadNode* node = static_cast<WFQuadNode*>(QKcalloc(1, sizeof(WFQuadNode)));
  if (node == nullptr) QKRaise(genErrNoMemory);
  node->quad = q;
  node->start = start;
  WFQuadNode** at = &w->quads;
  while (*at != nullptr) at = &(*at)->next;
  *at = node;
}

FixedQuad WbRectQuad(Fixed left, Fixed top, Fixed right, Fixed bottom) {
  // Both top corners get top, both bottom ones bottom.
  return FixedQuad{{left, top}, {right, top}, {left, bottom}, {right, bottom}};
}

// Appended in order; position is the number of the word's characters already output when the style
// starts.
void WbAddStyle(PDWordFinderRec* wf, PDWordRec* w, int16_t index, int16_t position) {
  PDStyleRec* s = static_cast<PDStyleRec*>(QKcalloc(1, sizeof(PDStyleRec)));
  if (s == nullptr) QKRaise(genErrNoMemory);
  s->styleIndex = index;
  s->position = position;
  s->finder = wf;
  PDStyleRec** at = &w->styles;
  while (*at != nullptr) at = &(*at)->next;
  *at = s;
}

bool WbTouchesCrop(const PDWordFinderRec* wf, const PDWordRec* w) {
  const FixedRect& c = wf->cropBox;
  // Corners are put in order first, since a vertical word may hold them swapped; touching an edge
  // counts as inside.
  Fixed left = std::min(w->left, w->right), right = std::max(w->left, w->right);
  Fixed bottom = std::min(w->bottom, w->top), top = std::max(w->bottom, w->top);
  return left <= c.right && right >= c.left && bottom <= c.top && top >= c.bottom;
}


// What building a word reached.
struct WbFill {
  // started: a character was taken. rotated: the word is held as quads. lastGlyph and lastRun: the
  // last code of the last character taken and its run, lastGlyph -1 when none in the current run.
  bool started, rotated;
  int32_t lastGlyph;
  WFRun* lastRun;
};

// Builds the word's characters and rectangles from the head run at the word start.
void WbFillWord(PDWordFinderRec* wf, PDWordRec* w, size_t base, WbFill* f) {
  WFBuilder& b = wf->builder;
  std::vector<WFEntry>& out = *wf->text;
  WFRun* r = b.head;
  int16_t lastStyle = r->styleIndex;
  bool full = false, ended = false;
  int32_t i = b.wordStart;
  int32_t quadStart = i;
  f->rotated = WbSkewed(r);
  f->started = false;
  f->lastGlyph = -1;
  f->lastRun = r;
  while (!ended) {
    if (i >= r->count) {
      // The run ended without a break.
      if (r->next == nullptr || r == b.cursor->next) break;
      // Closes the part in the run just left: a quad when rotated, else the rectangle's end.
      if (f->started) {
        if (f->rotated) WbAddQuad(w, WbRunQuad(r, quadStart, f->lastGlyph), 0);
        else if (f->lastGlyph >= 0) WbRectEnd(w, r, f->lastGlyph);
      }
      bool afterHyphen = f->lastGlyph >= 0 && (r->glyphs[f->lastGlyph].flags & kGlyphLineEndHyphen);
      WFRun* n = r->next;
      // The style change starts at the offset of the next character output.
      if (n->styleIndex != lastStyle) {
        WbAddStyle(wf, w, n->styleIndex, static_cast<int16_t>(out.size() - base));
        lastStyle = n->styleIndex;
      }
      // The first skewed run makes the word rotated; the rectangle so far becomes its first quad.
      if (WbSkewed(n) && !f->rotated) {
        f->rotated = true;
        if (f->started) WbAddQuad(w, WbRectQuad(w->left, w->top, w->right, w->bottom), 0);
      }
      if (afterHyphen && f->started && !f->rotated) {
        // The word goes on in a rectangle of its own on the next line.
        PDWordRec part{};
        // A zero-width rectangle at the next run's start edge; its right side is set when the word
        // ends.
        WbRectStart(&part, n, 0);
        WbAddQuad(w, WbRectQuad(part.left, part.top, part.left, part.bottom), static_cast<int16_t>(out.size() - base));
      }
      r = n;
      f->lastRun = r;
      i = 0;
      quadStart = 0;
      f->lastGlyph = -1;
      continue;
    }
    WFGlyph& g = r->glyphs[i];
    if (r->composite && r->charLengths[i] == 0) {
      i++;
      continue;
    }
    int32_t n = WbCharLength(r, i);
    // Squeezed spaces are counted but not output.
    if (g.flags & kGlyphSqueezed) {
      b.charOffset += n;
      i += n;
      continue;
    }
    // A blank ends the word without being taken.
    if (WbIsBlank(r, i)) break;
    const WFGlyph& last = r->glyphs[i + n - 1];
    // The end mark sits on the character's last code; a gap there marks the word as next to a
    // space.
    if (last.flags & kGlyphWordEnd) {
      ended = true;
      if (last.flags & kGlyphGap) w->attributes |= WXE_ADJACENT_TO_SPACE;
    }
    if (!f->started) {
      f->started = true;
      quadStart = i;
      if (!f->rotated) WbRectStart(w, r, i);
    }
    if (!full) {
      size_t before = out.size();
      WFOutputChar(wf, r, i, n, w, out);
      // A word holds at most 255 characters, as length is one byte; a character crossing that is
      // taken back, and later ones are only counted. Example: at 254 a character adding 2 gives
      // 256 and is removed, length stays 254.
      if (out.size() - base > 255) {
        out.resize(before);
        full = true;
      } else {
        w->length = static_cast<uint8_t>(out.size() - base);
      }
    }
    b.charOffset += n;
    f->lastGlyph = i + n - 1;
    f->lastRun = r;
    i += n;
  }
  // Closes the last part the same way as at each run's end.
  if (f->started && f->lastGlyph >= 0) {
    if (f->rotated) WbAddQuad(w, WbRunQuad(f->lastRun, quadStart, f->lastGlyph), 0);
    else WbRectEnd(w, f->lastRun, f->lastGlyph);
  }
  // A hyphen's further rectangle closes at the word's end.
  if (!f->rotated && w->quads != nullptr) {
    WFQuadNode* q = w->quads;
    while (q->next != nullptr) q = q->next;
    q->quad.tr.h = q->quad.br.h = w->right;
  }
}

// The last word listed since WFFlushRuns reset it; WbEndLine marks it as the line's last word when
// its own final word is not made.
PDWordRec* gWbLastMade;

// Makes a word from the head run at the word start; true when one was listed.
bool WbMakeWord(PDWordFinderRec* wf, uint16_t extra) {
  WFBuilder& b = wf->builder;
  if (b.head == nullptr) return false;
  // Kept volatile so the catch block reads its value after the raise.
  PDWordRec* volatile made = new PDWordRec{};
  PDWordRec* w = made;
  w->finder = wf;
  w->text = wf->text;
  w->firstStyle = b.head->styleIndex;
  w->charOffset = static_cast<int16_t>(b.charOffset);
  std::vector<WFEntry>& out = *wf->text;
  // The word's characters begin here in the shared text; every path that drops the word cuts the
  // text back to it.
  const size_t base = out.size();
  WbFill fill{};
  QK_TRY
    WbFillWord(wf, made, base, &fill);
  // On a raise, the text and word are released before raising again.
  QK_CATCH
    wf->text->resize(base);
    WFFreeWord(made);
    QK_RERAISE();
  QK_END_TRY
  bool started = fill.started, rotated = fill.rotated;
  int32_t lastGlyph = fill.lastGlyph;
  WFRun* lastRun = fill.lastRun;
  // WbMovePast frees the runs before this one.
  b.endRun = lastRun;
  w->chars = static_cast<uint32_t>(base);
  // A word with no characters taken is dropped and not counted.
  if (w->length == 0 || !started) {
    out.resize(base);
    WFFreeWord(w);
    return false;
  }
  out.resize(base + w->length);
  const WFEntry* e = out.data() + base;
  if (e[w->length - 1].type & kTypePunct) w->attributes |= WXE_LAST_PUNCTUATION;
  // The word is last on its line when it ends on the last visible glyph of the run flushed last.
  if ((lastRun->flags & kRunLastAtFlush) && lastGlyph >= 0 && (lastRun->glyphs[lastGlyph].flags & kGlyphLastVisible))
    w->attributes |= WXE_LAST_WORD_ON_LINE;
  if (rotated) {
    w->attributes |= WXE_ROTATED;
    // The bounding box of every quad corner; top takes the largest v, bottom the smallest.
    Fixed l = INT32_MAX, t = INT32_MIN, rr = INT32_MIN, bt = INT32_MAX;
    for (WFQuadNode* q = w->quads; q != nullptr; q = q->next)
      for (const FixedPoint& p : {q->quad.tl, q->quad.tr, q->quad.bl, q->quad.br}) {
        l = std::min(l, p.h), rr = std::max(rr, p.h), t = std::max(t, p.v), bt = std::min(bt, p.v);
      }
    w->left = l, w->right = rr, w->top = t, w->bottom = bt;
  } else if (w->quads != nullptr) {
    // The first rectangle ends at the hyphen: the end of the run before the second part.
    w->attributes |= WXE_HAS_SOFT_HYPHEN | WXE_LAST_WORD_ON_LINE;
  }
  if (lastRun->flags & (kRunDown | kRunUp)) w->attributes |= WXE_VERTICAL;
  if (b.flags & kBuildBrokeAfterChar) {
    w->attributes |= WXE_BROKEN_AFTER_CHAR;
    b.flags &= ~kBuildBrokeAfterChar;
  }
  // A word outside the crop box is dropped without using an index.
  if (!WbTouchesCrop(wf, w)) {
    out.resize(base);
    WFFreeWord(w);
    return false;
  }
  w->attributes |= extra;
  // The content index is the order in which words are listed.
  w->contentIndex = static_cast<uint16_t>(wf->wordCount++);
  b.wordsOfLine++;
  wf->words->push_back(w);
  gWbLastMade = w;
  return true;
}

// After a word is made, frees the runs it used and sets head, cursor and wordStart to where the
// next word starts, as told by the flags the break test set.
void WbMovePast(PDWordFinderRec* wf) {
  WFBuilder& b = wf->builder;
  if (b.endRun != nullptr) WbFreeBefore(wf, b.endRun);
  if (b.cursor != nullptr && b.cursor != b.head) {
    // The word ended in a run before the cursor's.
    WbFreeBefore(wf, b.cursor);
  }
  WFRun* r = b.head;
  if (r == nullptr) return;
  if (b.cursor == nullptr) b.cursor = r;
  auto next = [&] {
    WbFreeRunOf(wf, r);
    b.cursor = b.head;
    b.cursorIndex = b.wordStart = 0;
  };
  // The cursor passed the head's end, so the next run becomes head and cursor.
  if (b.cursorIndex >= r->count) {
    next();
    b.flags &= ~(kBuildBeforeSpace | kBuildGoOn);
    if (b.flags & kBuildCursorPast) b.flags &= ~(kBuildAfterCursorChar | kBuildCursorPast);
    b.flags &= ~(kBuildAtRunEnd | kBuildAfterCursorChar);
    return;
  }
  // After a space break the blanks are skipped and counted; if they fill the run, it is dropped.
  if (b.flags & kBuildBeforeSpace) {
    int32_t i = b.cursorIndex;
    while (i < r->count && WbIsBlank(r, i)) {
      int32_t n = WbCharLength(r, i);
      b.charOffset += n;
      i += n;
    }
    if (i >= r->count) next();
    else b.cursorIndex = b.wordStart = i;
    b.flags &= ~(kBuildBeforeSpace | kBuildGoOn | kBuildAfterCursorChar | kBuildCursorPast);
  } else if (b.flags & kBuildAtRunEnd) {
    next();
    b.flags &= ~kBuildAtRunEnd;
  } else if (b.flags & kBuildAfterCursorChar) {
    // The word ended on the character at the cursor; step past it unless cursorIndex was already
    // moved.
    if (!(b.flags & kBuildCursorPast)) b.cursorIndex += WbCharLength(r, b.cursorIndex);
    if (b.cursorIndex >= r->count) next();
    else b.wordStart = b.cursorIndex;
    b.flags &= ~(kBuildGoOn | kBuildAfterCursorChar | kBuildCursorPast);
  }
}

void WbRecordLine(PDWordFinderRec* wf) {
  // Lines with no words listed add no count.
  if (wf->builder.wordsOfLine > 0) {
    wf->lineCounts->push_back(static_cast<int16_t>(wf->builder.wordsOfLine));
    wf->builder.wordsOfLine = 0;
  }
}

void WbDropHead(PDWordFinderRec* wf) {
  WFBuilder& b = wf->builder;
  // Counts the glyph of a one-glyph head; for an all-blank head WbBreakBefore counted the blanks
  // and took one off, so the sum still matches.
  b.charOffset += 1;
  WbFreeRunOf(wf, b.head);
  b.cursor = b.head;
  b.cursorIndex = b.wordStart = 0;
  b.flags &= ~kBuildDropHead;
  WbRecordLine(wf);
}

bool WbWork(PDWordFinderRec* wf) {
  WFBuilder& b = wf->builder;
  // The flush loop runs while runs are pending, no run end lacked a next run, and the cursor is
  // not at the head's end.
  if (b.head == nullptr || b.cursor == nullptr || (b.flags & kBuildNoNextRun)) return false;
  return !(b.cursor == b.head && b.cursorIndex >= b.head->count);
}

// Makes the line's rest into its last word and frees the pending runs. A line-end hyphen before a
// lower latest run instead links that run after the tail, so the word goes on there, and leaves
// the runs pending.
void WbEndLine(PDWordFinderRec* wf) {
  WFBuilder& b = wf->builder;
  WFRun* t = b.tail;
  if (t != nullptr && b.head != nullptr) {
    WFGlyph& g = t->glyphs[t->count - 1];
    bool hyphen = !t->composite && (WFCharType(wf, WFOutputCode(wf, t, g.code)) & kTypeHyphen);
    if (hyphen && b.latest != nullptr && b.latest != t) {
      g.flags |= kGlyphLineEndHyphen;
      bool doubled = false;
      // A hyphen after another hyphen, in its run or ending the previous one, is not joined to the
      // next line.
      if (t->count >= 2) doubled = WFCharType(wf, WFOutputCode(wf, t, t->glyphs[t->count - 2].code)) & kTypeHyphen;
      else if (t->previous != nullptr)
        doubled = WFCharType(wf, WFOutputCode(wf, t->previous, t->previous->glyphs[t->previous->count - 1].code)) &
                  kTypeHyphen;
      if (!(wf->state & kWFRoff) && b.latest->bottom < t->bottom && !doubled) {
        WFRun* l = b.latest;
        t->next = l;
        l->previous = t;
        b.tail = l;
        // SkipAppend makes the next WFOnRun call return without appending; endRun is cleared
        // because the run links changed.
        b.flags |= kBuildSkipAppend;
        b.endRun = nullptr;
        return;
      }
    }
    // The last glyph ends a word so the rest of the line becomes one word.
    g.flags |= kGlyphWordEnd;
    if (b.cursor == nullptr) b.cursor = b.head;
    if (!WbMakeWord(wf, WXE_LAST_WORD_ON_LINE) && gWbLastMade != nullptr) gWbLastMade->attributes |= WXE_LAST_WORD_ON_LINE;
  } else if (gWbLastMade != nullptr) {
    gWbLastMade->attributes |= WXE_LAST_WORD_ON_LINE;
  }
  WFFreePending(wf);
}

bool WbSameLine(PDWordFinderRec* wf, WFRun* t, WFRun* n) {
  // Also marks one-space or one-return runs as lone spaces, which WFOnRun drops between lines.
  bool lone = n->count == 1 && (WbIsCR(n, 0) || (!n->composite && WbSpaceCode(n, n->glyphs[0].code)));
  if (n->composite && n->count <= 2 && n->charLengths[0] == n->count && WbCompositeClass(n, 0) == 1) lone = true;
  if (lone) n->flags |= kRunLoneSpace;
  if (!WbSkewed(t) && !WbSkewed(n)) {
    if (n->bottom == t->bottom) return true;
    Fixed h = WbHeight(n);
    // n lies over t's band, reaching more than a quarter of its own height above t's bottom.
    if (n->bottom < t->top && int64_t(t->bottom) < int64_t(n->top) - h / 4) return true;
    // A one-glyph run just above the line, within three heights, counts as stacked; two or more
    // turn kWFRoff on, and the count stops at 255.
    if (n->bottom > t->top && int64_t(n->bottom) < int64_t(t->bottom) + 3 * int64_t(h) && (n->count == 1 || t->count == 1)) {
      if (wf->stackedGlyphs < 255) wf->stackedGlyphs++;
      if (wf->stackedGlyphs >= 2) wf->state |= kWFRoff;
    }
    return false;
  }
  if (n->ul.v == t->ul.v) return true;
  // Skewed runs share a line only when n's upper-left lies strictly above t's lower-left and t's
  // upper-left strictly above n's lower-left.
  return n->ul.v < t->ll.v ? false : (n->ul.v > t->ll.v && t->ul.v > n->ll.v) || (n->ul.v < t->ll.v && t->ul.v < n->ll.v);
}

}  // namespace

// A null word is ignored; the shared text stays, only the word's style and quad lists and the word
// itself are freed.
void WFFreeWord(PDWordRec* w) {
  if (w == nullptr) return;
  while (w->styles != nullptr) {
    PDStyleRec* s = w->styles;
    w->styles = s->next;
    QKfree(s);
  }
  while (w->quads != nullptr) {
    WFQuadNode* q = w->quads;
    w->quads = q->next;
    QKfree(q);
  }
  delete w;
}

void WFFreePending(PDWordFinderRec* wf) {
  WFBuilder& b = wf->builder;
  while (b.head != nullptr) WbFreeRunOf(wf, b.head);
  // Of the build flags only SkipAppend is kept, so a pending skip still holds.
  b.head = b.tail = b.cursor = b.endRun = nullptr;
  b.wordStart = b.cursorIndex = 0;
  b.flags &= kBuildSkipAppend;
}

// Takes one run from the page. A run of one return counts one character and is freed. A run on
// another line flushes the pending line first, unless it is a lone space, which is counted and
// freed.
void WFOnRun(PDWordFinderRec* wf, WFRun* run) {
  WFBuilder& b = wf->builder;
  if (run->count == 1 && WbIsCR(run, 0)) {
    b.charOffset += 1;
    b.latest = nullptr;
    WFFreeRun(run);
    return;
  }
  if (b.flags & kBuildSkipAppend) {
    b.flags &= ~kBuildSkipAppend;
    return;
  }
  if (b.tail != nullptr && !WbSameLine(wf, b.tail, run)) {
    if (run->flags & kRunLoneSpace) {
      b.charOffset += run->count;
      b.latest = nullptr;
      WFFreeRun(run);
      return;
    }
    WFFlushRuns(wf);
    // WbEndLine kept the line open for a hyphen, so this run is not appended.
    if (b.flags & kBuildSkipAppend) {
      b.flags &= ~kBuildSkipAppend;
      return;
    }
  }
  // Appended at the tail; a new head starts its word at glyph 0.
  run->previous = b.tail;
  if (b.tail != nullptr) b.tail->next = run;
  b.tail = run;
  if (b.head == nullptr) {
    b.head = run;
    b.wordStart = b.cursorIndex = 0;
  }
}

// Breaks the pending line into words: WbTest0 looks inside the cursor run, WbTest1 at its end, a
// found word is made and moved past, and a blank head is dropped. The guard caps the loop at a
// million steps.
void WFFlushRuns(PDWordFinderRec* wf) {
  WFBuilder& b = wf->builder;
  if (b.head == nullptr) return;
  gWbLastMade = nullptr;
  b.cursor = b.head;
  b.cursorIndex = b.wordStart;
  b.flags &= kBuildSkipAppend;
  b.wordsOfLine = 0;
  // Lets a word ending on this run's last visible glyph be marked last on the line.
  b.tail->flags |= kRunLastAtFlush;
  int guard = 0;
  while (WbWork(wf)) {
    if (++guard > 1000000) break;
    int got = WbTest0(wf);
    if (got == kWbNone && (b.flags & kBuildDropHead)) {
      WbDropHead(wf);
      continue;
    }
    if (got == kWbNone) got = WbTest1(wf);
    if (got == kWbFound) {
      // Moved past even when the word was dropped, so the loop always advances.
      WbMakeWord(wf, 0);
      WbMovePast(wf);
    }
  }
  WbEndLine(wf);
  WbRecordLine(wf);
}

void WFPageEnd(PDWordFinderRec* wf) {
  WFBuilder& b = wf->builder;
  WFFlushRuns(wf);
  // Runs left pending after a hyphen join become the page's last word.
  if (b.head != nullptr && b.cursor != nullptr) {
    WFRun* t = b.tail;
    t->glyphs[t->count - 1].flags |= kGlyphWordEnd;
    b.flags &= ~kBuildNoNextRun;
    WbMakeWord(wf, WXE_LAST_WORD_ON_LINE);
  }
  WFFreePending(wf);
  b.latest = nullptr;
  // All build flags clear, SkipAppend too, before the next page.
  b.flags = 0;
}

namespace {

bool WbVertical(const PDWordRec* w) { return (w->attributes & WXE_VERTICAL) != 0; }
// Adds in 64 bits so large coordinates do not overflow.
Fixed WbMid(Fixed a, Fixed b) { return static_cast<Fixed>((int64_t(a) + b) / 2); }

// The library's sorts compare by rules that need not be transitive; an insertion sort keeps
// them safe for any comparison.
template <class Before>
void WbSort(std::vector<PDWordRec*>& v, Before before) {
  // Stable, so equal words keep their listing order; the time grows with the square of the count.
  for (size_t i = 1; i < v.size(); i++) {
    PDWordRec* x = v[i];
    size_t j = i;
    while (j > 0 && before(x, v[j - 1])) {
      v[j] = v[j - 1];
      j--;
    }
    v[j] = x;
  }
}

}  // namespace

// Copies the words, sorts them top of page first (vertical words right to left), groups neighbours
// whose extents overlap by more than a third of the later word's size into lines, sorts each line
// left to right (vertical: top down), then stores each word's place in xyIndex.
void WFOrderWords(PDWordFinderRec* wf) {
  std::vector<PDWordRec*>& xy = *wf->xy;
  xy = *wf->words;
  std::stable_sort(xy.begin(), xy.end(), [](const PDWordRec* a, const PDWordRec* b) {
    if (!WbVertical(a) && !WbVertical(b)) return a->bottom > b->bottom;
    return a->left > b->left;
  });
  size_t start = 0;
  while (start < xy.size()) {
    PDWordRec* p = xy[start];
    size_t end = start + 1;
    while (end < xy.size()) {
      PDWordRec* q = xy[end];
      bool same;
      if (WbVertical(p) || WbVertical(q)) {
        int64_t t = (int64_t(q->right) - q->left) / 3;
        same = p->left == q->left || (q->left <= p->right - t && p->left <= q->right - t);
      } else {
        int64_t t = (int64_t(q->top) - q->bottom) / 3;
        // Example: p from 100 to 112, q from 104 to 116: t is 4, and 104 <= 108 and 100 <= 112, so
        // one line.
        same = p->bottom == q->bottom || (q->bottom <= p->top - t && p->bottom <= q->top - t);
      }
      if (!same) break;
      end++;
    }
    std::stable_sort(xy.begin() + static_cast<ptrdiff_t>(start), xy.begin() + static_cast<ptrdiff_t>(end),
                     [](const PDWordRec* a, const PDWordRec* b) {
                       if (WbVertical(a) || WbVertical(b)) return a->top > b->top;
                       return a->left < b->left;
                     });
    start = end;
  }
  for (size_t i = 0; i < xy.size(); i++) xy[i]->xyIndex = static_cast<uint16_t>(i);
}

// kind 0 gives reading order, built again when the word count changed; 1 a copy in content order;
// 2 rows; any other kind columns, held in sorted[kind - 2].
std::vector<PDWordRec*>* WFWordArray(PDWordFinderRec* wf, int kind) {
  if (kind == 0) {
    if (wf->xy->size() != wf->words->size()) WFOrderWords(wf);
    return wf->xy;
  }
  if (kind == 1) {
    *wf->content = *wf->words;
    return wf->content;
  }
  std::vector<PDWordRec*>& v = *wf->sorted[kind - 2];
  v = *wf->words;
  if (kind == 2) {
    // Rows: a word comes before another whose top is below its middle.
    WbSort(v, [](const PDWordRec* a, const PDWordRec* b) {
      // Example: a from 88 to 100 has middle 94; b with top 90 is below it, so a comes first.
      if (b->top < WbMid(a->top, a->bottom)) return true;
      if (a->top < WbMid(b->top, b->bottom)) return false;
      return a->left < b->left;
    });
  } else {
    WbSort(v, [](const PDWordRec* a, const PDWordRec* b) {
      // A word comes before one lying wholly left of its middle, so columns run right to left,
      // higher tops first within one.
      if (b->right < WbMid(a->left, a->right)) return true;
      if (a->right < WbMid(b->left, b->right)) return false;
      return a->top > b->top;
    });
  }
  return &v;
}
