#pragma once
// A page body read from HTML in an off-screen window, for the tests of the editing actions.

#include <gtest/gtest.h>

#include <string>

#include "editor/editing/commands/command_context.h"
#include "editor/editing/commands/command_processor.h"
#include "editor/editing/commands/html_command.h"
#include "editor/editing/text_element/edit_text_element.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/model/managers/tests/page_test_support.h"
#include "editor/model/managers/text_manager.h"

// A page body read from HTML, shown by an editable text element in an off-screen window.
class TPageWindow {
public:
    explicit TPageWindow(const std::string& page) : read(page), view(340, 400) {
        view.root.reset(manager = new TTextManager(new TDragViewPort(&view)));
        manager->SetBounds(TRect(0, 0, 340, 400));
        element = new TEditTextElement(read.text.release(), 1);
        manager->AddChild(element);
        element->SetBounds(TRect(10, 10, 330, 390));
        manager->Activate();
    }
    ~TPageWindow() { processor.CommitCommand(); }

    std::string Html() {
        TOutputStream stream(new TMemoryBuffer(256));
        {
            THTMLWriter writer(&stream);
            writer.SetLineEnd(kLineEndLF);
            writer.WriteStyledText(static_cast<TStyledText*>(element->GetText()), nullptr);
        }
        auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
        memory->Rewind();
        return std::string(memory->GetData(), size_t(memory->GetLength()));
    }
    TRangeSpecifier Selection() {
        TRangeSpecifier range;
        manager->GetSelection(range);
        return range;
    }
    // Selects the range and runs the action as the element view posts it.
    void Run(TCommandAction* action, int32_t start, int32_t end) {
        ASSERT_NE(action, nullptr);
        manager->SetSelection(TRangeSpecifier(start, end));
        processor.PostCommand(new THTMLCommand(&context, action));
    }

    TReadPage read;
    TPageView view;
    TTextManager* manager = nullptr;
    TEditTextElement* element = nullptr;
    TSimpleCommandContext context;
    TCommandProcessor processor;
};

