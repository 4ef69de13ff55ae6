#pragma once
// A window whose root is a text manager over one editable text element, with a processor and
// a context as a document keeps them, and the typing road of the element view: a key extends
// the held typing command while it can continue, else a new typing command is posted.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/editing/commands/command_codes.h"
#include "editor/editing/commands/command_context.h"
#include "editor/editing/commands/command_processor.h"
#include "editor/editing/commands/html_command.h"
#include "editor/editing/layout/tests/layout_test_support.h"
#include "editor/editing/text_element/edit_text_element.h"
#include "editor/editing/text_element/typing_command_action.h"
#include "editor/model/managers/tests/page_test_support.h"
#include "editor/model/managers/text_manager.h"

class TTextWindow {
public:
    // The bytes in the current script's base font, laid out to the width.
    explicit TTextWindow(const std::string& bytes, int32_t width = 300, int32_t height = 200) : view(width + 20, height) {
        view.root.reset(manager = new TTextManager(new TDragViewPort(&view)));
        manager->SetBounds(TRect(0, 0, width + 20, height));
        element = new TEditTextElement(BaseFontText(bytes), 1);
        manager->AddChild(element);
        element->SetBounds(TRect(10, 10, 10 + width, height - 10));
        manager->Activate();
    }
    ~TTextWindow() {
        processor.CommitCommand();
        TTypingCommandAction::DropPendingLeadByte();
    }

    std::string Text() const {
        std::unique_ptr<char[]> bytes(element->GetView().GetTextBytes());
        return bytes.get();
    }
    TRangeSpecifier Selection() const {
        TRangeSpecifier range;
        manager->GetSelection(range);
        return range;
    }
    void Select(int32_t start, int32_t end) { manager->SetSelection(TRangeSpecifier(start, end)); }

    // One keystroke as the element view types it.
    void Type(long key) {
        if (processor.CanContinueTyping() && processor.AcceptsKey(char(key))) {
            processor.GetCommand()->TypeKey(key);
            return;
        }
        TCommandAction* action = element->DoCommand(kTypingCommand, Selection(), 0);
        auto* command = new THTMLCommand(&context, action);
        processor.PostCommand(command);
        command->TypeKey(key);
    }
    void Type(const std::string& keys) {
        for (char c : keys)
            Type(long(static_cast<unsigned char>(c)));
    }
    THTMLCommand* Held() const { return static_cast<THTMLCommand*>(processor.GetCommand()); }

    TPageView view;
    TTextManager* manager = nullptr;
    TEditTextElement* element = nullptr;
    TSimpleCommandContext context;
    TCommandProcessor processor;
};
