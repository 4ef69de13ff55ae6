/*
 * A list-view control drawn entirely by hand on a CWnd. Columns and rows are vectors in TPrivate,
 * and changes invalidate only the rows they touch. DefWindowProc handles paint, mouse, wheel and
 * key messages: presses go through PressAt and SetState to change the selection, a movement beyond
 * kListDragDistance starts a drag, and scrolling moves fTop by whole rows and fScrollX by pixels.
 * State changes and clicks become WM_NOTIFY notifications through NotifyList and Notify, which
 * first offer each one to OnChildNotify and then to the parent. Label editing places a
 * TListLineEdit in a child CListLabelEdit window over a row's label. EditLabel opens it and
 * EndEditLabelNow closes it, tracked by editRow, which inserts and deletes keep pointing at the
 * same row.
 */
#include "platform/mfc/list_ctrl.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QKeyEvent>
#include <QLineEdit>

#include "platform/mfc/src/window_widget_private.h"
#include "platform/win32/input.h"

struct TListColumn {
    CString heading;
    // Pixel width; the header and the rows are laid out by adding up these widths from the left.
    int width;
};

struct TListRow {
    // One text per column; text 0 is the label. The vector may be shorter than the column count,
    // and a missing text reads as empty.
    std::vector<CString> texts;
    // -1 means the row draws no image.
    int image = -1;
    UINT state = 0;
    // Value passed to SortItems' compare function and carried in each notification's lParam.
    uintptr_t data = 0;
};

namespace {

// A small image list taller than 16 pixels raises this to its image height plus 2.
constexpr int kListRowHeight = 18;
// The pointer must move more than this many pixels along either axis before a press becomes a
// drag.
constexpr int kListDragDistance = 4;

}  // namespace

// The edit box over a label: a line edit in a child window, which ends the edit on Enter, Escape
// or when it loses the focus.
class CListLabelEdit : public CWnd {
public:
    // Created in EditLabel with the child window's widget as its Qt parent.
    QLineEdit* fLine = nullptr;
};

struct TListCtrlEditHooks {
    // The line edit ends the list's edit through this hook instead of calling EndEditLabelNow
    // itself.
    static void End(CListCtrl* list, bool cancel) { list->EndEditLabelNow(cancel); }
};

namespace {

class TListLineEdit : public QLineEdit {
public:
    // Keeps the list's handle and looks the list up again at each event.
    TListLineEdit(QWidget* parent, HWND list) : QLineEdit(parent), fList(list) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Enter and Return commit the text and Escape cancels it. These keys never reach
        // QLineEdit.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
            if (auto* list = dynamic_cast<CListCtrl*>(CWnd::FromHandle(fList)))
                TListCtrlEditHooks::End(list, event->key() == Qt::Key_Escape);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // EndEditLabelNow takes the box out of the list before hiding it, so the focus-out this
        // causes finds no edit control and does not end the edit a second time.
        if (auto* list = dynamic_cast<CListCtrl*>(CWnd::FromHandle(fList)))
            if (list->GetEditControl() != nullptr)
                TListCtrlEditHooks::End(list, false);
    }

private:
    HWND fList;
};

}  // namespace

struct CListCtrl::TPrivate {
    std::vector<TListColumn> columns;
    std::vector<TListRow> rows;
    CImageList* smallImages = nullptr;
    CImageList* normalImages = nullptr;
    // The press that may become a click or a drag.
    bool pressed = false;
    bool rightPressed = false;
    bool dragged = false;
    // Row under the last press, or -1 when the press missed every row.
    int pressRow = -1;
    POINT pressPoint{0, 0};
    // Set when a left press lands on a row that is already selected; the release then keeps only
    // that row selected.
    bool collapseOnRelease = false;
    // Row from which Shift-click ranges start; -1 when there is none.
    int anchor = -1;
    std::unique_ptr<CListLabelEdit> edit;
    // Row whose label is being edited; -1 while no box is open.
    int editRow = -1;
};

CListCtrl::CListCtrl() : fPrivate(new TPrivate) {}

CListCtrl::~CListCtrl() {
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The low 16 bits are list styles and are kept in fStyle; only the high bits go to
    // CWnd::Create. 0x50000001 keeps 0x0001 here and passes 0x50000000.
    fStyle = style & 0xFFFF;
    return CWnd::Create("SysListView32", nullptr, style & ~DWORD(0xFFFF), rect, parent, id);
}

