/*
 * Keeps two run arrays, character styles with link bundles and paragraph styles with bundles,
 * whose totals match the text length including the terminator. Every edit goes through Replace or
 * ReplaceFromText, which change the characters and then resize, copy or re-extend the runs so each
 * paragraph keeps one paragraph style. A pending caret style at one offset decides what style the
 * next inserted characters take; edits set it, replace it or clear it, and it is used only while
 * its offset matches. Style changes copy the affected runs, transform each one through a callback,
 * and put them back as a whole.
 */
#include "editor/model/text/styled_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/text/para_style.h"

TStyledText::TStyledText(long capacity, TCharStyle* style) : TGapText(capacity) { Init(style); }

TStyledText::TStyledText(const char* s, long n, TCharStyle* style) : TGapText(s, n) { Init(style); }

TStyledText::TStyledText(const unsigned short* s, long n, TCharStyle* style) : TGapText(s, n) { Init(style); }

void TStyledText::Init(TCharStyle* style) {
    // Both arrays start as one run over every character, terminator included, so their totals
    // equal the length.
    fCharStyles = new TLinkRunArray(16);
    fParaStyles = new TRunArray(4);
    fCharStyles->SetRun(0, 0, GetLength(), style ? style : GetDefaultCharStyle(), nullptr);
    fParaStyles->SetRun(0, 0, GetLength(), GetDefaultParaStyle(), nullptr);
}

TStyledText::~TStyledText() {
    delete fCharStyles;
    delete fParaStyles;
}

// The new text starts in the style of this text's last position, its terminator.
TText* TStyledText::NewText(long capacity) const { return new TStyledText(capacity, GetCharStyle(GetLength() - 1)); }

TCharStyle* TStyledText::GetCharStyle(long offset) const {
    offset = std::clamp(offset, 0L, GetLength() - 1);
    return static_cast<TCharStyle*>(fCharStyles->GetRun(offset, nullptr, nullptr, nullptr, nullptr));
}

TParaStyle* TStyledText::GetParaStyle(long offset) const {
    offset = std::clamp(offset, 0L, GetLength() - 1);
    return static_cast<TParaStyle*>(fParaStyles->GetRun(offset, nullptr, nullptr, nullptr, nullptr));
}

// The offset is clamped into the text; the answer is the end of the run holding it.
long TStyledText::PairAt(const TRunArray* runs, long offset, TStyleRefPair& out) const {
    offset = std::clamp(offset, 0L, GetLength() - 1);
    MRefCounted* bundle = nullptr;
    long end = 0;
    out.fStyle = runs->GetRunAt(offset, &bundle, nullptr, &end, nullptr, nullptr);
    out.fBundle = bundle;
    return end;
}

long TStyledText::GetCharStyleAt(long offset, TStyleRefPair& out) const { return PairAt(fCharStyles, offset, out); }

long TStyledText::GetParaStyleAt(long offset, TStyleRefPair& out) const { return PairAt(fParaStyles, offset, out); }

// Walks whole runs while the paragraph kind stays equal and answers where it changes, capped at
// the length; kind is set from the run at offset.
long TStyledText::GetParaKindRun(long offset, int& kind) const {
    long length = GetLength();
    kind = GetParaStyle(offset)->GetKind();
    long end = std::clamp(offset, 0L, length - 1);
    while (end < length && GetParaStyle(end)->GetKind() == kind)
        end += fParaStyles->RemainingAt(end);
    return std::min(end, length);
}

void TStyledText::SetText(const char* s, long n) {
    TText::SetText(s, n);
    // Both arrays are emptied and refilled with one base run so their totals match the new length;
    // any pending caret style is dropped.
    fCharStyles->DeleteRange(0, fCharStyles->GetTotal());
    fParaStyles->DeleteRange(0, fParaStyles->GetTotal());
    fCharStyles->SetRun(0, 0, GetLength(), fBaseChar.fStyle.Get(), fBaseChar.fBundle.Get());
    fParaStyles->SetRun(0, 0, GetLength(), fBaseParaStyle.fStyle.Get(), fBaseParaStyle.fBundle.Get());
    ClearStyleToUse();
}

// Swaps in runs without checking their total; the caller must keep it equal to the length and owns
// the returned array.
TLinkRunArray* TStyledText::SetCharRuns(TLinkRunArray* runs) {
    TLinkRunArray* old = fCharStyles;
    fCharStyles = runs;
    return old;
}

