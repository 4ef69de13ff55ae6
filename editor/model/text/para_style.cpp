/*
 * Builds and shares paragraph styles. TParaStyleValues holds one combination of layout values,
 * read and written through the bit codes of the paragraph change enum. TParaStyle::Find returns
 * the single registered style whose values compare equal, creating and appending a new one when
 * none does. ApplyParaChange copies the masked values onto a pair's current values and swaps the
 * pair to the matching shared style. With kListDataValue it also rewrites part of the LISTDATA
 * attribute through GetListData and SetListData, copying a shared bundle before changing it. A
 * style leaves the registry only when its last reference goes, or when FreeParaStyles drops the
 * whole list.
 */
#include "editor/model/text/para_style.h"

#include <algorithm>

#include "editor/foundation/objects/object_list.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/char_style.h"

namespace {

// Registry of every shared paragraph style, created by the first Find and searched linearly; null
// before then and after FreeParaStyles.
TObjectList* gParaStyles = nullptr;

}  // namespace

void TTabStops::SetStop(int16_t position, int32_t kind) {
    // lower_bound finds the first stop at or after position, so inserting there keeps the stops
    // sorted. For example, with stops at 36 and 72, SetStop(50, 1) lands between them.
    auto at = std::lower_bound(fStops.begin(), fStops.end(), position,
                               [](const TTabStop& s, int16_t p) { return s.position < p; });
    if (at != fStops.end() && at->position == position)
        at->kind = kind;
    else
        fStops.insert(at, TTabStop{kind, position});
}

void TTabStops::RemoveAt(int index) {
    // An index out of range is ignored.
    if (index >= 0 && index < Count())
        fStops.erase(fStops.begin() + index);
}

void TTabStops::MoveStop(int index, int16_t delta) {
    if (index < 0 || index >= Count())
        return;
    // The stop is removed and set again at the new position, so it may change index. Landing on an
    // existing stop overwrites that stop's kind, and the count drops by one.
    TTabStop stop = fStops[index];
    RemoveAt(index);
    // The new position is cast to int16_t, so a sum outside that type's range does not keep its
    // value.
    SetStop(static_cast<int16_t>(stop.position + delta), stop.kind);
}

void TParaStyleValues::SetValue(int32_t code, int32_t value) {
    switch (code) {
    case kAlignmentValue: fAlignment = value; break;
    case kLeftIndentValue: fLeftIndent = value; break;
    case kRightIndentValue: fRightIndent = value; break;
    case kValue8: fValue8 = value; break;
    case kPointSizeValue: fPointSize = value; break;
    case kSpaceBeforeValue: fSpaceBefore = value; break;
    case kSpaceAfterValue: fSpaceAfter = value; break;
    // Each tab code adds one stop at value, with kind left 0, centre 2, right 1 or decimal 3.
    case kLeftTabValue: fTabs.SetStop(static_cast<int16_t>(value), 0); break;
    case kCentreTabValue: fTabs.SetStop(static_cast<int16_t>(value), 2); break;
    case kRightTabValue: fTabs.SetStop(static_cast<int16_t>(value), 1); break;
    case kDecimalTabValue: fTabs.SetStop(static_cast<int16_t>(value), 3); break;
    case kClearTabsValue: fTabs.Clear(); break;
    // The two flag codes each switch one bit of fFlags: bit 1 for kFlag1Value and bit 2 for
    // kFlag2Value.
    case kFlag1Value: fFlags = value ? fFlags | 1 : fFlags & ~1; break;
    case kFlag2Value: fFlags = value ? fFlags | 2 : fFlags & ~2; break;
    case kParaKindValue:
        fKind = value;
        // A non-zero kind also sets bit 4 of fFlags, and kind 0 clears it.
        fFlags = value ? fFlags | 4 : fFlags & ~4;
        break;
    // Codes without a field of their own, such as kTabListValue and kListDataValue, change
    // nothing.
    default: break;
    }
}

