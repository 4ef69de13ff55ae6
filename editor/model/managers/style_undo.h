#pragma once
// The undo records a text flow keeps for a style command: the character runs of the range (or
// the style to use at a caret), the paragraph runs, or the base size with every character run.

#include "editor/model/elements/undo_change.h"
#include "editor/model/text/char_style.h"

class TLinkRunArray;
class TRunArray;
class TStructureText;
class TStyledText;
class TTextElement;

class TUndoCharStyleChange : public TUndoChange {
public:
    TUndoCharStyleChange(TTextElement* element, TStyledText* text, long start, long end);
    ~TUndoCharStyleChange() override;
    void Restore() override;

private:
    TTextElement* fElement;
    TStyledText* fText;
    long fStart;
    long fEnd;
    TRunArray* fRuns = nullptr;
    // At a caret: the style to use there, when the text held one for the caret.
    int fHadStyleToUse = 0;
    long fStyleToUseOffset = 0;
    TStyleRefPair fStyleToUse;
};

class TUndoParaStyleChange : public TUndoChange {
public:
    TUndoParaStyleChange(TTextElement* element, TStyledText* text);
    ~TUndoParaStyleChange() override;
    void Restore() override;

private:
    TTextElement* fElement;
    TStyledText* fText;
    TRunArray* fRuns;
};

class TUndoBaseFontChange : public TUndoChange {
public:
    TUndoBaseFontChange(TTextElement* element, TStructureText* text);
    ~TUndoBaseFontChange() override;
    void Restore() override;

private:
    TTextElement* fElement;
    TStructureText* fText;
    int fBaseSize;
    TRunArray* fRuns;
};

class TAttribute;
class TText;
class TUndoList;
// Applies a style command (character, paragraph or base font) to start .. end of a styled text
// of the element, first adding to the undo list, when given, the record that restores it.
void ApplyTextStyleChange(TTextElement* element, TText* text, const TAttribute* change, long start, long end,
                          TUndoList* undo);