TRunArray* TStyledText::SetParaRuns(TRunArray* runs) {
    TRunArray* old = fParaStyles;
    fParaStyles = runs;
    return old;
}

void TStyledText::SetStyleToUse(long offset, TCharStyle* style, TAttributeBundle* bundle) {
    fStyleToUse.fStyle = style;
    fStyleToUse.fBundle = bundle;
    fStyleToUseValid = 1;
    fStyleToUseOffset = offset;
}

void TStyledText::ClearStyleToUse() {
    fStyleToUseValid = 0;
    fStyleToUse = TStyleRefPair();
}

int TStyledText::GetStyleToUse(TStyleRefPair& out, long& offset) const {
    if (!fStyleToUseValid)
        return 0;
    out = fStyleToUse;
    offset = fStyleToUseOffset;
    return 1;
}

// With text "ab\ncd" plus terminator, ParagraphStart(4) is 3 and ParagraphEnd(0) is 3, one past
// the separator.
long TStyledText::ParagraphStart(long offset) const {
    while (offset > 0 && !IsParaSeparator(GetChar(offset - 1)))
        --offset;
    return offset;
}

long TStyledText::ParagraphEnd(long offset) const {
    long length = GetLength();
    while (offset < length && !IsParaSeparator(GetChar(offset)))
        ++offset;
    // Capped at the length when no separator follows.
    return std::min(offset + 1, length);
}

void TStyledText::ExtendParagraphStyle(long from, long start) {
    long end = ParagraphEnd(start);
    // Nothing changes for an empty span or one beyond the paragraph runs' total.
    if (end <= start || end > fParaStyles->GetTotal())
        return;
    MRefCounted* bundle = nullptr;
    MRefCounted* style = fParaStyles->GetRunAt(from, &bundle, nullptr, nullptr, nullptr, nullptr);
    fParaStyles->SetRun(start, end, end - start, style, bundle);
}

void TStyledText::Replace(long start, long end, const unsigned short* src, long count) {
    // SettleReplace may refuse the edit, and then neither characters nor runs change.
    if (!SettleReplace(start, end, src, count))
        return;
    TGapText::Replace(start, end, src, count);
    // A single separator inserted alone is flagged so the new paragraph keeps typing in the same
    // style.
    UpdateRuns(start, end, count, count == 1 && src && IsParaSeparator(src[0]));
}

void TStyledText::UpdateRuns(long start, long end, long count, bool sep) {
    // A pure insertion only grows the paragraph runs at start; the character runs grow below.
    if (start == end) {
        fParaStyles->ResizeAt(start, count, 0);
    } else {
        MRefCounted* bundle = nullptr;
        long runStart = 0;
        MRefCounted* style = fCharStyles->GetRunAt(start, &bundle, &runStart, nullptr, nullptr, nullptr);
        // Text replaced at the start of a character run, or in an empty paragraph, leaves its
        // style pending so the replacement inherits it; otherwise the pending style is cleared.
        bool emptyParagraph = start > 0 && IsParaSeparator(GetChar(start - 1)) && IsParaSeparator(GetChar(start));
        if (runStart == start || emptyParagraph)
            SetStyleToUse(start, static_cast<TCharStyle*>(style), static_cast<TAttributeBundle*>(bundle));
        else
            ClearStyleToUse();
        long paragraph = ParagraphStart(start);
        fParaStyles->DeleteRange(start, end);
        fParaStyles->ResizeAt(start, count, 0);
        // When start is inside a paragraph, the merged paragraph is given one style, the one at
        // its start.
        if (paragraph < start)
            ExtendParagraphStyle(paragraph, start);
        fCharStyles->DeleteRange(start, end);
    }
    if (count > 0) {
        // A pending style at exactly start makes a new run for the inserted characters; otherwise
        // an existing run grows, with the last argument set by whether start opens a paragraph.
        if (fStyleToUseValid && fStyleToUseOffset == start) {
            fCharStyles->SetRun(start, start, count, fStyleToUse.fStyle.Get(), fStyleToUse.fBundle.Get());
        } else {
            fCharStyles->ResizeAt(start, count, IsParaStart(start) ? 0 : 1);
        }
        ClearStyleToUse();
    }
    if (sep) {
        MRefCounted* bundle = nullptr;
        MRefCounted* style = fCharStyles->GetRunAt(start, &bundle, nullptr, nullptr, nullptr, nullptr);
        // The separator's own style becomes pending just after the inserted characters, for the
        // next typed character.
        SetStyleToUse(start + count, static_cast<TCharStyle*>(style), static_cast<TAttributeBundle*>(bundle));
    }
}

