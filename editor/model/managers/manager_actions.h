#pragma once
// The actions a manager answers to the edit, find, spelling and extension commands. Their
// classes belong to text editing and the extensions, which install a maker; without one the
// manager answers no action to these commands.

#include <cstdint>

class TCommandAction;
class TManagerElement;

enum class TManagerActionKind {
    kCut,                    // TCutCommandAction (manager, 12)
    kCopy,                   // TCopyCommandAction (manager, 13)
    kPaste,                  // TPasteCommandAction (manager, 14)
    kClear,                  // TClearCommandAction (manager, 15)
    kPlugInFilterGlobal,     // TPlugInFilterGlobalCommandAction (root, 31, argument)
    kPlugInFilterSelection,  // TPlugInFilterSelectionCommandAction (manager, command, argument)
    kPlugInFilterCreator,    // TPlugInFilterCreatorCommandAction (manager, 34, argument)
    kPlugInFilterInserter,   // TPlugInFilterInserterCommandAction (manager, 35, argument)
    kFind,                   // TFindCommandAction (manager)
    kReplaceAll,             // TReplaceAllCommandAction (manager)
    kReplaceFind,            // TReplaceFindCommandAction (manager, flag in argument)
    kSpell,                  // TSpellCommandAction (manager)
    kAddWord,                // TAddWordCommandAction (manager)
    kChangeSpell,            // TChangeSpellCommandAction (manager, 1 in argument)
    kIgnoreAll,              // TIgnoreAllCommandAction (manager)
    kChangeAll,              // TChangeAllCommandAction (manager)
    kSiteChangeAll           // TSiteChangeAllCommandAction (manager)
};

class TManagerActionMaker {
public:
    virtual ~TManagerActionMaker() = default;
    // A new action the caller owns, or null when it cannot be made.
    virtual TCommandAction* MakeAction(TManagerActionKind kind, TManagerElement* target, long command,
                                       intptr_t argument) = 0;

    static TManagerActionMaker* Get() { return Slot(); }
    static void Install(TManagerActionMaker* maker) { Slot() = maker; }
    // The installed maker's action; null without one.
    static TCommandAction* Make(TManagerActionKind kind, TManagerElement* target, long command,
                                intptr_t argument) {
        return Slot() ? Slot()->MakeAction(kind, target, command, argument) : nullptr;
    }

private:
    static TManagerActionMaker*& Slot() {
        static TManagerActionMaker* installed = nullptr;
        return installed;
    }
};
