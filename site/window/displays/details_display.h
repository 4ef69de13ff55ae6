#pragma once
// The list displays of a details window: CDetailsDisplay lists a folder or page of the site
// with its size, kind, references, links, title and date; CErrorsDisplay, CExternalsDisplay
// and CLocalsDisplay list the missing links, the external URLs and the local files outside the
// site.

#include "site/window/displays/url_list_ctrl.h"

class CDetailsDisplay : public CURLListCtrl {
public:
    BOOL CreateList(const RECT& rect, CWnd* parent, UINT id) override;
    CUpdater* CreateUpdater() override;
    CURLDropTarget* CreateDropTarget() override;
    void FillColumns(int row) override;
    int GetColumnCount() override { return 7; }
    int AdjustCellText(int column, CString& text, COLORREF& color) override;
    bool IsLinkColumn(int column) override { return column >= 3 && column <= 5; }
    bool IsLinkAt(int row, int column) override;
    void ClickLink(int row, int column) override;
    int CompareURLs(TURL* url1, TURL* url2, int column, int& keepOrder) override;
    const int* GetBackgroundGreyList() override;
    void OpenSelection(const TZQArray<TURLHandle>& selection) override;
    bool CanRename(int row) override;

protected:
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    DECLARE_MESSAGE_MAP()
};

class CErrorsDisplay : public CURLListCtrl {
public:
    CErrorsDisplay() { fStatusLabelOnly = true; }
    BOOL CreateList(const RECT& rect, CWnd* parent, UINT id) override;
    CUpdater* CreateUpdater() override;
    CURLDropTarget* CreateDropTarget() override;
    void FillColumns(int row) override;
    int GetColumnCount() override { return 4; }
    int AdjustCellText(int column, CString& text, COLORREF& color) override;
    bool IsLinkColumn(int column) override { return column == 2; }
    bool IsLinkAt(int row, int column) override { return column == 2; }
    bool CanRename(int row) override { return false; }
    int CompareURLs(TURL* url1, TURL* url2, int column, int& keepOrder) override;
    const int* GetBackgroundGreyList() override;
    void OpenSelection(const TZQArray<TURLHandle>& selection) override;
};

class CExternalsDisplay : public CURLListCtrl {
public:
    BOOL CreateList(const RECT& rect, CWnd* parent, UINT id) override;
    CUpdater* CreateUpdater() override;
    CURLDropTarget* CreateDropTarget() override { return nullptr; }
    void FillColumns(int row) override;
    int GetColumnCount() override { return 4; }
    int AdjustCellText(int column, CString& text, COLORREF& color) override;
    bool IsLinkColumn(int column) override { return column == 2; }
    bool IsLinkAt(int row, int column) override { return column == 2; }
    int CompareURLs(TURL* url1, TURL* url2, int column, int& keepOrder) override;
    const int* GetBackgroundGreyList() override;
    void OpenSelection(const TZQArray<TURLHandle>& selection) override;
};

class CLocalsDisplay : public CURLListCtrl {
public:
    BOOL CreateList(const RECT& rect, CWnd* parent, UINT id) override;
    CUpdater* CreateUpdater() override;
    CURLDropTarget* CreateDropTarget() override { return nullptr; }
    void FillColumns(int row) override;
    int GetColumnCount() override { return 6; }
    int AdjustCellText(int column, CString& text, COLORREF& color) override;
    bool IsLinkColumn(int column) override { return column == 4; }
    bool IsLinkAt(int row, int column) override { return column == 4; }
    bool CanRename(int row) override;
    int CompareURLs(TURL* url1, TURL* url2, int column, int& keepOrder) override;
    const int* GetBackgroundGreyList() override;
    void OpenSelection(const TZQArray<TURLHandle>& selection) override;
};

// The size column's text: the kilobytes in the form of string 526; empty for folders, missing
// files and anchors.
CString SizeText(TURL* url);
// The date column's text: the modification time in the form of string 527, in the user's
// language; empty for anchors.
CString DateText(TURL* url);
// Opens the URLs in the editor: pages and files by the editor, a folder in a details window.
void OpenURLs(const TZQArray<TURLHandle>& urls);