BOOL CListCtrl::ModifyStyle(DWORD remove, DWORD add) {
    DWORD old = fStyle;
    fStyle = (fStyle & ~remove) | add;
    // Changes only the list styles kept in fStyle and reports whether they changed.
    return old != fStyle;
}

int CListCtrl::InsertColumn(int column, const char* heading, int, int width) {
    auto& columns = fPrivate->columns;
    // An out-of-range position is clamped, so inserting at 7 when there are 2 columns appends at
    // 2. A negative width becomes 60.
    column = std::clamp(column, 0, int(columns.size()));
    CString text(heading ? heading : "");
    if (width < 0)
        width = 60;
    columns.insert(columns.begin() + column, TListColumn{text, width});
    // Texts shift only in rows long enough to reach the column. A shorter row has no text at or
    // beyond it, so its texts stay aligned.
    for (TListRow& row : fPrivate->rows)
        if (size_t(column) <= row.texts.size())
            row.texts.insert(row.texts.begin() + column, CString());
    Invalidate();
    return column;
}

int CListCtrl::GetHeaderItemCount() const { return int(fPrivate->columns.size()); }

int CListCtrl::GetColumnWidth(int column) const {
    return column >= 0 && column < GetHeaderItemCount() ? fPrivate->columns[size_t(column)].width : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetHeaderItemCount())
        return FALSE;
    fPrivate->columns[size_t(column)].width = std::max(width, 0);
    Invalidate();
    return TRUE;
}

CString CListCtrl::GetColumnHeading(int column) const {
    return column >= 0 && column < GetHeaderItemCount() ? fPrivate->columns[size_t(column)].heading : CString();
}

CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
    CImageList*& slot = kind == LVSIL_SMALL ? fPrivate->smallImages : fPrivate->normalImages;
    CImageList* old = slot;
    slot = list;
    Invalidate();
    return old;
}

CImageList* CListCtrl::GetImageList(int kind) const {
    return kind == LVSIL_SMALL ? fPrivate->smallImages : fPrivate->normalImages;
}

int CListCtrl::GetItemCount() const { return int(fPrivate->rows.size()); }

int CListCtrl::InsertItem(int index, const char* text, int image) {
    LVITEM item{LVIF_TEXT | LVIF_IMAGE, index, 0, 0, 0, text, image, 0};
    return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEM* item) {
    if (item == nullptr)
        return -1;
    auto& rows = fPrivate->rows;
    int index = std::clamp(item->iItem, 0, int(rows.size()));
    TListRow row;
    // Every row has at least the label slot, even before any column exists.
    row.texts.resize(std::max<size_t>(fPrivate->columns.size(), 1));
    if (item->mask & LVIF_TEXT)
        row.texts[0] = item->pszText ? item->pszText : "";
    if (item->mask & LVIF_IMAGE)
        row.image = item->iImage;
    if (item->mask & LVIF_PARAM)
        row.data = item->lParam;
    if (item->mask & LVIF_STATE)
        row.state = item->state & item->stateMask;
    rows.insert(rows.begin() + index, std::move(row));
    // Rows at or after the insertion point move down one, so the anchor and the edited row follow
    // them. With anchor 3, an insert at 2 makes it 4, and -1 never moves.
    if (fPrivate->anchor >= index)
        ++fPrivate->anchor;
    if (fPrivate->editRow >= index)
        ++fPrivate->editRow;
    Invalidate();
    return index;
}

BOOL CListCtrl::DeleteItem(int item) {
    auto& rows = fPrivate->rows;
    if (item < 0 || item >= int(rows.size()))
        return FALSE;
    // An edit on the row being deleted is cancelled before the row goes away.
    if (item == fPrivate->editRow)
        EndEditLabelNow(TRUE);
    rows.erase(rows.begin() + item);
    if (fPrivate->editRow > item)
        --fPrivate->editRow;
    // The anchor is cleared only when it no longer names a row.
    if (fPrivate->anchor >= int(rows.size()))
        fPrivate->anchor = -1;
    // Keeps the top row on an existing row, or at 0 when the list is empty.
    fTop = std::clamp(fTop, 0, std::max(0, int(rows.size()) - 1));
    Invalidate();
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    if (fPrivate->editRow >= 0)
        EndEditLabelNow(TRUE);
    fPrivate->rows.clear();
    fPrivate->anchor = -1;
    fTop = 0;
    Invalidate();
    return TRUE;
}

