/*
 * Keeps the CLEAR setting twice: as an integer keyword code in the attribute bundle and as flag
 * bits in fClearFlags. ReadAttributes turns the code into flags, and WriteAttributesToBundle turns
 * the flag bits back into a code. SetClear detaches the bundle, sets the code and sets the bundle
 * again, so the flags follow through that round trip.
 */
#include "editor/model/elements/break_field_element.h"

#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"

namespace {

enum : int32_t { kBreakIcon = 537 };
// The CLEAR keyword codes.
enum : int32_t { kClearLeftCode = 5, kClearRightCode = 7, kClearAllCode = 13 };
// kClearLeft (38) holds bit 4, kClearRight (42) bit 8 and kClearBoth (46) both; kClearNone (2)
// holds neither.
enum : uint32_t { kLeftBit = 4, kRightBit = 8 };

}  // namespace

TBreakFieldElement::TBreakFieldElement() : TIconElement(kBreakIcon) {}

void TBreakFieldElement::SetClear(int32_t code) {
    TAttributeBundle* bundle = DetachAttributes();
    bundle->SetAttribute(kAttrCLEAR, kIntegerKind, code);
    SetAttributes(bundle);
}

void TBreakFieldElement::WriteTagStart(THTMLWriter& writer) { writer.Write("<BR", -1, 0); }

void TBreakFieldElement::ReadAttributes(TAttributeBundle* bundle) {
    TAttribute* clear = bundle->GetAttribute(kAttrCLEAR);
    if (clear && clear->GetKind() == kIntegerKind) {
        // An integer code other than the three leaves the flags as they were.
        switch (clear->GetLong()) {
        case kClearLeftCode: fClearFlags = kClearLeft; break;
        case kClearRightCode: fClearFlags = kClearRight; break;
        case kClearAllCode: fClearFlags = kClearBoth; break;
        default: break;
        }
    } else {
        // A missing CLEAR, or one that is not an integer, clears the flags to none.
        fClearFlags = kClearNone;
    }
    TIconElement::ReadAttributes(bundle);
}

void TBreakFieldElement::WriteAttributesToBundle(TAttributeBundle* bundle) {
    bool left = fClearFlags & kLeftBit, right = fClearFlags & kRightBit;
    if (left || right) {
        // Flags 46 give code 13, flags 38 give 5 and flags 42 give 7; flags with neither bit leave
        // the bundle as it is.
        int32_t code = left && right ? kClearAllCode : left ? kClearLeftCode : kClearRightCode;
        TAttribute* clear = bundle->GetAttribute(kAttrCLEAR);
        // A CLEAR of another kind is left untouched.
        if (!clear)
            bundle->Append(new TAttribute(kAttrCLEAR, kIntegerKind, code));
        else if (clear->GetKind() == kIntegerKind)
            clear->SetValue(kIntegerKind, code);
    }
    TIconElement::WriteAttributesToBundle(bundle);
}
