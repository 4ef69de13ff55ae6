#pragma once
// The undoable actions that change how text looks without changing its characters, beside the
// character-style action of the model: text colour, paragraph alignment and indentation, and
// paragraph formats (headings, preformatted, address, list items). Colour and alignment are
// style-change actions; a format keeps a copy of the paragraphs it changed and puts it back on
// undo.

#include <cstdint>

#include "editor/model/elements/command_action.h"
#include "editor/model/elements/selection_specifiers.h"
#include "editor/model/elements/style_action.h"
#include "editor/model/text/para_style.h"

class TAttribute;
class TAttributeBundle;
class TColorEntry;
class TEditTextElement;
class TText;
class TUndoList;

// The colour of the range; the colour table's no-colour entry takes the colour off.
class TTextColorAction : public TStyleChangeAction {
public:
    TTextColorAction(THTMLElement* target, long command, TColorEntry* colour, const TRangeSpecifier& range);
};

// Alignment by the code (1003/1 left, 1003/2 centre, any other right); 1010/1 and 1010/2 indent
// and outdent the paragraphs instead.
class TAlignmentStyleAction : public TStyleChangeAction {
public:
    TAlignmentStyleAction(THTMLElement* target, long command, const TRangeSpecifier& range);
    static int32_t AlignmentOf(long command);
};

// A paragraph format by the code 1010/4 to 1010/18 over whole paragraphs of a structure text.
class TFormatCommandAction : public TCommandAction {
public:
    TFormatCommandAction(TEditTextElement* target, long command);
    ~TFormatCommandAction() override;

    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    void Commit(int undone) override;

    // The paragraph kind the code makes (-1 for a code that is no format) and, for list items,
    // the list kind (0 otherwise).
    static int32_t KindOf(long command, int32_t& listKind);
    const TParaStyleValues& GetValues() const { return fValues; }

private:
    TEditTextElement* Element() const;

    TParaStyleValues fValues;
    int32_t fMask = 0;
    int32_t fListKind = 0;
    TText* fSaved = nullptr;
    long fStart = 0;
    long fEnd = 0;
    long fRelayoutFrom = 0;
};
