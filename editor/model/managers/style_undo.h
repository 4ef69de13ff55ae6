#pragma once
// The undo records a text flow keeps for a style command: the character runs of the range (or
// the style to use at a caret), the paragraph runs, or the base size with every character run.

#include "editor/model/elements/undo_change.h"
#include "editor/model/text/char_style.h"

class TLinkRunArray;
class TRunArray;
class TStructureText;
class TStyledText;
class TTextFlowElement;

class TUndoCharStyleChange : public TUndoChange {
public:
    TUndoCharStyleChange(TTextFlowElement* element, TStyledText* text, long start, long end);
    ~TUndoCharStyleChange() override;
    void Restore() override;

private:
    TTextFlowElement* fElement;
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
    TUndoParaStyleChange(TTextFlowElement* element, TStyledText* text);
    ~TUndoParaStyleChange() override;
    void Restore() override;

private:
    TTextFlowElement* fElement;
    TStyledText* fText;
    TRunArray* fRuns;
};

class TUndoBaseFontChange : public TUndoChange {
public:
    TUndoBaseFontChange(TTextFlowElement* element, TStructureText* text);
    ~TUndoBaseFontChange() override;
    void Restore() override;

private:
    TTextFlowElement* fElement;
    TStructureText* fText;
    int fBaseSize;
    TRunArray* fRuns;
};