BOOL CListCtrl::SetItem(const LVITEM* item) {
    if (item == nullptr || item->iItem < 0 || item->iItem >= GetItemCount())
        return FALSE;
    TListRow& row = fPrivate->rows[size_t(item->iItem)];
    if (item->mask & LVIF_TEXT)
        SetItemText(item->iItem, item->iSubItem, item->pszText);
    // Only the item itself has an image; for subitems the image field is ignored.
    if ((item->mask & LVIF_IMAGE) && item->iSubItem == 0)
        row.image = item->iImage;
    if (item->mask & LVIF_PARAM)
        row.data = item->lParam;
    if (item->mask & LVIF_STATE)
        SetState(item->iItem, item->state, item->stateMask, true);
    RedrawItems(item->iItem, item->iItem);
    return TRUE;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
    if (item < 0 || item >= GetItemCount() || subItem < 0)
        return FALSE;
    TListRow& row = fPrivate->rows[size_t(item)];
    if (size_t(subItem) >= row.texts.size())
        row.texts.resize(size_t(subItem) + 1);
    row.texts[size_t(subItem)] = text ? text : "";
    RedrawItems(item, item);
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    if (item < 0 || item >= GetItemCount() || subItem < 0)
        return CString();
    const TListRow& row = fPrivate->rows[size_t(item)];
    return size_t(subItem) < row.texts.size() ? row.texts[size_t(subItem)] : CString();
}

BOOL CListCtrl::SetItemData(int item, uintptr_t data) {
    if (item < 0 || item >= GetItemCount())
        return FALSE;
    fPrivate->rows[size_t(item)].data = data;
    return TRUE;
}

uintptr_t CListCtrl::GetItemData(int item) const {
    return item >= 0 && item < GetItemCount() ? fPrivate->rows[size_t(item)].data : 0;
}

int CListCtrl::GetItemImage(int item) const {
    return item >= 0 && item < GetItemCount() ? fPrivate->rows[size_t(item)].image : -1;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    // -1 applies the state to every row.
    if (item == -1) {
        for (int i = 0; i < GetItemCount(); ++i)
            SetState(i, state, mask, true);
        return TRUE;
    }
    if (item < 0 || item >= GetItemCount())
        return FALSE;
    SetState(item, state, mask, true);
    return TRUE;
}

void CListCtrl::SetState(int item, UINT state, UINT mask, bool notify) {
    TListRow& row = fPrivate->rows[size_t(item)];
    UINT old = row.state;
    UINT now = (old & ~mask) | (state & mask);
    // Focus belongs to one row at a time. Giving it to this row takes it from every other row,
    // each with its own redraw and notification, even when this row already had it.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        for (size_t i = 0; i < fPrivate->rows.size(); ++i)
            if (int(i) != item && (fPrivate->rows[i].state & LVIS_FOCUSED)) {
                UINT was = fPrivate->rows[i].state;
                fPrivate->rows[i].state &= ~UINT(LVIS_FOCUSED);
                RedrawItems(int(i), int(i));
                if (notify)
                    NotifyList(LVN_ITEMCHANGED, int(i), 0, POINT{0, 0}, fPrivate->rows[i].state, was, LVIF_STATE);
            }
    // No redraw or notification when the bits are unchanged.
    if (now == old)
        return;
    row.state = now;
    RedrawItems(item, item);
    if (notify)
        NotifyList(LVN_ITEMCHANGED, item, 0, POINT{0, 0}, now, old, LVIF_STATE);
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    return item >= 0 && item < GetItemCount() ? fPrivate->rows[size_t(item)].state & mask : 0;
}

int CListCtrl::GetNextItem(int start, UINT flags) const {
    UINT wanted = 0;
    if (flags & LVNI_SELECTED)
        wanted |= LVIS_SELECTED;
    if (flags & LVNI_FOCUSED)
        wanted |= LVIS_FOCUSED;
    // The search starts after start, so -1 begins at row 0. With neither flag set, wanted is 0 and
    // the next row matches.
    for (int i = std::max(start + 1, 0); i < GetItemCount(); ++i)
        if ((fPrivate->rows[size_t(i)].state & wanted) == wanted)
            return i;
    return -1;
}

