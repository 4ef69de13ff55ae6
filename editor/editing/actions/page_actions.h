#pragma once
// Undoable actions on the things a text flow holds besides its characters: the alignment of an
// embedded picture or object, the CLEAR value of a line break, and the base font size of the
// page, which lives in the body's attributes and changes the size of every character. The
// first two swap one value, so Do, Undo and Redo are one step; the base font swaps the body's
// bundle and restyles the text with records for its undo.

#include <cstdint>

#include "editor/model/elements/command_action.h"
#include "editor/model/elements/style_action.h"

class TAttribute;
class TAttributeBundle;
class TEditTextElement;
class TFileContext;
class THeadContext;

constexpr long kChangeBreakClearCommand = (1005L << 16) | 28;
constexpr long kChangeBaseFontCommand = (1005L << 16) | 32;
constexpr long kChangeFormCommand = (1005L << 16) | 24;
constexpr long kChangeBaseTargetCommand = (1005L << 16) | 45;

// 1003/4 to 1003/8: the alignment of the element the range selects alone.
class TAlignGraphicAction : public TCommandAction {
public:
    TAlignGraphicAction(TEditTextElement* target, long command);

    void Do(TRangeSpecifier& range) override { Swap(range); }
    void Undo(TRangeSpecifier& range) override { Swap(range); }
    void Redo(TRangeSpecifier& range) override { Swap(range); }

    // 1 TOP, 3 MIDDLE, 6 BOTTOM, 8 LEFT, 9 RIGHT by the code; 0 for another code.
    static int32_t AlignmentOf(long command);
    // What the next step sets.
    int32_t GetHeld() const { return fValue; }

private:
    void Swap(const TRangeSpecifier& range);

    int32_t fValue;
};

// The CLEAR value (5 LEFT, 7 RIGHT, 13 ALL) of the break at the range's start; a range that
// does not start at a break throws kThrownUnsupportedOrOutOfRange.
class TChangeMarginBreakAction : public TCommandAction {
public:
    TChangeMarginBreakAction(TEditTextElement* target, int32_t clear);
    ~TChangeMarginBreakAction() override;

    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override { Do(range); }
    void Commit(int) override;

private:
    THTMLElement* BreakAt(const TRangeSpecifier& range) const;
    // Puts the bundle back on the break, so that the break reads it, and lays its line out.
    void Reinstall(THTMLElement* element, TAttributeBundle* bundle, const TRangeSpecifier& range);

    int32_t fClear;
    TAttribute* fSaved = nullptr;
};

// The base font size (BASEFONTINDEX of the body's bundle, 3 without one) over the whole text.
class TChangeBaseFontAttributeAction : public TStyleChangeAction {
public:
    // Takes the bundle; a null one throws kThrownMissingOrBadState. oldSize: the page's size now.
    TChangeBaseFontAttributeAction(THTMLElement* body, TAttributeBundle* bundle, int32_t oldSize,
                                   const TRangeSpecifier& range);
    ~TChangeBaseFontAttributeAction() override;

    void Do() override;
    void Undo() override;
    void Redo() override;
    void Commit(int undone) override;

    // The bundle the body asks for: a copy of its own with the size clamped to 1 .. 7.
    static TAttributeBundle* BundleForSize(THTMLElement* body, int32_t size);

private:
    void Swap();

    TAttributeBundle* fHeld;
};

// The page's base target (TARGET of its BASE), kept by the head of the page's file context; a
// null text removes it. Do, Undo and Redo are one swap.
class TChangeBaseTargetAttributeAction : public TCommandAction {
public:
    TChangeBaseTargetAttributeAction(THTMLElement* body, THeadContext* head, const char* target);
    ~TChangeBaseTargetAttributeAction() override;

    void Do() override { Swap(); }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    void Commit(int) override;

private:
    void Swap();

    THeadContext* fHead;
    char* fHeld;
};

// The attributes of the page's form, which the file context keeps for the writer; takes the
// bundle (a null one throws kThrownMissingOrBadState). Without a file context nothing changes.
class TChangeFormAttributeAction : public TCommandAction {
public:
    TChangeFormAttributeAction(THTMLElement* body, TFileContext* file, TAttributeBundle* bundle);
    ~TChangeFormAttributeAction() override;

    void Do() override { Swap(); }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    void Commit(int) override;

private:
    void Swap();

    TFileContext* fFile;
    TAttributeBundle* fHeld;
};
