/*
 * Fills an emptied structure text from the front: characters go in at fPosition, before the
 * terminator, under the format held in fCharValues and fLink for characters and in fParaValues and
 * fParaBundle for paragraphs. fPendingChars and fPendingPara count characters not yet in a run,
 * and each count becomes one run when the character format changes, when a line feed ends a
 * paragraph, or at Finish. Finish comes last and adds the terminator's runs, and after it flushes
 * do nothing. The builder owns its text until DetachText, and its destructor deletes a text it
 * still holds.
 */
#include "editor/model/text/text_builder.h"

#include <cstring>

#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/structure_text.h"

namespace {

bool IsWhite(unsigned short c) { return c == 32 || (c >= 8 && c <= 13); }

}  // namespace

TTextBuilder::TTextBuilder(TStructureText* text, const TStyleRefPair& chars, const TStyleRefPair& para)
    : fBase(chars) {
    Reset(text, chars, para);
}

TTextBuilder::~TTextBuilder() {
    if (fText && !fFinished)
        Finish();
    delete fText;
}

void TTextBuilder::Reset(TStructureText* text, const TStyleRefPair& chars, const TStyleRefPair& para) {
    // Taking the same text again keeps it; any other text still held is deleted.
    if (fText != text)
        delete fText;
    fText = text;
    if (fText) {
        fText->DeleteAll();
        // Style values change only for pairs that carry a style object; otherwise the earlier
        // values stay.
        if (TCharStyle* style = static_cast<TCharStyle*>(chars.GetStyleObject()))
            fCharValues = style->GetValues();
        if (TParaStyle* style = static_cast<TParaStyle*>(para.GetStyleObject()))
            fParaValues = style->GetValues();
        fLink = new TAttributeBundle;
        fParaBundle = new TAttributeBundle;
        fCharRuns = fText->GetCharRuns();
        fParaRuns = fText->GetParaRuns();
        fCharRuns->DeleteRange(0, fCharRuns->GetTotal());
        fParaRuns->DeleteRange(0, fParaRuns->GetTotal());
    }
    fPosition = fPendingChars = fPendingPara = 0;
    fCollapse = fFinished = 0;
    fFilter = 1;
}

TAttributeBundle* TTextBuilder::Link() const { return static_cast<TAttributeBundle*>(fLink.Get()); }

TAttributeBundle* TTextBuilder::Para() const { return static_cast<TAttributeBundle*>(fParaBundle.Get()); }

void TTextBuilder::FlushCharRun() {
    if (fPendingChars == 0 || fFinished || fText == nullptr)
        return;
    TAttributeBundle* link = Link() && Link()->GetCount() ? Link() : nullptr;
    // Appends one run of the pending characters after those already written, in the style that
    // fCharValues finds; an empty link goes in as NULL.
    fCharRuns->SetRun(fCharRuns->GetTotal(), fCharRuns->GetTotal(), fPendingChars, TCharStyle::Find(fCharValues), link);
    fPendingChars = 0;
}

int TTextBuilder::FlushParaRun() {
    if (fPendingPara == 0 || fFinished || fText == nullptr)
        return 0;
    TAttributeBundle* bundle = Para() && Para()->GetCount() ? Para() : nullptr;
    fParaRuns->SetRun(fParaRuns->GetTotal(), fParaRuns->GetTotal(), fPendingPara, TParaStyle::Find(fParaValues), bundle);
    fPendingPara = 0;
    // PARA_ATTS belong to one paragraph, so they leave the bundle once its run is written.
    // Writable copies a shared bundle first, so a run holding that bundle keeps them. List data
    // and list attributes stay on for the following paragraphs.
    if (bundle && bundle->GetAttribute(kAttrPARA_ATTS))
        Writable(fParaBundle)->RemoveAttribute(kAttrPARA_ATTS);
    return 1;
}

void TTextBuilder::Finish() {
    if (fFinished || fText == nullptr)
        return;
    FlushCharRun();
    // The terminator gets a run of its own in the base format and counts into the last paragraph.
    // For "ab\ncd" with no format change, the line feed writes a paragraph run of 3, and Finish
    // writes a character run of 5, the terminator's run of 1 and a paragraph run of 3, so both
    // arrays total 6, the text's length.
    fCharRuns->SetRun(fCharRuns->GetTotal(), fCharRuns->GetTotal(), 1, fBase.fStyle.Get(), fBase.fBundle.Get());
    ++fPendingPara;
    FlushParaRun();
    fFinished = 1;
}

TStructureText* TTextBuilder::DetachText() {
    if (fText && !fFinished)
        Finish();
    TStructureText* text = fText;
    // Clearing fText first keeps Reset from deleting the text being handed over.
    fText = nullptr;
    Reset(nullptr, fBase, TStyleRefPair());
    if (text)
        text->ClearStyleToUse();
    return text;
}