int32_t TParaStyleValues::GetValue(int32_t code) const {
    switch (code) {
    case kAlignmentValue: return fAlignment;
    case kLeftIndentValue: return fLeftIndent;
    case kRightIndentValue: return fRightIndent;
    case kValue8: return fValue8;
    case kPointSizeValue: return fPointSize;
    case kSpaceBeforeValue: return fSpaceBefore;
    case kSpaceAfterValue: return fSpaceAfter;
    // The flags come back as 0 or 1, not as their bit values; the tab and list codes fall to -1.
    case kFlag1Value: return fFlags & 1 ? 1 : 0;
    case kFlag2Value: return fFlags & 2 ? 1 : 0;
    case kParaKindValue: return fKind;
    default: return -1;
    }
}

void TParaStyleValues::ApplyMask(int32_t mask, const TParaStyleValues& src) {
    static const int32_t kPlain[] = {kAlignmentValue, kLeftIndentValue, kRightIndentValue, kValue8,
                                     kPointSizeValue, kSpaceBeforeValue, kSpaceAfterValue, kFlag1Value, kFlag2Value};
    // The plain fields and both flags go through GetValue and SetValue, so each flag bit is copied
    // alone.
    for (int32_t code : kPlain)
        if (mask & code)
            SetValue(code, src.GetValue(code));
    // The whole tab list is copied first, so any single-tab bit below adds to the copied list.
    if (mask & kTabListValue)
        fTabs = src.fTabs;
    // Each single-tab bit adds src's first stop position with that bit's kind, not src's own kind.
    // When several bits are set they hit the same position, and the last one applied (decimal,
    // then centre, then right) wins.
    if (src.fTabs.Count()) {
        int16_t first = src.fTabs.At(0).position;
        if (mask & kLeftTabValue)
            fTabs.SetStop(first, 0);
        if (mask & kRightTabValue)
            fTabs.SetStop(first, 1);
        if (mask & kCentreTabValue)
            fTabs.SetStop(first, 2);
        if (mask & kDecimalTabValue)
            fTabs.SetStop(first, 3);
    }
    // Through SetValue, the kind also sets or clears bit 4 of fFlags.
    if (mask & kParaKindValue)
        SetValue(kParaKindValue, src.fKind);
}

TParaStyle* TParaStyle::Find(const TParaStyleValues& values) {
    if (gParaStyles == nullptr)
        gParaStyles = new TObjectList(1, 0);
    for (int i = 0, n = gParaStyles->GetCount(); i < n; ++i) {
        TParaStyle* style = static_cast<TParaStyle*>(gParaStyles->ElementAt(i));
        // Compares every field, tab stops included, so styles differing only in one tab stay
        // separate.
        if (style->fValues == values)
            return style;
    }
    // The new style is appended and returned; Find adds no reference for the caller.
    TParaStyle* style = new TParaStyle(values);
    gParaStyles->InsertAt(style, gParaStyles->GetCount());
    return style;
}

TParaStyle* TParaStyle::Find(int32_t alignment, int32_t rightIndent, int32_t leftIndent, int32_t value8,
                             int32_t pointSize, int32_t spaceBefore, int32_t spaceAfter, int32_t flags,
                             const TTabStops* tabs) {
    TParaStyleValues values;
    values.fAlignment = alignment;
    values.fRightIndent = rightIndent;
    values.fLeftIndent = leftIndent;
    values.fValue8 = value8;
    // Negative point size and spacing are raised to 0. fKind keeps its default, kParagraphKind.
    values.fPointSize = std::max(pointSize, 0);
    values.fSpaceBefore = std::max(spaceBefore, 0);
    values.fSpaceAfter = std::max(spaceAfter, 0);
    values.fFlags = flags;
    if (tabs)
        values.fTabs = *tabs;
    return Find(values);
}

// 0 before the first Find, as the registry does not exist yet.
int TParaStyle::CountListed() { return gParaStyles ? gParaStyles->GetCount() : 0; }

void TParaStyle::NoMoreReferences() {
    // Leaving the registry before being deleted means Find never returns a freed style.
    if (gParaStyles)
        gParaStyles->Remove(this, MatchIdentical);
    delete this;
}

