#pragma once
// The key handlers of text managers: TTextKeyHandler moves the caret or extends the selection
// in the manager's text element by character, word, line and page; keys it does not move by
// scroll the manager (Home and End to its top and bottom). TRootTextKeyHandler is the handler
// of a text root.

#include <cstdint>

#include "editor/model/managers/key_handler.h"

// Key codes the element view gives a handler.
enum : int32_t {
    kHomeKey = 1,
    kEndKey = 4,
    kPageUpKey = 11,
    kPageDownKey = 12,
    kLeftKey = 28,
    kRightKey = 29,
    kUpKey = 30,
    kDownKey = 31
};

class TTextKeyHandler : public TKeyHandler {
public:
    explicit TTextKeyHandler(TManagerElement* manager) : TKeyHandler(manager) {}

    TKeyHandler* Copy() const override { return new TTextKeyHandler(*this); }
    // Answers 1 when the key moved the selection or scrolled.
    int HandleKey(int32_t key, int32_t modifiers) override;

protected:
    TTextKeyHandler(const TTextKeyHandler&) = default;
    // Home and End scroll to the 5 by 5 square at the top-left or bottom-left of the manager.
    int ScrollForKey(int32_t key);
};

class TRootTextKeyHandler : public TTextKeyHandler {
public:
    explicit TRootTextKeyHandler(TManagerElement* manager) : TTextKeyHandler(manager) {}
    TKeyHandler* Copy() const override { return new TRootTextKeyHandler(*this); }

private:
    TRootTextKeyHandler(const TRootTextKeyHandler&) = default;
};

// Every manager made from now on gets a text key handler.
void InstallTextKeyHandlers();