int TStyledText::DeleteRange(long start, long end) {
    long runStart = -1;
    MRefCounted* bundle = nullptr;
    // The style of a run beginning at start is kept pending, so typing after the deletion
    // continues in the deleted text's style.
    MRefCounted* style = fCharStyles->GetRunAt(start, &bundle, &runStart, nullptr, nullptr, nullptr);
    if (runStart == start)
        SetStyleToUse(start, static_cast<TCharStyle*>(style), static_cast<TAttributeBundle*>(bundle));
    else
        ClearStyleToUse();
    // The class's own Replace: an embedding text moves and drops its marks there.
    Replace(start, end, nullptr, 0);
    // The answer is the offset where the deletion began.
    return static_cast<int>(start);
}

void TStyledText::ReplaceFromText(long start, long end, const TText* src, long from, long to) {
    long length = GetLength();
    long srcLength = src->GetLength();
    from = std::max(from, 0L);
    to = std::min(to, srcLength);
    // Out-of-range or inverted targets are ignored.
    if (end > length || start < 0 || end < start)
        return;
    bool styled = src->IsClass(6);
    // A target reaching the terminator keeps this text's terminator unless the copy ends at a
    // styled source's terminator, which is then taken as well.
    if (end == length) {
        if (to < srcLength - 1 || !styled)
            --end;
        else
            to = srcLength;
    }
    if (start == end && from >= to)
        return;
    TGapText::ReplaceFromText(start, end, src, from, to);
    // Counts only the source's content characters: the source terminator is never counted.
    long inserted = std::min(to, srcLength - 1) - from;
    // Unstyled sources are handled like typing; styled sources copy their runs.
    if (!styled) {
        UpdateRuns(start, end, inserted, inserted == 1 && IsParaSeparator(src->GetChar(from)));
        return;
    }
    const TStyledText* styledSrc = static_cast<const TStyledText*>(src);
    fCharStyles->ReplaceFromRuns(start, end, styledSrc->fCharStyles, from, to);
    fParaStyles->ReplaceFromRuns(start, end, styledSrc->fParaStyles, from, to);
    ClearStyleToUse();
    // last is the final inserted offset, capped at the terminator; the paragraphs at both edges
    // are then made uniform.
    long last = std::min(start + (to - from), GetLength() - 1);
    long first = ParagraphStart(start);
    if (ParagraphStart(last) == first) {
        // Within one paragraph the whole paragraph takes its start's style; otherwise the first
        // paragraph is extended from start and the last from last, each with the style at its
        // paragraph start.
        ExtendParagraphStyle(first, first);
    } else {
        ExtendParagraphStyle(first, start);
        ExtendParagraphStyle(ParagraphStart(last), last);
    }
}

void TStyledText::GetCaretStyle(long start, TStyleRefPair& out) const {
    // At a paragraph start the caret takes the style at start, otherwise the style of the
    // character before.
    long at = start > 0 && !IsParaSeparator(GetChar(start - 1)) ? start - 1 : start;
    GetCharStyleAt(at, out);
}

void TStyledText::ApplyCharStyleChange(int32_t kind, long start, long end, const TFontSpec& spec,
                                       const TAttributeChange* change) {
    // The terminator is never restyled; an empty range changes the pending caret style instead.
    end = std::min(end, GetLength() - 1);
    if (start >= end) {
        TStyleRefPair pair;
        // The pending style is used only if it belongs to this offset, else the caret style is the
        // base of the change.
        if (fStyleToUseValid && fStyleToUseOffset == start)
            pair = fStyleToUse;
        else
            GetCaretStyle(start, pair);
        if (change)
            ApplyBundleChange(pair.fBundle, *change);
        ApplyCharChange(pair, kind, spec);
        SetStyleToUse(start, static_cast<TCharStyle*>(pair.GetStyleObject()), pair.GetBundle());
        return;
    }
    // Each run of the range gets the bundle change first and then the character change.
    ChangeCharRuns(start, end, [&](TStyleRefPair& pair, long, long) {
        if (change)
            ApplyBundleChange(pair.fBundle, *change);
        ApplyCharChange(pair, kind, spec);
    });
}