void TParaStyle::Dump(TOutputStream& out) const {
    const char* align = fValues.fAlignment == kLeftAlign     ? "left"
                        : fValues.fAlignment == kRightAlign  ? "rt  "
                        : fValues.fAlignment == kCentreAlign ? "cen "
                        : fValues.fAlignment == kJustifyAlign ? "just"
                                                              : "";
    out.Printf("al=%s inL=%d inR=%d after=%d", align, fValues.fLeftIndent, fValues.fRightIndent, fValues.fSpaceAfter);
    int32_t kind = fValues.fKind;
    // Any kind other than 0, 1, 2 and 9 prints as "hdr". Kinds 3 to 8 then get kind - 1 appended.
    const char* name = kind == 0 ? "para" : kind == 1 ? "pre " : kind == 2 ? "addr" : kind == 9 ? "list" : "hdr";
    out.Printf(" con=%s", name);
    if (kind >= 3 && kind <= 8)
        out.Printf("%d", kind - 1);
    out.Printf(" ref=%d\n", GetReferenceCount());
}

// The first call registers the default style, as Find does for any new combination.
TParaStyle* GetDefaultParaStyle() { return TParaStyle::Find(TParaStyleValues()); }

void DumpParaStyles(TOutputStream& out) {
    DumpStyleList(out, "  Para Style List:\n", gParaStyles, [](const TObject* style, TOutputStream& o) {
        static_cast<const TParaStyle*>(style)->Dump(o);
    });
}

void FreeParaStyles() {
    // Resetting the pointer lets a later Find build a fresh registry.
    delete gParaStyles;
    gParaStyles = nullptr;
}

int32_t GetListData(const TAttributeBundle* bundle) {
    // A null bundle or a bundle without LISTDATA gives 0. The attribute's long value is narrowed
    // to 32 bits.
    TAttribute* a = bundle ? bundle->GetAttribute(kAttrLISTDATA) : nullptr;
    return a ? static_cast<int32_t>(a->GetLong()) : 0;
}

void SetListData(TStyleRefPair& pair, int32_t value) {
    TAttributeBundle* bundle = pair.GetBundle();
    // Clearing a value that is not there leaves the pair and its bundle untouched.
    if (value == 0) {
        if (bundle == nullptr || bundle->GetAttribute(kAttrLISTDATA) == nullptr)
            return;
    }
    // Copy on write: a new bundle when the pair has none, and a copy when others share it, so
    // other holders never see the change.
    if (bundle == nullptr)
        bundle = new TAttributeBundle;
    else if (bundle->GetReferenceCount() > 1)
        bundle = new TAttributeBundle(*bundle);
    TCountedRef hold(bundle);
    if (value)
        bundle->SetAttribute(kAttrLISTDATA, kIntegerKind, value);
    else
        bundle->RemoveAttribute(kAttrLISTDATA);
    // A bundle left with no attributes is not kept; the pair's bundle becomes null.
    pair.fBundle = bundle->GetCount() ? bundle : nullptr;
}

void ApplyParaChange(TStyleRefPair& pair, int32_t mask, const TParaStyleValues& values, TAttributeBundle* from) {
    TParaStyle* style = static_cast<TParaStyle*>(pair.GetStyleObject());
    // A pair without a style starts from the default values.
    TParaStyleValues changed = style ? style->GetValues() : TParaStyleValues();
    changed.ApplyMask(mask, values);
    pair.fStyle = TParaStyle::Find(changed);
    if (mask & kListDataValue) {
        // Keeps bits 0 to 7 and 16 to 31 of the pair's own LISTDATA and takes bits 8 to 15 from
        // from. For example, 0x0312 with 0x0500 gives 0x0512; a null from clears those bits,
        // giving 0x0012.
        int32_t merged = (GetListData(pair.GetBundle()) & ~0xFF00) | (GetListData(from) & 0xFF00);
        SetListData(pair, merged);
    }
}
