#pragma once
// List views in report form: rows of an icon and texts under a header of columns, selected and
// focused by mouse and keys, sorted by a comparison of their item data, their first column's
// text edited in place, and dragged out. The control tells of what happens by WM_NOTIFY
// notifications, which it first offers to itself (OnChildNotify, as a reflected notification)
// and else sends to its parent. With LVS_OWNERDRAWFIXED every row is drawn by DrawItem.

#include <functional>
#include <memory>

#include "platform/mfc/window.h"
#include "platform/win32/image_list.h"
#include "platform/win32/notify_types.h"

enum : DWORD {
    LVS_REPORT = 0x0001,
    LVS_SHOWSELALWAYS = 0x0008,
    LVS_SHAREIMAGELISTS = 0x0040,
    LVS_EDITLABELS = 0x0200,
    LVS_OWNERDRAWFIXED = 0x0400,
};
enum : UINT {
    LVIS_FOCUSED = 0x0001,
    LVIS_SELECTED = 0x0002,
    LVIS_CUT = 0x0004,
    LVIS_DROPHILITED = 0x0008,
    LVIS_OVERLAYMASK = 0x0F00,
};
enum : UINT { LVIF_TEXT = 0x0001, LVIF_IMAGE = 0x0002, LVIF_PARAM = 0x0004, LVIF_STATE = 0x0008 };
enum : UINT { LVNI_ALL = 0x0000, LVNI_FOCUSED = 0x0001, LVNI_SELECTED = 0x0002 };
enum : int { LVSIL_NORMAL = 0, LVSIL_SMALL = 1 };
enum : int { LVCFMT_LEFT = 0 };
enum : UINT { LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2 };
enum : UINT { LVHT_NOWHERE = 0x0001, LVHT_ONITEMICON = 0x0002, LVHT_ONITEMLABEL = 0x0004, LVHT_ONITEM = 0x0006 };
enum : int {
    LVN_ITEMCHANGED = -101,
    LVN_BEGINLABELEDIT = -105,
    LVN_ENDLABELEDIT = -106,
    LVN_COLUMNCLICK = -108,
    LVN_BEGINDRAG = -109,
    LVN_BEGINRDRAG = -111,
};
constexpr UINT INDEXTOOVERLAYMASK_LV(int overlay) { return UINT(overlay) << 8; }

struct LVITEM {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    const char* pszText;  // the text to set; for an end-edit notification the edited text, NULL when cancelled
    int iImage;
    uintptr_t lParam;
};
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    uintptr_t lParam;
};
struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};
typedef int (*PFNLVCOMPARE)(uintptr_t, uintptr_t, uintptr_t);

class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    // The header row's height in pixels.
    static constexpr int kHeaderHeight = 20;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    DWORD GetStyle() const { return fStyle; }
    BOOL ModifyStyle(DWORD remove, DWORD add);

    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
    int GetHeaderItemCount() const;
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    CString GetColumnHeading(int column) const;

    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;

    int GetItemCount() const;
    // Inserts a row at index (the end when beyond it); answers its index, -1 on failure.
    int InsertItem(int index, const char* text, int image = -1);
    int InsertItem(const LVITEM* item);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    BOOL SetItem(const LVITEM* item);
    BOOL SetItemText(int item, int subItem, const char* text);
    CString GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, uintptr_t data);
    uintptr_t GetItemData(int item) const;
    int GetItemImage(int item) const;
    // Sends LVN_ITEMCHANGED for a change of state.
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    // The next row after start (from the first with -1) with all the flags' states.
    int GetNextItem(int start, UINT flags) const;
    UINT GetSelectedCount() const;

    // Rectangles in client coordinates: the whole row, its icon or its first column's label.
    BOOL GetItemRect(int item, RECT* rect, UINT code) const;
    int HitTest(POINT point, UINT* flags = nullptr) const;
    int GetTopIndex() const { return fTop; }
    int GetCountPerPage() const;
    BOOL EnsureVisible(int item, BOOL partialOK);
    // Scrolls by whole rows vertically (size.cy pixels, rounded to rows) and by pixels sideways.
    BOOL Scroll(SIZE size);
    int GetScrollX() const { return fScrollX; }
    BOOL RedrawItems(int first, int last);
    BOOL Update(int item);

    // Sorts the rows by compare(data1, data2, param), keeping equal rows in their order.
    BOOL SortItems(PFNLVCOMPARE compare, uintptr_t param);

    // Opens the edit box over the row's first column after LVN_BEGINLABELEDIT allowed it.
    CWnd* EditLabel(int item);
    // The edit box while a label is edited, else NULL.
    CWnd* GetEditControl() const;
    CString GetEditText() const;
    void SetEditText(const char* text);
    void SetEditSelection(int start, int end);
    // Ends the edit as Enter (cancel FALSE) or Escape would: LVN_ENDLABELEDIT tells the text.
    void EndEditLabelNow(BOOL cancel);

    // A one-picture image list of the row's icon and label, and its top left in the client area.
    CImageList* CreateDragImage(int item, POINT* upperLeft);

    // A reflected notification: TRUE when the control handled it itself.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Draws one row of an owner-drawn list.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem) {}

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Sends a notification: to OnChildNotify first, then to the parent.
    LRESULT Notify(NMHDR* header);
    int RowHeight() const;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> fPrivate;
    DWORD fStyle = 0;
    int fTop = 0;
    int fScrollX = 0;

    void PaintList();
    void PaintRow(CDC& dc, int item);
    void PressAt(UINT flags, POINT point, bool right);
    int NotifyList(int code, int item, int subItem, POINT point, UINT newState = 0, UINT oldState = 0,
                   UINT changed = 0);
    void SetState(int item, UINT state, UINT mask, bool notify);
    void LayoutEdit();
    friend struct TListCtrlEditHooks;
};
