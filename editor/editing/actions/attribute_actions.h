#pragma once
// Undoable actions that trade a set of attributes in one step: an element's bundle, or the
// bundle of the page's top element for the page colours. Each holds the bundle not in use, so
// Do, Undo and Redo are one swap. And the one-way move of a text element to the current
// character set, which cannot be undone.

#include <cstdint>

#include "editor/model/elements/command_action.h"

class TAttributeBundle;
class TEditTextElement;

// Command codes of the page colours: 1005/8 + 3n.
constexpr long kFirstPageColourCommand = (1005L << 16) | 8;
constexpr long kChangeAttributesCommand = (1005L << 16) | 5;
// The code that moves a text to the current character set.
constexpr long kChangeCharsetCommand = 0x03FF7000;

class TChangeAttributeAction : public TCommandAction {
public:
    // Takes the bundle; a null one throws kThrownMissingOrBadState.
    TChangeAttributeAction(THTMLElement* target, TAttributeBundle* bundle, long command);
    ~TChangeAttributeAction() override;

    void Do() override { Swap(); }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    // The held bundle is the one not in use, whichever way the command ended.
    void Commit(int) override;

    const TAttributeBundle* GetHeld() const { return fHeld; }

protected:
    // Where the swap happens: the target's bundle.
    virtual THTMLElement* Place() const { return fTarget; }

private:
    void Swap();

    TAttributeBundle* fHeld;
};

// The page colours (TEXT, LINK, VLINK, ALINK, BGCOLOR) live in the bundle of the page's top
// element, which the target leads to.
class TChangeColorAttributeAction : public TChangeAttributeAction {
public:
    TChangeColorAttributeAction(THTMLElement* target, TAttributeBundle* bundle, long command);

protected:
    THTMLElement* Place() const override;
};

class TChangeCharsetAction : public TCommandAction {
public:
    TChangeCharsetAction(TEditTextElement* element, int32_t charset);

    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier&) override {}
    void Redo(TRangeSpecifier&) override {}
    int CanUndo() override { return 0; }

    int32_t GetCharset() const { return fCharset; }

private:
    int32_t fCharset;
};