UINT CListCtrl::GetSelectedCount() const {
    UINT count = 0;
    for (const TListRow& row : fPrivate->rows)
        count += (row.state & LVIS_SELECTED) ? 1 : 0;
    return count;
}

int CListCtrl::RowHeight() const {
    int height = kListRowHeight;
    if (fPrivate->smallImages != nullptr)
        height = std::max(height, int(fPrivate->smallImages->GetImageSize().cy) + 2);
    return height;
}

BOOL CListCtrl::GetItemRect(int item, RECT* rect, UINT code) const {
    if (rect == nullptr || item < 0 || item >= GetItemCount())
        return FALSE;
    int width = 0;
    for (const TListColumn& column : fPrivate->columns)
        width += column.width;
    // Rows are stacked below the header, counted from the top row, so rows above fTop get tops
    // above the header. With fTop 5 and row height 18, row 7 starts 36 pixels below the header.
    int top = kHeaderHeight + (item - fTop) * RowHeight();
    int left = -fScrollX;
    *rect = RECT{left, top, left + width, top + RowHeight()};
    int first = GetColumnWidth(0);
    // The icon occupies 16 pixels starting 2 in. The label runs from 19 to the end of the first
    // column, and is empty when that column is narrower than 19.
    if (code == LVIR_ICON)
        *rect = RECT{left + 2, top, left + 2 + 16, top + RowHeight()};
    else if (code == LVIR_LABEL)
        *rect = RECT{left + 19, top, left + std::max(first, 19), top + RowHeight()};
    return TRUE;
}

int CListCtrl::HitTest(POINT point, UINT* flags) const {
    if (flags)
        *flags = LVHT_NOWHERE;
    if (point.y < kHeaderHeight)
        return -1;
    // Integer division maps y to a row: 40 pixels below the header at height 18 is row fTop + 2.
    int row = fTop + (point.y - kHeaderHeight) / RowHeight();
    if (row < 0 || row >= GetItemCount())
        return -1;
    RECT bounds;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    if (point.x < bounds.left || point.x >= bounds.right)
        return -1;
    if (flags)
        *flags = point.x < bounds.left + 19 ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return row;
}

int CListCtrl::GetCountPerPage() const {
    RECT client;
    GetClientRect(&client);
    // Counts only rows that fit entirely below the header.
    return std::max(0, (client.bottom - kHeaderHeight) / RowHeight());
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOK) {
    if (item < 0 || item >= GetItemCount())
        return FALSE;
    // Scrolls as little as needed, bringing the row to the top or to the bottom of the page; a
    // page is at least one row.
    int page = std::max(GetCountPerPage(), 1);
    if (item < fTop)
        fTop = item;
    else if (item >= fTop + page)
        fTop = item - page + 1;
    Invalidate();
    LayoutEdit();
    return TRUE;
}

BOOL CListCtrl::Scroll(SIZE size) {
    // Pixels become whole rows, but any non-zero move shorter than a row still moves one: cy 10 at
    // height 18 moves 1 row.
    int rows = size.cy / RowHeight();
    if (size.cy != 0 && rows == 0)
        rows = size.cy > 0 ? 1 : -1;
    // The top row stops where the last page is full.
    int most = std::max(0, GetItemCount() - GetCountPerPage());
    fTop = std::clamp(fTop + rows, 0, most);
    int width = 0;
    for (const TListColumn& column : fPrivate->columns)
        width += column.width;
    RECT client;
    GetClientRect(&client);
    // Horizontal scrolling stops where the right edge of the last column meets the client edge.
    fScrollX = std::clamp(fScrollX + size.cx, 0, std::max(0, width - int(client.right)));
    Invalidate();
    LayoutEdit();
    return TRUE;
}