int TTextBuilder::AppendChar(unsigned short ch) {
    // A 0 would be a second terminator and is refused, as is anything IsAcceptableChar refuses
    // while filtering is on; nothing appended answers 0.
    if (ch == 0 || fText == nullptr || (fFilter && !TStructureText::IsAcceptableChar(ch)))
        return 0;
    // Straight into the gap at the end: the runs are written per stretch.
    fText->TGapText::Replace(fPosition, fPosition, &ch, 1);
    ++fPosition;
    ++fPendingChars;
    ++fPendingPara;
    return ch == 10 ? FlushParaRun() : 0;
}

void TTextBuilder::AppendCollapsed(unsigned short c, int raw) {
    if (!fCollapse || raw) {
        AppendChar(c);
        return;
    }
    // White space becomes one space, and none is kept at the start of the text or after white
    // space: "a \t\nb" gives "a b".
    if (IsWhite(c)) {
        bool afterWhite = fPosition == 0 || IsWhite(fText->GetChar(fPosition - 1));
        if (!afterWhite)
            AppendChar(32);
        return;
    }
    AppendChar(c);
}

void TTextBuilder::AppendText(const char* s, long n, int raw) {
    if (s == nullptr || n == 0)
        return;
    if (n < 0)
        n = static_cast<long>(strlen(s));
    for (long i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        unsigned short c = b;
        // When IsLeadByte accepts b and IsTrailByte the next byte, the pair is one character, lead
        // byte high: 0x81 then 0x40 gives 0x8140. A lead byte at the end or before another byte
        // goes in alone.
        if (IsLeadByte(b) && i + 1 < n && IsTrailByte(static_cast<unsigned char>(s[i + 1])))
            c = static_cast<unsigned short>(b << 8 | static_cast<unsigned char>(s[++i]));
        AppendCollapsed(c, raw);
    }
}

void TTextBuilder::AppendWideText(const unsigned short* s, long n, int raw) {
    if (s == nullptr || n == 0)
        return;
    // A negative n reads up to the first 0; otherwise n characters are read, and AppendChar drops
    // any 0 among them.
    for (long i = 0; n < 0 ? s[i] != 0 : i < n; ++i)
        AppendCollapsed(s[i], raw);
}

void TTextBuilder::AppendElement(TGraphicElement* element) {
    if (fText && fText->IsClass(7))
        AppendMark(new TElementMark(element));
}

void TTextBuilder::AppendMark(TElementMark* mark) {
    if (fText == nullptr || !fText->IsClass(7))
        return;
    mark->fPosition = fPosition;
    mark->fLength = 1;
    fText->GetMarkList()->Add(mark);
    // The placeholder '#' must go in whatever the filter says, so that the mark has its character;
    // the filter is restored afterwards.
    int filter = fFilter;
    fFilter = 0;
    AppendChar('#');
    fFilter = filter;
}

int TTextBuilder::RemoveLastChar() {
    // Only characters of the paragraph still open can go: once its run is written fPendingPara is
    // 0 and the call answers 0.
    if (fText == nullptr || fPendingPara == 0 || fPosition == 0)
        return 0;
    fText->TGapText::Replace(fPosition - 1, fPosition, nullptr, 0);
    --fPosition;
    --fPendingPara;
    // A character of a run already written shortens that run, so the runs keep covering the text.
    if (fPendingChars > 0)
        --fPendingChars;
    else
        fCharRuns->DeleteRange(fCharRuns->GetTotal() - 1, fCharRuns->GetTotal());
    return 1;
}

void TTextBuilder::TerminateParagraph() {
    if (fText == nullptr || fPosition == 0)
        return;
    unsigned short lf = 10;
    // The last character becomes a line feed in place, so position and counts stay; the open
    // paragraph's run is then written ending in it.
    fText->TGapText::Replace(fPosition - 1, fPosition, &lf, 1);
    FlushParaRun();
}

TAttributeBundle* TTextBuilder::Writable(TCountedRef& ref) {
    // Copy on write: a missing bundle is created, and one with other holders is copied into ref,
    // so the change reaches none of them.
    TAttributeBundle* bundle = static_cast<TAttributeBundle*>(ref.Get());
    if (bundle == nullptr)
        ref = bundle = new TAttributeBundle;
    else if (bundle->GetReferenceCount() > 1)
        ref = bundle = new TAttributeBundle(*bundle);
    return bundle;
}

void TTextBuilder::SetCharStyle(const TCharStyleValues& values, TAttributeBundle* link) {
    TAttributeBundle* current = Link();
    // A NULL or empty link matches only a current link that is NULL or empty; otherwise IsSameAs
    // decides. When values and link both match, the open run goes on.
    bool sameLink = (link == nullptr || link->GetCount() == 0) ? current == nullptr || current->GetCount() == 0
                                                               : current && current->IsSameAs(link);
    if (values.IsEqual(fCharValues) && sameLink)
        return;
    CharFormatChanges();
    fCharValues = values;
    fLink = link ? link : new TAttributeBundle;
}

