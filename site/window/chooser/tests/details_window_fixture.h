#pragma once
// A copy of the English Debian reference opened as the site, with details windows made over it
// as the site window makes them, and helpers that read what their lists show.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/mfc/list_ctrl.h"
#include "platform/mfc/window.h"
#include "site/Kernel/site_url.h"
#include "site/window/chooser/details_frame.h"
#include "site/window/chooser/display_chooser.h"
#include "site/window/displays/url_list_ctrl.h"
#include "site/window/tests/site_window_fixture.h"

class DetailsWindow : public SiteWindow {
protected:
    DetailsWindow() { EnsureGuiApplication(); }
    ~DetailsWindow() override {
        for (HWND frame : frames)
            if (CWnd* alive = CWnd::FromHandle(frame))
                alive->DestroyWindow();
        AfxPumpMessages();
    }
    CDisplayChooser* NewWindow(const TURLHandle& url) {
        CDisplayChooser* chooser = CDetailsFrame::CreateDetailsWindow("", true);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return nullptr;
        frames.push_back(FrameOf(chooser)->GetSafeHwnd());
        if (url.GetURL())
            chooser->ShowURL(url);
        AfxPumpMessages();
        return chooser;
    }
    static CDetailsFrame* FrameOf(CDisplayChooser* chooser) {
        for (CWnd* at = chooser->GetParent(); at; at = at->GetParent())
            if (auto* frame = dynamic_cast<CDetailsFrame*>(at))
                return frame;
        return nullptr;
    }
    // The URLs of the list's rows, in row order.
    static std::vector<TURL*> Rows(CURLListCtrl* list) {
        std::vector<TURL*> rows;
        for (int row = 0; row < list->GetItemCount(); ++row)
            rows.push_back(list->GetRowURL(row));
        return rows;
    }
    static std::string NameOf(TURL* url) {
        std::string path = url->GetAsFilename(1);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return std::filesystem::path(path).filename();
    }
    std::vector<HWND> frames;
};
