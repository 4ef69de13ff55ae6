#pragma once
// A main window of the tests' own: it hands the component message to the host, as the editor's
// main frame does, and records the kind of every request it carried.

#include <vector>

#include "editor/embedding/components/component.h"
#include "platform/mfc/message_map.h"
#include "platform/mfc/window.h"
#include "platform/win32/component_message.h"

class CHostWindow : public CWnd {
public:
    std::vector<WPARAM> kinds;

protected:
    LRESULT OnComponent(WPARAM kind, LPARAM request) {
        kinds.push_back(kind);
        if (TComponentHost* host = TComponentHost::Get())
            host->OnComponentMessage(static_cast<unsigned>(kind), reinterpret_cast<TComponentRequest*>(request));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Defines the window's message map; one test source of the program says it.
#define DEFINE_HOST_WINDOW_MESSAGE_MAP()      \
    BEGIN_MESSAGE_MAP(CHostWindow, CWnd)      \
    ON_MESSAGE(kComponentMessage, OnComponent) \
    END_MESSAGE_MAP()
