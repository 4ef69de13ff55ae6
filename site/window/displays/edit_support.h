#pragma once
// What every site display shares beside the site notices: the edit commands on its selection
// (cut, copy, paste, select all) and the one edit-focus display of the process that they go
// to, and the line scrolling a drag near its edges asks for.

#include "platform/win32/types.h"
#include "site/Kernel/site_iterators.h"
#include "site/Kernel/url_handle.h"

class CWnd;

class MEditSupport {
public:
    // A display that goes while it holds the edit focus leaves it empty.
    virtual ~MEditSupport();
    virtual void Cut() {}
    virtual void Copy() {}
    virtual void Paste() {}
    virtual void SelectAll() {}
    virtual int CanCut() { return 0; }
    virtual int CanCopy() { return 0; }
    virtual int CanPaste() { return 0; }
    virtual int CanSelectAll() { return 0; }
    // Appends the selected URLs.
    virtual void GetSelection(TZQArray<TURLHandle>& selection) {}
    // Where a context menu asked for by the keyboard opens, in client coordinates.
    virtual POINT GetMenuPoint() = 0;
    virtual void LoseEditFocus() = 0;
};

class MAutoScroll {
public:
    virtual ~MAutoScroll() = default;
    virtual void ScrollLineUp() = 0;
    virtual void ScrollLineDown() = 0;
    virtual void ScrollLineLeft() = 0;
    virtual void ScrollLineRight() = 0;
    // The window near whose edges a drag scrolls; NULL: the display's own.
    virtual CWnd* GetScrollFrame() { return nullptr; }
};

// Makes the display the edit-focus display; the one before, when another, loses it first.
void SetEditFocus(MEditSupport* display);
MEditSupport* GetEditFocus();
