/*
 * Sets a character style change record's attribute change, holding its bundle, and applies the
 * record to a text range.
 */
#include "editor/model/text/style_change.h"

#include "editor/model/text/text.h"

void TCharStyleChange::SetAttributeChange(int32_t kind, TAttributeBundle* bundle) {
    fChangeBundle = bundle;
    fChange = TAttributeChange(kind, bundle);
}

void TCharStyleChange::ApplyTo(TText& text, long start, long end) const {
    text.ApplyCharStyleChange(fKind, start, end, fSpec, fChange.fKind == kNoChange ? nullptr : &fChange);
}
