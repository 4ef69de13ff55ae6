/*
 * A combo box that the layer draws and drives itself. Items live in a vector of text and data;
 * fSelection is an index into it or CB_ERR, and each change invalidates the box so WM_PAINT
 * redraws the closed box. No list ever drops down: a click on the arrow moves to the next item,
 * wrapping round, and the up and down keys step without wrapping. Both go through ChooseItem,
 * which selects the item and then sends CBN_SELCHANGE and CBN_SELENDOK to the parent as
 * WM_COMMAND. With CBS_OWNERDRAWFIXED, painting the selected item is left to DrawItem.
 */
#include "platform/mfc/combo_box.h"

#include <algorithm>
#include <vector>

struct TComboItem {
    CString text;
    uintptr_t data = 0;
};
namespace {
constexpr int kComboArrowWidth = 16;
}  // namespace

struct CComboBox::TPrivate {
    std::vector<TComboItem> items;
};

CComboBox::CComboBox() : fPrivate(new TPrivate) {}
CComboBox::~CComboBox() {
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The low 16 bits, the combo styles, stay in fStyle; only the upper window-style bits reach
    // the window, with WS_CHILD added.
    fStyle = style & 0xFFFF;
    return CWnd::Create("ComboBox", nullptr, (style & ~DWORD(0xFFFF)) | WS_CHILD, rect, parent, id);
}

int CComboBox::GetCount() const { return int(fPrivate->items.size()); }
int CComboBox::AddString(const char* text) { return InsertString(-1, text); }

int CComboBox::InsertString(int index, const char* text) {
    auto& items = fPrivate->items;
    // -1, or any index past the end, appends.
    if (index < 0 || index > int(items.size()))
        index = int(items.size());
    items.insert(items.begin() + index, TComboItem{CString(text ? text : ""), 0});
    // Inserting at or before the selection moves it down with its item: with 2 selected, inserting
    // at 1 or at 2 makes it 3. CB_ERR is negative and never shifts.
    if (fSelection >= index)
        ++fSelection;
    Invalidate();
    return index;
}

int CComboBox::DeleteString(int index) {
    auto& items = fPrivate->items;
    if (index < 0 || index >= int(items.size()))
        return CB_ERR;
    items.erase(items.begin() + index);
    // Deleting the selected item clears the selection, and a later one moves up: with 3 selected,
    // deleting 1 makes it 2. The answer is the count left.
    if (fSelection == index)
        fSelection = CB_ERR;
    else if (fSelection > index)
        --fSelection;
    Invalidate();
    return int(items.size());
}

void CComboBox::ResetContent() {
    fPrivate->items.clear();
    fSelection = CB_ERR;
    Invalidate();
}

CString CComboBox::GetLBText(int index) const {
    return index >= 0 && index < GetCount() ? fPrivate->items[size_t(index)].text : CString();
}

int CComboBox::SetItemData(int index, uintptr_t data) {
    if (index < 0 || index >= GetCount())
        return CB_ERR;
    fPrivate->items[size_t(index)].data = data;
    return 0;
}

uintptr_t CComboBox::GetItemData(int index) const {
    return index >= 0 && index < GetCount() ? fPrivate->items[size_t(index)].data : 0;
}

int CComboBox::SetCurSel(int index) {
    // An out-of-range index clears the selection and answers CB_ERR.
    fSelection = index >= 0 && index < GetCount() ? index : CB_ERR;
    Invalidate();
    return fSelection;
}

// Only recorded; nothing is drawn or shown for it.
void CComboBox::ShowDropDown(BOOL show) { fDropped = show; }

void CComboBox::ChooseItem(int index) {
    if (index < 0 || index >= GetCount())
        return;
    SetCurSel(index);
    NotifyParent(CBN_SELCHANGE);
    NotifyParent(CBN_SELENDOK);
}

void CComboBox::NotifyParent(UINT code) {
    // The control id goes in the low word and the notification code in the high word.
    // OnChildNotify gets the first chance, and a TRUE answer keeps the message from the parent.
    // The handle is kept in self so that IsWindow can tell whether a handler destroyed the box
    // before the parent is told.
    WPARAM word = MAKEWPARAM(GetDlgCtrlID(), code);
    LRESULT result = 0;
    HWND self = m_hWnd;
    if (OnChildNotify(WM_COMMAND, word, reinterpret_cast<LPARAM>(self), &result))
        return;
    if (IsWindow(self))
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, word, reinterpret_cast<LPARAM>(self));
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        RECT client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
        RECT frame = client;
        dc.DrawEdge(&frame, EDGE_SUNKEN, BF_RECT);
        // The arrow button is 16 pixels wide, inset 2 from the right: with client.right 100 it
        // spans 82 to 98, so middle is 90 and the three rows of the triangle are 7, 5 and 3 pixels
        // wide, from 87, 88 and 89.
        RECT arrow{client.right - kComboArrowWidth - 2, 2, client.right - 2, client.bottom - 2};
        dc.FillSolidRect(&arrow, GetSysColor(COLOR_BTNFACE));
        dc.DrawEdge(&arrow, EDGE_RAISED, BF_RECT);
        int middle = (arrow.left + arrow.right) / 2, top = (client.bottom - 3) / 2;
        for (int row = 0; row < 3; ++row)
            dc.FillSolidRect(middle - 3 + row, top + row, 7 - 2 * row, 1, GetSysColor(COLOR_BTNTEXT));
        if (fSelection >= 0) {
            DRAWITEMSTRUCT draw{};
            draw.CtlType = ODT_COMBOBOX;
            draw.CtlID = GetDlgCtrlID();
            draw.itemID = UINT(fSelection);
            draw.itemAction = ODA_DRAWENTIRE;
            draw.itemState = ODS_COMBOBOXEDIT;
            draw.hwndItem = m_hWnd;
            draw.hDC = dc.GetSafeHdc();
            draw.rcItem = RECT{3, 3, arrow.left - 1, client.bottom - 3};
            draw.itemData = GetItemData(fSelection);
            // The clip to the item rectangle is undone by RestoreDC, so neither DrawItem nor the
            // text can draw over the arrow or the frame.
            int saved = dc.SaveDC();
            dc.IntersectClipRect(&draw.rcItem);
            if (fStyle & CBS_OWNERDRAWFIXED) {
                DrawItem(&draw);
            } else {
                CString text = GetLBText(fSelection);
                dc.SetBkMode(TRANSPARENT);
                dc.TextOut(draw.rcItem.left + 2, draw.rcItem.top, text.GetString(), text.GetLength());
            }
            dc.RestoreDC(saved);
        }
        return 0;
    }
    // Answers 1 so that no separate erase happens; WM_PAINT fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
        SetFocus();
        RECT client;
        GetClientRect(&client);
        // Only clicks in the 18 pixels at the right edge count. With 3 items, selection 2 goes to
        // 0, and no selection (CB_ERR) goes to 0.
        if (GET_X_LPARAM(lParam) >= client.right - kComboArrowWidth - 2 && GetCount() > 0)
            ChooseItem(fSelection + 1 < GetCount() ? fSelection + 1 : 0);
        return 0;
    }
    case WM_KEYDOWN:
        // Up stops at item 0 and down at the last item; down with no selection chooses item 0.
        if (int(wParam) == VK_UP && fSelection > 0)
            ChooseItem(fSelection - 1);
        else if (int(wParam) == VK_DOWN && fSelection + 1 < GetCount())
            ChooseItem(fSelection + 1);
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
