/*
 * Implements an owner-drawn combo box whose items each show an icon and a label indented by a
 * level, and which hands focus back to the previous window after a confirmed choice. SetItemIcon
 * packs image and level into the item data that DrawItem unpacks; OnSetFocus records where focus
 * came from and OnChildNotify restores it on CBN_SELENDOK.
 */
#include "site/window/chooser/folder_drop_down.h"

#include "platform/win32/image_list.h"

BEGIN_MESSAGE_MAP(CFolderDropDown, CComboBox)
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

BOOL CFolderDropDown::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Owner-drawn, fixed-height drop-down list with strings is forced whatever style is passed;
    // the given rect is then replaced by a 200 by 200 box at the origin.
    if (!CComboBox::Create(style | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, rect, parent, id))
        return FALSE;
    MoveWindow(0, 0, 200, 200);
    return TRUE;
}

BOOL CFolderDropDown::SetItemIcon(int index, int image, int level) {
    // Level 2 and image 5 pack to 0x20005; only the image's low 16 bits are kept.
    return SetItemData(index, uintptr_t((uint32_t(level) << 16) | (uint32_t(image) & 0xFFFF))) != CB_ERR;
}

bool CFolderDropDown::HasFocus() const {
    HWND focus = ::GetFocus();
    // Walks up from the focused window, so focus on the box or on any of its descendants counts.
    for (CWnd* at = CWnd::FromHandle(focus); at; at = at->GetParent())
        if (at == this)
            return true;
    return false;
}

void CFolderDropDown::MeasureItem(LPMEASUREITEMSTRUCT measure) {
    measure->itemWidth = UINT(fItemWidth);
    measure->itemHeight = UINT(fItemHeight);
}

void CFolderDropDown::OnSetFocus(CWnd* oldWnd) {
    // Recorded before Default, which lets the combo box handle the focus as usual.
    fFocusBefore = oldWnd ? oldWnd->GetSafeHwnd() : nullptr;
    Default();
}

BOOL CFolderDropDown::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
    // A confirmed choice gives the focus back to the window that had it; the parent still hears.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK && fFocusBefore) {
        if (CWnd* before = CWnd::FromHandle(fFocusBefore))
            before->SetFocus();
        // Cleared so a recorded window gets focus back once.
        fFocusBefore = nullptr;
    }
    return FALSE;
}

void CFolderDropDown::DrawItem(LPDRAWITEMSTRUCT draw) {
    // An id of -1 means there is no item to draw.
    if (int(draw->itemID) == -1)
        return;
    CDC* dc = CDC::FromHandle(draw->hDC);
    if (!dc)
        return;
    bool selected = (draw->itemState & ODS_SELECTED) != 0;
    COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    RECT rect = draw->rcItem;
    dc->FillSolidRect(&rect, back);
    uint32_t data = uint32_t(draw->itemData);
    int level = int(data >> 16), image = int(data & 0xFFFF);
    // List items are indented 10 pixels per level; the selection field draws its item flush left.
    int left = rect.left + ((draw->itemState & ODS_COMBOBOXEDIT) ? 0 : 10 * level);
    if (fImages) {
        fImages->Draw(dc, image, POINT{left + 2, rect.top + 1}, selected ? ILD_SELECTED : ILD_NORMAL);
        left += fImages->GetImageSize().cx + 5;
    }
    CString label = GetLBText(int(draw->itemID));
    SIZE extent = dc->GetTextExtent(label.GetString(), label.GetLength());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    // The label sits on the bottom edge of the item rectangle.
    dc->TextOut(left, rect.bottom - extent.cy, label.GetString(), label.GetLength());
}