BOOL CListCtrl::RedrawItems(int first, int last) {
    if (m_hWnd == nullptr)
        return FALSE;
    // Rows above the top are not shown and are skipped; the loop stops at the first row below the
    // client area. Each row is invalidated across the full width.
    for (int i = std::max(first, fTop); i <= last && i < GetItemCount(); ++i) {
        RECT bounds;
        GetItemRect(i, &bounds, LVIR_BOUNDS);
        RECT client;
        GetClientRect(&client);
        if (bounds.top >= client.bottom)
            break;
        bounds.left = 0;
        bounds.right = client.right;
        InvalidateRect(&bounds, TRUE);
    }
    return TRUE;
}

BOOL CListCtrl::Update(int item) { return RedrawItems(item, item); }

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, uintptr_t param) {
    if (compare == nullptr)
        return FALSE;
    std::stable_sort(fPrivate->rows.begin(), fPrivate->rows.end(),
                     [&](const TListRow& a, const TListRow& b) { return compare(a.data, b.data, param) < 0; });
    // Row indices change with the sort, so the anchor no longer means anything.
    fPrivate->anchor = -1;
    Invalidate();
    return TRUE;
}

CWnd* CListCtrl::EditLabel(int item) {
    if (item < 0 || item >= GetItemCount() || m_hWnd == nullptr)
        return nullptr;
    if (fPrivate->editRow >= 0)
        EndEditLabelNow(FALSE);
    SetFocus();
    EnsureVisible(item, FALSE);
    NMLVDISPINFO info{};
    info.hdr.code = LVN_BEGINLABELEDIT;
    info.item.iItem = item;
    info.item.mask = LVIF_TEXT | LVIF_PARAM;
    CString text = GetItemText(item, 0);
    // Points at the local copy, which stays valid for the whole notification.
    info.item.pszText = text.GetString();
    info.item.lParam = GetItemData(item);
    // The edit box exists while the notification runs, so the owner may fill and subclass it.
    auto edit = std::make_unique<CListLabelEdit>();
    RECT label;
    GetItemRect(item, &label, LVIR_LABEL);
    if (!edit->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, label, this, 1))
        return nullptr;
    CWndWidget* widget = AfxWidgetOf(edit->m_hWnd);
    edit->fLine = new TListLineEdit(widget, m_hWnd);
    edit->fLine->setText(QString::fromLocal8Bit(text.GetString()));
    edit->fLine->setGeometry(0, 0, label.right - label.left, label.bottom - label.top);
    edit->fLine->show();
    fPrivate->edit = std::move(edit);
    fPrivate->editRow = item;
    // A non-zero answer to LVN_BEGINLABELEDIT refuses the edit, and the box is destroyed at once.
    if (Notify(&info.hdr) != 0) {
        fPrivate->edit.reset();
        fPrivate->editRow = -1;
        return nullptr;
    }
    fPrivate->edit->fLine->setFocus();
    return fPrivate->edit.get();
}

CWnd* CListCtrl::GetEditControl() const { return fPrivate->edit.get(); }

CString CListCtrl::GetEditText() const {
    if (!fPrivate->edit)
        return CString();
    return CString(fPrivate->edit->fLine->text().toLocal8Bit().constData());
}

void CListCtrl::SetEditText(const char* text) {
    if (fPrivate->edit)
        fPrivate->edit->fLine->setText(QString::fromLocal8Bit(text ? text : ""));
}

void CListCtrl::SetEditSelection(int start, int end) {
    // QLineEdit takes a start and a length: (2, 5) selects 3 characters, and an end before the
    // start selects none.
    if (fPrivate->edit)
        fPrivate->edit->fLine->setSelection(start, std::max(0, end - start));
}

void CListCtrl::EndEditLabelNow(BOOL cancel) {
    if (!fPrivate->edit)
        return;
    // The box goes first, so that a notification that opens another one does not meet it.
    std::unique_ptr<CListLabelEdit> edit = std::move(fPrivate->edit);
    int row = fPrivate->editRow;
    fPrivate->editRow = -1;
    // The text is taken before the box is destroyed.
    CString text(edit->fLine->text().toLocal8Bit().constData());
    edit->fLine->hide();
    edit->DestroyWindow();
    NMLVDISPINFO info{};
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.iItem = row;
    info.item.mask = LVIF_TEXT | LVIF_PARAM;
    // A cancelled edit reports null text.
    info.item.pszText = cancel ? nullptr : text.GetString();
    info.item.lParam = GetItemData(row);
    // The text is stored only when the owner answers non-zero and the edit was not cancelled.
    if (Notify(&info.hdr) != 0 && !cancel)
        SetItemText(row, 0, text);
    RedrawItems(row, row);
}

