#pragma once
// TCreateLinkAction: makes a range of a text a link (at a caret it first inserts the link's text)
// and changes the target of an existing link. It is a style action setting the link bit with a
// bundle holding HREF (and TARGET); undo brings back the very styles and text there were.

#include "editor/foundation/urls/url_handle.h"
#include "editor/model/elements/style_action.h"

class TAttributeBundle;
class TEditTextElement;
class TText;

constexpr long kMakeLinkCommand = StyleCommand(1005, 2);
constexpr long kLinkTargetCommand = StyleCommand(1005, 41);

class TCreateLinkAction : public TStyleAction {
public:
    // A link to the URL; an invalid URL sets the link bit without HREF.
    TCreateLinkAction(TEditTextElement* target, const TURLHandle& url, const TRangeSpecifier& range);
    // A link with the bundle's attributes (taken), as a retargeting builds it.
    TCreateLinkAction(TEditTextElement* target, TAttributeBundle* bundle, long command, const TRangeSpecifier& range);
    ~TCreateLinkAction() override;

    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    void Commit(int undone) override;

    // The text a caret link shows: the URL's title, else its text (a file's path).
    static std::string LinkTextOf(const TURLHandle& url);

private:
    TEditTextElement* Element() const;
    // A range over exactly one embedded element that is not an image moves to its end.
    void KeepOffObjects(TRangeSpecifier& range) const;
    void InsertLinkText(TRangeSpecifier& range);

    TURLHandle fURL;
    TText* fLinkText = nullptr;
    bool fInserted = false;
};

// The retargeting of the link at the range to the target text (null removes TARGET): a new
// action, or null when the link has that target already or the range holds no link.
TCommandAction* MakeLinkTargetAction(TEditTextElement* target, const char* newTarget, const TRangeSpecifier& range);
