#pragma once
// CFolderDropDown, the drop-down of a details window's tool bar that lists the folders leading
// to the folder shown, each with its icon and indented by its level.

#include "platform/mfc/combo_box.h"

class CImageList;

class CFolderDropDown : public CComboBox {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
    void SetImageList(CImageList* list) { fImages = list; }
    // The item's data: the image in the low 16 bits, the level in the high ones.
    BOOL SetItemIcon(int index, int image, int level);
    bool HasFocus() const;
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    void OnSetFocus(CWnd* oldWnd);
    DECLARE_MESSAGE_MAP()

private:
    CImageList* fImages = nullptr;
    int fItemWidth = 200;
    int fItemHeight = 18;
    HWND fFocusBefore = nullptr;
};