// Called after scrolling, so the box follows its label.
void CListCtrl::LayoutEdit() {
    if (!fPrivate->edit)
        return;
    RECT label;
    GetItemRect(fPrivate->editRow, &label, LVIR_LABEL);
    fPrivate->edit->MoveWindow(label);
    fPrivate->edit->fLine->setGeometry(0, 0, label.right - label.left, label.bottom - label.top);
}

CImageList* CListCtrl::CreateDragImage(int item, POINT* upperLeft) {
    RECT label;
    if (!GetItemRect(item, &label, LVIR_LABEL))
        return nullptr;
    CString text = GetItemText(item, 0);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    SIZE extent = memory.GetTextExtent(text.GetString(), text.GetLength());
    // Room for the 19-pixel icon space, the text, and 4 pixels of margin.
    int width = 19 + extent.cx + 4, height = RowHeight();
    CBitmap bitmap;
    bitmap.CreateBitmap(width, height, 1, 32, nullptr);
    CBitmap* old = memory.SelectObject(&bitmap);
    // Magenta fills the background, and Add uses it as the mask colour, so only the icon and the
    // text remain visible.
    memory.FillSolidRect(0, 0, width, height, RGB(255, 0, 255));
    if (fPrivate->smallImages)
        fPrivate->smallImages->Draw(&memory, GetItemImage(item), POINT{2, 0}, ILD_NORMAL);
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(RGB(0, 0, 0));
    memory.TextOut(21, (height - extent.cy) / 2, text.GetString(), text.GetLength());
    memory.SelectObject(old);
    // The new image list goes to the caller.
    auto* list = new CImageList;
    list->Create(width, height, ILC_COLOR32 | ILC_MASK, 1, 0);
    list->Add(&bitmap, RGB(255, 0, 255));
    if (upperLeft) {
        RECT bounds;
        GetItemRect(item, &bounds, LVIR_BOUNDS);
        *upperLeft = POINT{bounds.left, bounds.top};
    }
    return list;
}

// By default the list handles no notification itself, so each one goes on to the parent.
BOOL CListCtrl::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

LRESULT CListCtrl::Notify(NMHDR* header) {
    header->hwndFrom = m_hWnd;
    header->idFrom = GetDlgCtrlID();
    LRESULT result = 0;
    // The handle is kept because OnChildNotify may destroy the window; IsWindow then stops the
    // message before the parent is reached.
    HWND self = m_hWnd;
    if (OnChildNotify(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header), &result))
        return result;
    if (!IsWindow(self))
        return 0;
    if (CWnd* parent = GetParent())
        return parent->SendMessage(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
    return 0;
}

int CListCtrl::NotifyList(int code, int item, int subItem, POINT point, UINT newState, UINT oldState,
                          UINT changed) {
    NMLISTVIEW info{};
    info.hdr.code = code;
    info.iItem = item;
    info.iSubItem = subItem;
    info.uNewState = newState;
    info.uOldState = oldState;
    info.uChanged = changed;
    info.ptAction = point;
    // For item -1, GetItemData gives 0.
    info.lParam = GetItemData(item);
    return int(Notify(&info.hdr));
}

