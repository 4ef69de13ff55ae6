/*
 * Undo records copy a text's style state before a style command changes it. ApplyTextStyleChange
 * adds the record that matches the command's ID to the undo list and then applies the change. Each
 * record owns the run array it copied; Restore writes that copy back and calls the element's
 * StylesChanged so the element hears of it.
 */
#include "editor/model/managers/style_undo.h"

#include "editor/model/managers/text_flow_element.h"
#include "editor/model/text/run_array.h"
#include "editor/model/html/attribute.h"
#include "editor/model/text/style_change.h"
#include "editor/model/text/structure_text.h"

// A range copies its character runs. A caret, where start is not before end, keeps only the style
// to use there, if the text holds one.
TUndoCharStyleChange::TUndoCharStyleChange(TTextElement* element, TStyledText* text, long start, long end)
    : fElement(element), fText(text), fStart(start), fEnd(end) {
    if (start < end)
        fRuns = text->GetCharRuns()->CopyRange(start, end);
    else
        fHadStyleToUse = text->GetStyleToUse(fStyleToUse, fStyleToUseOffset);
}

TUndoCharStyleChange::~TUndoCharStyleChange() { delete fRuns; }

// Copied runs replace the range; otherwise the remembered style to use comes back; otherwise none
// existed, so any style set since is cleared.
void TUndoCharStyleChange::Restore() {
    if (fRuns) {
        fText->ReplaceCharRuns(fRuns, fStart, fEnd);
    } else if (fHadStyleToUse) {
        fText->SetStyleToUse(fStyleToUseOffset, static_cast<TCharStyle*>(fStyleToUse.GetStyleObject()),
                             fStyleToUse.GetBundle());
    } else {
        fText->ClearStyleToUse();
    }
    fElement->StylesChanged();
}

TUndoParaStyleChange::TUndoParaStyleChange(TTextElement* element, TStyledText* text)
    : fElement(element), fText(text), fRuns(text->GetParaRuns()->CopyRange(0, text->GetLength())) {}

TUndoParaStyleChange::~TUndoParaStyleChange() { delete fRuns; }

void TUndoParaStyleChange::Restore() {
    // Paragraph commands settle the space after the paragraph before their range too, so the
    // record holds every paragraph run.
    fText->ReplaceParaRuns(fRuns, 0, fText->GetLength());
    fElement->StylesChanged();
}

// Character runs are copied for every offset but the last, so a text of length 10 copies 0..9. A
// text of length 1 or less copies none, and Restore then puts back only the base size.
TUndoBaseFontChange::TUndoBaseFontChange(TTextElement* element, TStructureText* text)
    : fElement(element), fText(text), fBaseSize(text->GetBaseSize()),
      fRuns(text->GetLength() > 1 ? text->GetCharRuns()->CopyRange(0, text->GetLength() - 1) : nullptr) {}

TUndoBaseFontChange::~TUndoBaseFontChange() { delete fRuns; }

void TUndoBaseFontChange::Restore() {
    if (fRuns) {
        // The runs come back as they were; the base size goes back without moving them.
        fText->ReplaceCharRuns(fRuns, 0, fText->GetLength() - 1);
    }
    fText->RestoreBaseSize(fBaseSize);
    fElement->StylesChanged();
}

// The record is built before the change, so it holds the old styles. Base font records are made
// only for texts that pass IsClass(8), the same test that sends the change, with the undo list, to
// TStructureText::DoStyleCommand. Other texts take only character commands whose object passes
// IsClass(14).
void ApplyTextStyleChange(TTextElement* element, TText* text, const TAttribute* change, long start, long end,
                          TUndoList* undo) {
    auto* styled = static_cast<TStyledText*>(text);
    if (undo) {
        if (change->GetID() == kCharCommand)
            undo->Add(new TUndoCharStyleChange(element, styled, start, end));
        else if (change->GetID() == kParaCommand)
            undo->Add(new TUndoParaStyleChange(element, styled));
        else if (change->GetID() == kBaseFontCommand && text->IsClass(8))
            undo->Add(new TUndoBaseFontChange(element, static_cast<TStructureText*>(text)));
    }
    if (text->IsClass(8)) {
        static_cast<TStructureText*>(text)->DoStyleCommand(change, start, end, undo);
    } else if (change->GetID() == kCharCommand && change->GetKind() == kObjectKind) {
        TObject* object = change->GetObject();
        if (object && object->IsClass(14))
            static_cast<const TCharStyleChange*>(object)->ApplyTo(*text, start, end);
    }
}