void TTextBuilder::SetCharValues(const TCharStyleValues& values) {
    bool linked = Link() && Link()->GetCount();
    if (values.IsEqual(fCharValues) && !linked)
        return;
    CharFormatChanges();
    fCharValues = values;
    if (linked)
        fLink = new TAttributeBundle;
}

void TTextBuilder::SetLinkBundle(TAttributeBundle* bundle) {
    // Compares pointers, so an equal bundle that is another object still starts a new run.
    if (bundle == Link())
        return;
    CharFormatChanges();
    fLink = bundle ? bundle : new TAttributeBundle;
}

void TTextBuilder::ClearLink() {
    if (Link() == nullptr || Link()->GetCount() == 0)
        return;
    CharFormatChanges();
    fLink = new TAttributeBundle;
}

void TTextBuilder::MergeLink(TAttributeBundle* attributes) {
    CharFormatChanges();
    ApplyBundleChange(fLink, TAttributeChange(kSetChange, attributes));
    if (fLink.IsEmpty())
        fLink = new TAttributeBundle;
}

void TTextBuilder::SetLinkAttribute(const TAttribute* attribute) {
    CharFormatChanges();
    Writable(fLink)->SetAttribute(attribute);
}

void TTextBuilder::RemoveLinkAttribute(uint16_t id) {
    if (Link() == nullptr || Link()->GetAttribute(id) == nullptr)
        return;
    CharFormatChanges();
    Writable(fLink)->RemoveAttribute(id);
}

void TTextBuilder::SetStyleBits(int32_t bits) {
    if (bits == fCharValues.fBits)
        return;
    CharFormatChanges();
    fCharValues.fBits = bits;
    fCharValues.ResolveFont();
}

// On sets the bits and off clears them: with fBits 0x3, bits 0x4 on gives 0x7 and bits 0x1 off
// gives 0x2.
void TTextBuilder::SetStyleBit(int32_t bits, int on) { SetStyleBits(on ? fCharValues.fBits | bits : fCharValues.fBits & ~bits); }

void TTextBuilder::ToggleStyleBits(int32_t bits) { SetStyleBits(fCharValues.fBits ^ bits); }

void TTextBuilder::SetFamily(int16_t family, TFont* font) {
    if (family == fCharValues.fFamily)
        return;
    CharFormatChanges();
    fCharValues.SetFamily(family);
    TFont* current = fCharValues.GetFont();
    fCharValues.SetFont(family, font ? font : ::GetFont(family, current->GetPointSize(), current->GetFace()));
}

void TTextBuilder::SetFontFamily(int16_t family) {
    TFont* current = fCharValues.GetFont();
    // Compares with the current font's family, normalized, so a family that normalizes to it keeps
    // the run; SetFamily itself compares fFamily.
    if (current && current->GetFamilyID() == NormalizeFamily(family))
        return;
    SetFamily(family, nullptr);
}

void TTextBuilder::SetPointSize(int16_t points) {
    TFont* current = fCharValues.GetFont();
    if (current == nullptr || current->GetPointSize() == points)
        return;
    CharFormatChanges();
    fCharValues.fFont = current->GetSizeVariant(points);
}

void TTextBuilder::SetColor(TColorEntry* colour) {
    // The colour is tried on a copy, so an entry that yields the same fColor keeps the run going.
    TCharStyleValues values = fCharValues;
    values.SetColor(colour);
    if (values.fColor == fCharValues.fColor)
        return;
    CharFormatChanges();
    fCharValues.fColor = values.fColor;
}

// Paragraph setters flush nothing: what fParaValues and fParaBundle hold when the paragraph run is
// written applies to the whole paragraph.
void TTextBuilder::SetListData(int32_t value) { Writable(fParaBundle)->SetAttribute(kAttrLISTDATA, kIntegerKind, value); }

void TTextBuilder::SetListAtts(const TAttributeBundle* list) {
    // Earlier list attributes are removed first; NULL or an empty list leaves none.
    if (Para() && Para()->GetAttribute(kAttrLIST_ATTS))
        Writable(fParaBundle)->RemoveAttribute(kAttrLIST_ATTS);
    if (!list || list->GetCount() == 0)
        return;
    auto* copy = new TAttributeBundle(*list);
    copy->SetID(kAttrLIST_ATTS);
    Writable(fParaBundle)->Append(copy);
}

void TTextBuilder::SetParaAtts(TAttribute* a) {
    if (a == nullptr) {
        if (Para() && Para()->GetAttribute(kAttrPARA_ATTS))
            Writable(fParaBundle)->RemoveAttribute(kAttrPARA_ATTS);
        return;
    }
    a->SetID(kAttrPARA_ATTS);
    Writable(fParaBundle)->Append(a);
}