void CListCtrl::PressAt(UINT flags, POINT point, bool right) {
    SetFocus();
    int row = HitTest(point);
    fPrivate->pressRow = row;
    fPrivate->pressPoint = point;
    fPrivate->dragged = false;
    fPrivate->collapseOnRelease = false;
    if (row < 0) {
        // A left press on empty space clears the selection unless Control is held; a right press
        // leaves it alone.
        if (!(flags & MK_CONTROL) && !right)
            for (int i = 0; i < GetItemCount(); ++i)
                SetState(i, 0, LVIS_SELECTED, true);
        return;
    }
    bool selected = GetItemState(row, LVIS_SELECTED) != 0;
    // Control-click toggles only this row and moves the focus and the anchor to it.
    if (flags & MK_CONTROL && !right) {
        SetState(row, selected ? 0u : UINT(LVIS_SELECTED), LVIS_SELECTED, true);
        SetState(row, LVIS_FOCUSED, LVIS_FOCUSED, true);
        fPrivate->anchor = row;
        return;
    }
    if (flags & MK_SHIFT && !right && fPrivate->anchor >= 0) {
        // Shift-click selects the range from the anchor to the row, both included, and clears the
        // rest; the anchor stays. With anchor 2, a click on 5 selects rows 2 to 5.
        int low = std::min(fPrivate->anchor, row), high = std::max(fPrivate->anchor, row);
        for (int i = 0; i < GetItemCount(); ++i)
            SetState(i, i >= low && i <= high ? UINT(LVIS_SELECTED) : 0u, LVIS_SELECTED, true);
        SetState(row, LVIS_FOCUSED, LVIS_FOCUSED, true);
        return;
    }
    if (selected) {
        // A press on a selected row keeps the selection for a drag; a release narrows it.
        fPrivate->collapseOnRelease = !right;
    } else {
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != row)
                SetState(i, 0, LVIS_SELECTED, true);
        SetState(row, LVIS_SELECTED, LVIS_SELECTED, true);
    }
    SetState(row, LVIS_FOCUSED, LVIS_FOCUSED, true);
    fPrivate->anchor = row;
}