void TStyledText::ApplyParaStyleChange(int32_t mask, long start, long end, const TParaStyleValues& values,
                                       const TAttributeChange*) {
    long length = GetLength();
    start = std::clamp(start, 0L, length - 1);
    end = std::clamp(end, start, length);
    long s = ParagraphStart(start);
    // The range grows to whole paragraphs: an empty range takes start's paragraph, and an end
    // right after a separator stays put; for "ab\ncd", 1 .. 3 changes only the first paragraph, 1
    // .. 4 both.
    long e = start == end ? ParagraphEnd(start) : end > 0 && IsParaSeparator(GetChar(end - 1)) ? end : ParagraphEnd(end);
    e = std::min(e, length);
    ChangeParaRuns(s, e,
                   [&](TStyleRefPair& pair, long, long) { ApplyParaChange(pair, mask, values, nullptr); });
}

void TStyledText::ChangeRuns(TRunArray* runs, long start, long end,
                             const std::function<void(TStyleRefPair&, long, long)>& change) {
    // Offsets passed to change are absolute: the copy's run offsets plus start.
    TRunArray* range = runs->CopyRange(start, end);
    TRunArray* changed = runs->NewEmpty();
    TRunArrayIter walk(range);
    MRefCounted *value, *bundle;
    long runStart, runLength;
    while (walk.Next(&value, &bundle, &runStart, nullptr, &runLength)) {
        TStyleRefPair pair(value, bundle);
        change(pair, start + runStart, start + runStart + runLength);
        // Appending merges a run with an equal one before it.
        changed->SetRun(changed->GetTotal(), changed->GetTotal(), runLength, pair.fStyle.Get(),
                        pair.fBundle.Get());
    }
    delete range;
    // The rebuilt runs replace start .. end, so the total stays the same.
    runs->ReplaceWithRuns(changed, start, end);
    delete changed;
}

int TStyledText::GetAlignment(long start, long end, int& alignment) const {
    // An empty range answers 1 and leaves alignment untouched.
    if (start >= end)
        return 1;
    int first = GetParaStyle(start)->GetValues().fAlignment;
    // The step is at least 1 so the loop always advances; any differing paragraph gives 0.
    for (long at = start; at < end; at += std::max(fParaStyles->RemainingAt(at), 1L))
        if (GetParaStyle(at)->GetValues().fAlignment != first)
            return 0;
    alignment = first;
    return 1;
}

int TStyledText::HasStyleBits(long start, long end, int32_t bits) const {
    // For an empty range only a pending style at start can have the bits.
    if (start >= end) {
        TCharStyle* style = static_cast<TCharStyle*>(fStyleToUse.GetStyleObject());
        return fStyleToUseValid && fStyleToUseOffset == start && style && (style->GetBits() & bits);
    }
    for (long at = start; at < end; at += std::max(fCharStyles->RemainingAt(at), 1L))
        if (GetCharStyle(at)->GetBits() & bits)
            return 1;
    return 0;
}

int TStyledText::HasSameCharStyles(long offset, const TStyledText& other) const {
    // Compares other's content, terminator excluded, against this text from offset; offsets past
    // this text are clamped to its last position.
    for (long i = 0; i < other.GetLength() - 1; ++i) {
        TStyleRefPair a, b;
        GetCharStyleAt(offset + i, a);
        other.GetCharStyleAt(i, b);
        if (!a.IsEqual(b))
            return 0;
    }
    return 1;
}

namespace {

bool IsFixedEntry(TColorEntry* colour) {
    int index = 0;
    return TColorTable::GetFixedIndex(colour, index);
}

}  // namespace

