#pragma once
// Drop-down lists: items of a text and a data word, one of them selected; the closed control
// shows the selected item, drawn by DrawItem for an owner-drawn list. A choice made by the user
// (a click on the closed control's arrow steps through the list, the up and down keys move the
// selection) tells the parent by CBN_SELENDOK.

#include <memory>

#include "platform/mfc/window.h"
#include "platform/win32/notify_types.h"

enum : DWORD {
    CBS_DROPDOWNLIST = 0x0003,
    CBS_OWNERDRAWFIXED = 0x0010,
    CBS_HASSTRINGS = 0x0200,
    WS_VSCROLL = 0x00200000,
};
enum : int { CB_ERR = -1 };
enum : UINT { CBN_SELCHANGE = 1, CBN_SELENDOK = 9 };

class CComboBox : public CWnd {
public:
    CComboBox();
    ~CComboBox() override;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    DWORD GetStyle() const { return fStyle; }

    int GetCount() const;
    int AddString(const char* text);
    // Inserts at index (the end for -1); answers the index.
    int InsertString(int index, const char* text);
    int DeleteString(int index);
    void ResetContent();
    CString GetLBText(int index) const;
    int SetItemData(int index, uintptr_t data);
    uintptr_t GetItemData(int index) const;
    int GetCurSel() const { return fSelection; }
    int SetCurSel(int index);
    BOOL GetDroppedState() const { return fDropped; }
    void ShowDropDown(BOOL show = TRUE);

    // Chooses the item as the user would, telling the parent.
    void ChooseItem(int index);

    // Draws one item; for the closed control, itemState holds ODS_COMBOBOXEDIT.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItem) {}
    // Offered the notifications to the parent first: TRUE when the control handled them.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) { return FALSE; }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> fPrivate;
    DWORD fStyle = 0;
    int fSelection = CB_ERR;
    BOOL fDropped = FALSE;
    void NotifyParent(UINT code);
};
