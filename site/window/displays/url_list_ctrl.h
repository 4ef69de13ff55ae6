#pragma once
// CURLListCtrl, the report list from which the four list displays of a details window are
// made: the children of one URL, a row each with its status icon and label, filled and kept in
// line from a node updater, owner-drawn, sorted by column, renamed in place, with link cells,
// rows dragged out, a drop target, keys, the edit focus and the reactions to site changes.

#include <vector>

#include "platform/mfc/list_ctrl.h"
#include "site/window/displays/edit_support.h"
#include "site/window/component/site_view.h"

inline namespace brevane {
class TURL;
class TSiteURL;
}
class CUpdater;
class CURLDropTarget;
class CURLListDropTarget;
class MLinksDisplay;

class CURLListCtrl : public CListCtrl, public MSiteView, public MEditSupport, public MAutoScroll {
public:
    enum : UINT { kRenameTimer = 1, kRenameMessage = 3024, kFolderReplacedMessage = 3026 };

    CURLListCtrl();
    ~CURLListCtrl() override;

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    virtual BOOL CreateList(const RECT& rect, CWnd* parent, UINT id);
    // Appends the site URL of every selected row (NULL for an empty handle).
    virtual void GetSelectedSiteURLs(TZQArray<TSiteURL*>& urls);
    virtual void GetAllURLs(TZQArray<TURLHandle>& urls);
    virtual int CompareURLs(TURL* url1, TURL* url2, int column, int& keepOrder) = 0;
    virtual CUpdater* CreateUpdater() = 0;
    virtual void FillColumns(int row) = 0;
    virtual int GetColumnCount() = 0;
    // May change a cell's text and colour; answers the text's offset.
    virtual int AdjustCellText(int column, CString& text, COLORREF& color) { return 0; }
    virtual CURLDropTarget* CreateDropTarget() = 0;
    virtual const int* GetBackgroundGreyList() = 0;
    virtual void OpenSelection(const TZQArray<TURLHandle>& selection);
    virtual bool CanRename(int row) { return true; }
    virtual void ClickLink(int row, int column) {}
    virtual bool IsLinkColumn(int column) { return false; }
    virtual bool IsLinkAt(int row, int column) { return false; }
    // NULL: the last selected row's URL, else the folder URL.
    virtual void SelectionChanged(const TURLHandle* url);

    void SetFolderURL(const TURLHandle& url);
    TURLHandle GetFolderURL() const { return fFolderURL; }
    void SetLinksDisplay(MLinksDisplay* display) { fLinksDisplay = display; }
    void Refresh();
    void SetRow(int row, TURL* url, const CString& label);
    int FindRow(const TURLHandle& url) const;
    TURL* GetRowURL(int row) const;
    const TURLHandle* GetRowHandle(int row) const;
    void HitTestCell(POINT point, int& row, int& column, bool textOnly);
    void Sort();
    int GetSortColumn() const { return fSortColumn; }
    bool IsAscending() const { return fAscending != 0; }
    // As a click on the column's header does.
    void ClickColumn(int column);
    void SetActive(int active);
    void SelectURL(const TURLHandle& url);
    void SetMinColumnWidth(int column, int width);
    int GetPendingRenameRow() const { return fPendingRename; }
    // The drop target's URL, drawn as selected while a drag hovers over its row.
    CURLListDropTarget* GetListDropTarget() const;

    // MSiteView
    int SiteLoaded() override;
    void URLsMoved(const TZQArray<TURLHandle>& moved, const TURLHandle& destination) override { Refresh(); }
    void URLRenamed(const TURLHandle& url) override { Refresh(); }
    void URLsDeleted(const TZQArray<TURLHandle>& urls) override { Refresh(); }
    void URLsUnlinked(const TZQArray<TURLHandle>& urls) override { Refresh(); }
    void URLsAdded(int missingLinksCurrent, const TZQArray<TURLHandle>& urls, CWnd* renameIn) override;
    void URLReplaced(const TURLHandle& old, const TURLHandle& replacement) override;
    void URLStatusChanged(const TURLHandle& url) override;
    void URLReloaded(const TURLHandle& url) override { Refresh(); }
    void SettingsChanged() override { Refresh(); }
    void RefreshView() override;
    void URLRetargeted(const TURLHandle& old, const TURLHandle& replacement) override;
    void URLsGathered(const TURLHandle& folder) override { Refresh(); }
    void URLsLockChanged(const TZQArray<TURLHandle>& urls) override { Refresh(); }
    void URLsProcessed(const TZQArray<TURLHandle>& urls) override { Refresh(); }
    void ShowURLsCut(const TZQArray<TURLHandle>& urls, int normal) override;
    int GetCommandContext(TURLHandle& focus, TURLHandle& target, TZQArray<TURLHandle>& selection, CWnd*& display,
                          const int*& greyedCommands, int& viewCommands) override;
    void DoViewCommand(int command) override;

    // MEditSupport
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void SelectAll() override;
    int CanCut() override;
    int CanCopy() override;
    int CanPaste() override;
    int CanSelectAll() override { return 1; }
    void GetSelection(TZQArray<TURLHandle>& selection) override;
    POINT GetMenuPoint() override;
    void LoseEditFocus() override;

    // MAutoScroll
    void ScrollLineUp() override;
    void ScrollLineDown() override;
    void ScrollLineLeft() override;
    void ScrollLineRight() override;

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    // The errors display shows the status label alone in column 0.
    bool fStatusLabelOnly = false;
    // Starts editing the row's name (the view command and a new item's rename).
    void EditRowName(int row);
    void BeginDrag(bool right);

    int OnCreate(LPCREATESTRUCT createStruct);
    void OnDestroy();
    void OnPaint();
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnSetFocus(CWnd* oldWnd);
    void OnTimer(UINT_PTR id);
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnLButtonDblClk(UINT flags, POINT point);
    void OnRButtonDown(UINT flags, POINT point);
    LRESULT OnRenameRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnFolderReplaced(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CURLDropTarget* fDropTarget = nullptr;
    MLinksDisplay* fLinksDisplay = nullptr;
    TURLHandle fLastShown;
    POINT fMouseDown{0, 0};
    TURLHandle fFolderURL;
    std::vector<TURLHandle*> fRowHandles;
    int fSortColumn = 0;
    int fAscending = 1;
    int fEditOffset = 0;
    int fPressedRow = -1;
    int fPressedColumn = -1;
    int fActive = 1;
    int fPendingRename = -1;
    int fRowHeight = 20;
    int fNotifySelection = 1;

    static int CALLBACK_Compare(uintptr_t data1, uintptr_t data2, uintptr_t param);
    void DeleteRow(int row);
    bool IsAnchorIndented(int row);
};
