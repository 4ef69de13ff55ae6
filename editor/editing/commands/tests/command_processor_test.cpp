/*
 * Tests of TCommandProcessor, which holds one command at a time. PostCommand runs the command's Do
 * and keeps it for undo, ToggleUndo flips it between undone and redone, and posting again or
 * calling CommitCommand commits the held command with its undone state and then deletes it.
 * TAppendAction writes each Commit and each deletion into the document's log, so the tests can
 * check what happened and in what order. The last test checks the errors thrown for a missing
 * action, a nonzero value with no target, and typing into commands and actions that do not type.
 */
#include "editor/editing/commands/command_processor.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/editing/commands/command.h"
#include "editor/editing/commands/command_context.h"
#include "editor/foundation/objects/thrown_codes.h"

namespace {

// A document of one string; the action appends a word to it, and may fail half-way.
struct TDocument {
    // The document's content; Do and Redo add to it and Undo takes from its end.
    std::string text;
    // Commit and deletion entries, each ended by ';', in the order they happened.
    std::string log;
};

// Built with no target and 0, which the base accepts; the third test shows that a nonzero value
// with no target throws.
class TAppendAction : public TCommandAction {
public:
    TAppendAction(TDocument& document, std::string word, bool fails = false)
        : TCommandAction(nullptr, 0), fDocument(document), fWord(std::move(word)), fFails(fails) {}
    // Logging the deletion shows that the processor frees the action after it commits it.
    ~TAppendAction() override { fDocument.log += "delete " + fWord + ";"; }

    void Do() override {
        // A failing action checks before it changes anything.
        if (fFails)
            throw kThrownUnsupportedOrOutOfRange;
        fDocument.text += fWord;
    }
    // Takes off as many trailing characters as the word has, so "onetwo" undone by "two" gives
    // "one"; this holds only right after a Do or Redo of the same word.
    void Undo() override { fDocument.text.resize(fDocument.text.size() - fWord.size()); }
    void Redo() override { fDocument.text += fWord; }
    // An entry such as "commit one 1" means the action was committed while it stood undone.
    void Commit(int undone) override { fDocument.log += "commit " + fWord + " " + std::to_string(undone) + ";"; }

private:
    TDocument& fDocument;
    std::string fWord;
    bool fFails;
};

// Forwards Do, Undo and Redo to its action and keeps the base TypeKey and CanContinueTyping, which
// the third test shows throwing kThrownFailure and returning 0.
class TPlainCommand : public TCommand {
public:
    using TCommand::TCommand;
    void Do() override { fAction->Do(); }
    void Undo() override { fAction->Undo(); }
    void Redo() override { fAction->Redo(); }
};

}  // namespace

TEST(CommandProcessor, HoldsOneCommandAndTogglesItsUndo) {
    TDocument document;
    TSimpleCommandContext context;
    TCommandProcessor processor;
    // With no command held, toggling changes nothing and IsUndone stays 0.
    processor.ToggleUndo();
    EXPECT_EQ(processor.IsUndone(), 0);
    EXPECT_FALSE(processor.CanUndo());
    processor.PostCommand(new TPlainCommand(&context, new TAppendAction(document, "one")));
    EXPECT_EQ(document.text, "one");
    // Posting a command marks the context as modified.
    EXPECT_EQ(context.IsModified(), 1);
    EXPECT_TRUE(processor.CanUndoMenu());
    EXPECT_FALSE(processor.CanRedoMenu());
    processor.ToggleUndo();
    EXPECT_EQ(document.text, "");
    EXPECT_TRUE(processor.CanRedoMenu());
    EXPECT_FALSE(processor.CanUndoMenu());
    processor.ToggleUndo();
    EXPECT_EQ(document.text, "one");
    EXPECT_EQ(processor.IsUndone(), 0);
    // Posting over an undone command commits it as undone and deletes it.
    processor.ToggleUndo();
    processor.PostCommand(new TPlainCommand(&context, new TAppendAction(document, "two")));
    // "one" is committed with undone 1 before it is deleted, and "two" lands on the empty text
    // left by the undo.
    EXPECT_EQ(document.log, "commit one 1;delete one;");
    EXPECT_EQ(document.text, "two");
    EXPECT_EQ(processor.IsUndone(), 0);
    // CommitCommand commits "two" as done (0), deletes it, and leaves no command held.
    processor.CommitCommand();
    EXPECT_EQ(document.log, "commit one 1;delete one;commit two 0;delete two;");
    EXPECT_EQ(processor.GetCommand(), nullptr);
}

// A command whose Do throws is not held: no undo is offered, the document is as before and
// the error reaches the caller.
TEST(CommandProcessor, ACommandWhoseDoThrowsIsNotHeldAndTheErrorPassesOn) {
    TDocument document;
    TSimpleCommandContext context;
    TCommandProcessor processor;
    processor.PostCommand(new TPlainCommand(&context, new TAppendAction(document, "kept")));
    // Cleared so that the check further down shows the failed post left the flag alone.
    context.SetModified(0);
    long thrown = -1;
    try {
        processor.PostCommand(new TPlainCommand(&context, new TAppendAction(document, "bad", true)));
    } catch (long code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, kThrownUnsupportedOrOutOfRange);
    EXPECT_EQ(processor.GetCommand(), nullptr);
    // The earlier "kept" command is no longer held either: nothing can be undone.
    EXPECT_FALSE(processor.CanUndo());
    EXPECT_FALSE(processor.CanUndoMenu());
    EXPECT_FALSE(processor.CanRedoMenu());
    EXPECT_EQ(context.IsModified(), 0);
    EXPECT_EQ(document.text, "kept");
    // The failed action learns that it stands undone, and is deleted.
    EXPECT_NE(document.log.find("commit bad 1;delete bad;"), std::string::npos);
    // With nothing held, toggling undoes nothing and "kept" stays.
    processor.ToggleUndo();
    EXPECT_EQ(document.text, "kept");
}

TEST(CommandProcessor, CommandsAndActionsRefuseWhatTheyCannotHold) {
    TSimpleCommandContext context;
    long thrown = -1;
    try {
        // A command without an action throws kThrownMissingOrBadState from its constructor.
        TPlainCommand command(&context, nullptr);
    } catch (long code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, kThrownMissingOrBadState);
    thrown = -1;
    try {
        TCommandAction action(nullptr, 3);
    } catch (long code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, kThrownMissingOrBadState);
    TCommandAction plain(nullptr, 0);
    TRangeSpecifier range;
    thrown = -1;
    try {
        // The base action does not type: TypeKey throws kThrownUnsupportedOrOutOfRange.
        plain.TypeKey(65, range);
    } catch (long code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, kThrownUnsupportedOrOutOfRange);
    TDocument document;
    TPlainCommand command(&context, new TAppendAction(document, "x"));
    thrown = -1;
    try {
        // A command that does not type throws kThrownFailure, a code other than the one the
        // action's TypeKey throws.
        command.TypeKey(65);
    } catch (long code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, kThrownFailure);
    EXPECT_EQ(command.CanContinueTyping(), 0);
}