void CListCtrl::PaintRow(CDC& dc, int item) {
    RECT bounds;
    GetItemRect(item, &bounds, LVIR_BOUNDS);
    const TListRow& row = fPrivate->rows[size_t(item)];
    // An owner-drawn list hands the whole row to DrawItem, with the DC state saved and restored
    // around the call.
    if (fStyle & LVS_OWNERDRAWFIXED) {
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_LISTVIEW;
        draw.CtlID = GetDlgCtrlID();
        draw.itemID = UINT(item);
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = ((row.state & LVIS_SELECTED) ? UINT(ODS_SELECTED) : 0u) | ((row.state & LVIS_FOCUSED) ? UINT(ODS_FOCUS) : 0u);
        draw.hwndItem = m_hWnd;
        draw.hDC = dc.GetSafeHdc();
        draw.rcItem = bounds;
        draw.itemData = row.data;
        int saved = dc.SaveDC();
        DrawItem(&draw);
        dc.RestoreDC(saved);
        return;
    }
    bool selected = (row.state & LVIS_SELECTED) != 0;
    int left = bounds.left;
    for (int column = 0; column < GetHeaderItemCount(); ++column) {
        int width = fPrivate->columns[size_t(column)].width;
        RECT cell{left, bounds.top, left + width, bounds.bottom};
        int saved = dc.SaveDC();
        dc.IntersectClipRect(&cell);
        int textLeft = left + 2;
        if (column == 0) {
            if (fPrivate->smallImages && row.image >= 0)
                fPrivate->smallImages->Draw(&dc, row.image, POINT{left + 2, bounds.top},
                                            (selected ? ILD_SELECTED : ILD_NORMAL) | (row.state & LVIS_OVERLAYMASK));
            textLeft = left + 21;
            // Only the label part of the first column is highlighted, not the icon or the other
            // columns.
            if (selected)
                dc.FillSolidRect(left + 19, bounds.top, width - 19, bounds.bottom - bounds.top, GetSysColor(COLOR_HIGHLIGHT));
        }
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(selected && column == 0 ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
        const CString& text = size_t(column) < row.texts.size() ? row.texts[size_t(column)] : CString();
        dc.TextOut(textLeft, bounds.top + 1, text.GetString(), text.GetLength());
        dc.RestoreDC(saved);
        left += width;
    }
}

void CListCtrl::PaintList() {
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
    // One row more than fits, so that a partly visible row at the bottom is drawn.
    int page = GetCountPerPage() + 1;
    for (int i = fTop; i < GetItemCount() && i <= fTop + page; ++i)
        PaintRow(dc, i);
    // The header over the rows.
    dc.FillSolidRect(0, 0, client.right, kHeaderHeight, GetSysColor(COLOR_BTNFACE));
    int left = -fScrollX;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    for (const TListColumn& column : fPrivate->columns) {
        RECT cell{left, 0, left + column.width, kHeaderHeight};
        dc.DrawEdge(&cell, EDGE_RAISED, BF_RECT);
        int saved = dc.SaveDC();
        dc.IntersectClipRect(cell.left + 2, 0, cell.right - 2, kHeaderHeight);
        dc.TextOut(left + 6, 3, column.heading.GetString(), column.heading.GetLength());
        dc.RestoreDC(saved);
        left += column.width;
    }
}

LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT:
        PaintList();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // A left press in the header finds its column by adding up the widths from the scrolled
        // left edge; a right press there does nothing.
        if (point.y < kHeaderHeight) {
            if (message == WM_LBUTTONDOWN) {
                int left = -fScrollX;
                for (int column = 0; column < GetHeaderItemCount(); ++column) {
                    left += GetColumnWidth(column);
                    if (point.x < left) {
                        NotifyList(LVN_COLUMNCLICK, -1, column, point);
                        break;
                    }
                }
            }
            return 0;
        }
        // A press on the rows commits an open edit before the selection changes.
        if (fPrivate->edit)
            EndEditLabelNow(FALSE);
        PressAt(UINT(wParam), point, message == WM_RBUTTONDOWN);
        fPrivate->pressed = message == WM_LBUTTONDOWN;
        fPrivate->rightPressed = message == WM_RBUTTONDOWN;
        return 0;
    }
    case WM_MOUSEMOVE: {
        bool left = fPrivate->pressed && (wParam & MK_LBUTTON);
        bool right = fPrivate->rightPressed && (wParam & MK_RBUTTON);
        // The drag starts once the pointer moves more than kListDragDistance along either axis
        // while the same button is held. Both press flags are then cleared, so the release sends
        // no click.
        if ((left || right) && !fPrivate->dragged && fPrivate->pressRow >= 0 &&
            (std::abs(point.x - fPrivate->pressPoint.x) > kListDragDistance ||
             std::abs(point.y - fPrivate->pressPoint.y) > kListDragDistance)) {
            fPrivate->dragged = true;
            fPrivate->pressed = fPrivate->rightPressed = false;
            NotifyList(left ? LVN_BEGINDRAG : LVN_BEGINRDRAG, fPrivate->pressRow, 0, fPrivate->pressPoint);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        bool wasPressed = fPrivate->pressed;
        fPrivate->pressed = false;
        if (!wasPressed)
            return 0;
        // Reached only for a press that did not become a drag.
        if (fPrivate->collapseOnRelease && fPrivate->pressRow >= 0)
            for (int i = 0; i < GetItemCount(); ++i)
                if (i != fPrivate->pressRow)
                    SetState(i, 0, LVIS_SELECTED, true);
        NotifyList(NM_CLICK, fPrivate->pressRow, 0, point);
        return 0;
    }
    case WM_RBUTTONUP: {
        bool wasPressed = fPrivate->rightPressed;
        fPrivate->rightPressed = false;
        if (!wasPressed)
            return 0;
        NotifyList(NM_RCLICK, fPrivate->pressRow, 0, point);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        NotifyList(NM_DBLCLK, HitTest(point), 0, point);
        return 0;
    }
    case WM_MOUSEWHEEL:
        // Each wheel notch scrolls three rows: a delta of 120 gives -3 row heights, which moves
        // the top up three rows.
        Scroll(SIZE{0, -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3 * RowHeight()});
        return 0;
    case WM_KEYDOWN: {
        int focused = GetNextItem(-1, LVNI_FOCUSED);
        int target = focused;
        switch (int(wParam)) {
        // With no focused row, focused is -1, so Up and Down both go to row 0.
        case VK_UP: target = std::max(focused - 1, 0); break;
        case VK_DOWN: target = std::min(focused + 1, GetItemCount() - 1); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = GetItemCount() - 1; break;
        default: return 0;
        }
        // On an empty list every target is out of range and the key is ignored.
        if (target < 0 || target >= GetItemCount())
            return 0;
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != target)
                SetState(i, 0, LVIS_SELECTED, true);
        SetState(target, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, true);
        fPrivate->anchor = target;
        EnsureVisible(target, FALSE);
        return 0;
    }
    case WM_DESTROY:
        // The box is dropped without an end-edit notification.
        fPrivate->edit.reset();
        fPrivate->editRow = -1;
        return CWnd::DefWindowProc(message, wParam, lParam);
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