void TStyledText::GetCharStyleInfo(long start, long end, TCharStyleInfo& info) const {
    // For an empty range a pending caret style always reports its colour, while a caret style
    // reports it only when it is not a fixed table entry.
    if (start >= end) {
        TStyleRefPair pair;
        if (fStyleToUseValid && fStyleToUseOffset == start) {
            pair = fStyleToUse;
            TCharStyle* style = static_cast<TCharStyle*>(pair.GetStyleObject());
            info.colour = style->GetColor();
        } else {
            GetCaretStyle(start, pair);
            TCharStyle* style = static_cast<TCharStyle*>(pair.GetStyleObject());
            if (!IsFixedEntry(style->GetColor()))
                info.colour = style->GetColor();
        }
        int32_t bits = static_cast<TCharStyle*>(pair.GetStyleObject())->GetBits();
        info.bitsEverywhere = bits;
        // The single style's bits are both all present and absent everywhere else.
        info.bitsNowhere = ~bits;
        info.faceName = GetFaceName(pair);
        return;
    }
    // Bits start at -1 in info, so ANDing over runs leaves the bits shared by every run.
    bool first = true, colourSeen = false;
    for (long at = start; at < end; at += std::max(fCharStyles->RemainingAt(at), 1L)) {
        TStyleRefPair pair;
        GetCharStyleAt(at, pair);
        TCharStyle* style = static_cast<TCharStyle*>(pair.GetStyleObject());
        info.bitsEverywhere &= style->GetBits();
        info.bitsNowhere &= ~style->GetBits();
        TColorEntry* colour = style->GetColor();
        // Fixed colours are skipped except the table's default entry; a second differing colour
        // sets mixedColours.
        if (!IsFixedEntry(colour) || colour == TColorTable::GetEntry()) {
            if (!colourSeen) {
                info.colour = colour;
                colourSeen = true;
            } else if (colour != info.colour)
                info.mixedColours = 1;
        }
        unsigned short* face = GetFaceName(pair);
        // The first face name is kept in info for the caller to delete; later ones are compared
        // and freed.
        if (first)
            info.faceName = face;
        else {
            if ((face == nullptr) != (info.faceName == nullptr) ||
                (face && SStringUtils::Strcmp(face, info.faceName, 0) != 0))
                info.mixedFaces = 1;
            delete[] face;
        }
        first = false;
    }
}

int TStyledText::IsPlainRange(long start, long end) const {
    TCharStyleInfo info;
    GetCharStyleInfo(start, end, info);
    // Plain means no bits, one unmixed size and face, no face name, and at most the default
    // colour.
    bool plain = info.bitsEverywhere == 0 && info.bitsNowhere == -1 && !info.mixedColours && info.relativeSize == 0 &&
                 !info.mixedSizes && info.faceName == nullptr && !info.mixedFaces &&
                 (info.colour == nullptr || info.colour == TColorTable::GetEntry());
    delete[] info.faceName;
    return plain;
}

void TStyledText::CheckInvariant() const {
    long length = GetLength();
    if (fParaStyles->GetTotal() != length)
        printf("!!!TStyledText Invariant: fParaStyles: size differs! %ld %ld\n", fParaStyles->GetTotal(), length);
    if (fCharStyles->GetTotal() != length)
        printf("!!!TStyledText Invariant: fCharStyles: size differs! %ld %ld\n", fCharStyles->GetTotal(), length);
    long end = 0;
    for (long i = 0; i < fParaStyles->GetRunCount(); ++i) {
        end += fParaStyles->LengthAt(i);
        // Every paragraph run but the last must end right after a line break.
        if (end < length && !IsLineBreakChar(GetChar(end - 1)))
            printf("!!!TStyledText Invariant: no paragraph at %ld\n", end - 1);
    }
    fCharStyles->CheckInvariant();
    fParaStyles->CheckInvariant();
}

void TStyledText::Dump(TOutputStream& out) const {
    TText::Dump(out);
    auto dumpRuns = [&](const char* title, const char* tag, TRunArray* runs, bool para) {
        out.PutString(title);
        long at = 0;
        for (long i = 0; i < runs->GetRunCount(); ++i) {
            long end = at + runs->LengthAt(i);
            out.Printf("  %s[%4ld,%4ld]", tag, at, end);
            // A "!" marks a paragraph run that does not end at a line break.
            if (para)
                out.PutString(IsLineBreakChar(GetChar(end - 1)) ? " " : "!");
            out.Printf(" %p", static_cast<void*>(runs->ValueAt(i)));
            if (para)
                static_cast<TParaStyle*>(runs->ValueAt(i))->Dump(out);
            else
                static_cast<TCharStyle*>(runs->ValueAt(i))->Dump(out);
            if (TAttributeBundle* bundle = static_cast<TAttributeBundle*>(runs->BundleAt(i))) {
                out.PutString("  atts:");
                bundle->Dump(&out);
                out.PutString("\n");
            }
            at = end;
        }
    };
    dumpRuns("ParaStyles:\n", "ps", fParaStyles, true);
    dumpRuns("CharStyles:\n", "cs", fCharStyles, false);
    // A pending caret style is printed only while it is valid.
    if (fStyleToUseValid) {
        out.Printf("  StyleToUse @%ld = ", fStyleToUseOffset);
        static_cast<TCharStyle*>(fStyleToUse.GetStyleObject())->Dump(out);
    } else
        out.PutString("  StyleToUse=(FALSE)");
    out.PutString("\n");
}
