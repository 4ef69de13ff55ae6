/*
 * Fills and orders the four list displays of a details window on top of CURLListCtrl. Each display
 * builds its columns from a static title and width table and writes columns 1 onward per row in
 * FillColumns. Each also recolours a count cell in AdjustCellText and sorts through its own table
 * of comparison functions, indexed by column. Opening a selection goes through OpenURLs:
 * non-folders and external URLs go to the editor, and folders go to the first display chooser.
 * SizeText and DateText format the size and date cells.
 */
#include "site/window/displays/details_display.h"

#include <clocale>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/win32/input.h"
#include "site/Kernel/site_url.h"
#include "site/window/chooser/display_chooser.h"
#include "site/window/displays/sort_orders.h"
#include "site/window/displays/status_icons.h"
#include "site/window/dragdrop/url_drop_target.h"
#include "site/window/commands/node_updaters.h"
#include "site/window/commands/site_commands.h"
#include "site/window/component/site_session.h"

namespace {

enum { kSizeFormat = 526, kDateFormat = 527, kEditorOpen = 7 };

// A column's title string id and its width, which also becomes its minimum width.
struct TColumn {
    unsigned title;
    int width;
};

CString DisplayText(unsigned id) {
    CString text;
    text.LoadString(id);
    return text;
}

TSiteURL* SiteAt(TURL* url) { return static_cast<TSiteURL*>(url); }

// Decimal text of a count; for example, 12 gives "12".
CString Count(unsigned long value) { return CString(std::to_string(value).c_str()); }

// If the base creation failed, no columns are inserted and FALSE is returned. Otherwise each table
// entry becomes a left-aligned column whose width is also its minimum.
template <size_t N>
BOOL MakeColumns(CURLListCtrl& list, const TColumn (&columns)[N], const RECT& rect, CWnd* parent, UINT id,
                 BOOL made) {
    if (!made)
        return FALSE;
    for (size_t i = 0; i < N; ++i) {
        list.InsertColumn(int(i), DisplayText(columns[i].title), LVCFMT_LEFT, columns[i].width);
        list.SetMinColumnWidth(int(i), columns[i].width);
    }
    return TRUE;
}

// "0" references show as a red cross: nobody links to the file.
int CrossForNone(int column, int wanted, CString& text, COLORREF& color) {
    // Returns 0 for any other column, and 6 for the wanted column whether or not the text was
    // changed.
    if (column != wanted)
        return 0;
    if (text.Compare("0") == 0) {
        text = "x";
        color = RGB(255, 0, 0);
    }
    return 6;
}

int CompareKinds(TURL* url1, TURL* url2, int& keepOrder, TURL* base,
                 int (*const* orders)(TURL*, TURL*, int&, TURL*), int count, int column) {
    // An out-of-range column, such as -1 or count, sorts as column 0, which is CompareByName in
    // every table here.
    if (column < 0 || column >= count)
        column = 0;
    return orders[column](url1, url2, keepOrder, base);
}

std::string UserLanguage() {
    // The first variable that is set and non-empty wins; for example, LC_TIME is used only when
    // LC_ALL is unset or empty. Answers empty text when none is set.
    const char* names[] = {"LC_ALL", "LC_TIME", "LANG"};
    for (const char* name : names)
        if (const char* value = getenv(name))
            if (*value)
                return value;
    return {};
}

}  // namespace

CString SizeText(TURL* url) {
    if (!url || url->GetType() == 'anch')
        return CString();
    // SizeInKilobytes answers -1 for folders and for files whose status is not OK, and that shows
    // as empty text.
    long kilobytes = SizeInKilobytes(url);
    if (kilobytes < 0)
        return CString();
    CString format = DisplayText(kSizeFormat);
    char text[64];
    // The loaded kSizeFormat string is the printf format and gets the kilobytes as an int; an
    // empty string falls back to "%d".
    snprintf(text, sizeof text, format.IsEmpty() ? "%d" : format.GetString(), int(kilobytes));
    return CString(text);
}

CString DateText(TURL* url) {
    if (!url || url->GetType() == 'anch')
        return CString();
    // The date is read as an unsigned 32-bit count of seconds before it is converted to local
    // time.
    time_t when = time_t(uint32_t(url->GetModDate()));
    struct tm parts;
    localtime_r(&when, &parts);
    // The date reads in the user's language for the while; the whole locale is put back.
    std::string saved = setlocale(LC_ALL, nullptr) ? setlocale(LC_ALL, nullptr) : "C";
    std::string language = UserLanguage();
    if (!language.empty())
        setlocale(LC_TIME, language.c_str());
    char text[128] = "";
    strftime(text, sizeof text, DisplayText(kDateFormat).GetString(), &parts);
    // Restores every category at once, LC_TIME included, so the rest of the process sees the
    // locale as it was before the call.
    setlocale(LC_ALL, saved.c_str());
    return CString(text);
}

void OpenURLs(const TZQArray<TURLHandle>& urls) {
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i) {
        TURL* url = urls[i].IsValid() ? urls[i].GetURL() : nullptr;
        if (!url)
            continue;
        // External URLs and all non-folders go to the editor by their escaped text. Non-external
        // folders are shown in the first display chooser and are skipped when there is none.
        if (GetDisplayKind(url) == kExternal || url->GetType() != 'dir ') {
            CString text(url->GetEscapedString(1));
            CallEditor(kEditorOpen, reinterpret_cast<intptr_t>(&text));
        } else if (CDisplayChooser* chooser = CDisplayChooser::GetFirstChooser()) {
            chooser->ShowURL(urls[i]);
        }
    }
}

// --- the details display ---

BEGIN_MESSAGE_MAP(CDetailsDisplay, CURLListCtrl)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

BOOL CDetailsDisplay::CreateList(const RECT& rect, CWnd* parent, UINT id) {
    // Seven columns, matching GetColumnCount; FillColumns writes columns 1 to 6.
    static const TColumn columns[] = {{489, 150}, {490, 50}, {491, 75}, {492, 34}, {493, 34}, {494, 175}, {495, 150}};
    return MakeColumns(*this, columns, rect, parent, id, CURLListCtrl::CreateList(rect, parent, id));
}

CUpdater* CDetailsDisplay::CreateUpdater() { return new CSiteNodeUpdater; }
CURLDropTarget* CDetailsDisplay::CreateDropTarget() { return new CURLListDropTarget(this); }

void CDetailsDisplay::FillColumns(int row) {
    TURL* url = GetRowURL(row);
    if (!url)
        return;
    SetItemText(row, 1, SizeText(url));
    SetItemText(row, 2, GetKindLabel(url));
    // The reference count uses the arguments (0, 1), as IsLinkAt and CompareByReferences do, so
    // the shown count, its link and its sort order agree.
    SetItemText(row, 3, Count(SiteAt(url)->GetNumberOfRefs(0, 1)));
    SetItemText(row, 4, Count(SiteAt(url)->GetNumberOfLinks()));
    // A null title string is shown as empty text.
    const char* title = url->GetTitle().GetString();
    SetItemText(row, 5, title ? title : "");
    SetItemText(row, 6, DateText(url));
}

int CDetailsDisplay::AdjustCellText(int column, CString& text, COLORREF& color) {
    // Column 3 shows "0" as a red x, and column 4 shows "0" as a black dash.
    if (column == 3)
        return CrossForNone(column, 3, text, color);
    if (column == 4) {
        if (text.Compare("0") == 0) {
            text = "-";
            color = RGB(0, 0, 0);
        }
        return 6;
    }
    return 0;
}

bool CDetailsDisplay::IsLinkAt(int row, int column) {
    TURL* url = GetRowURL(row);
    if (!url)
        return false;
    // A count or title cell is a link only when it has something behind it: a nonzero count or a
    // non-empty title.
    if (column == 3)
        return SiteAt(url)->GetNumberOfRefs(0, 1) != 0;
    if (column == 4)
        return SiteAt(url)->GetNumberOfLinks() != 0;
    if (column == 5) {
        const char* title = url->GetTitle().GetString();
        return title && *title;
    }
    return false;
}

void CDetailsDisplay::ClickLink(int row, int column) {
    // The menus of references and links are the site window's (not built here); the title opens
    // the page.
    if (column == 5 && GetRowHandle(row)) {
        TZQArray<TURLHandle> one;
        one.Append(*GetRowHandle(row));
        OpenURLs(one);
    }
}

int CDetailsDisplay::CompareURLs(TURL* url1, TURL* url2, int column, int& keepOrder) {
    static int (*const orders[])(TURL*, TURL*, int&, TURL*) = {CompareByName, CompareBySize, CompareByKind,
                                                               CompareByReferences, CompareByLinks, CompareByTitle,
                                                               CompareByDate};
    // The shown folder is the base that CompareByName prefixes names with.
    return CompareKinds(url1, url2, keepOrder, GetFolderURL().GetURL(), orders, 7, column);
}

const int* CDetailsDisplay::GetBackgroundGreyList() {
    static const int grey[] = {40155, 40162, 40236, 40164, 40153, 40152, 40154, 40161, 40163, 40244, 0};
    return grey;
}

void CDetailsDisplay::OpenSelection(const TZQArray<TURLHandle>& selection) {
    TZQArray<TURLHandle> files;
    for (unsigned long i = 0; i < selection.GetNumberOfValues(); ++i)
        if (TURL* url = selection[i].GetURL())
            if (url->IsFile(0) && url->GetType() != 'dir ')
                files.Append(selection[i]);
    if (files.GetNumberOfValues())
        OpenURLs(files);
    else
        CURLListCtrl::OpenSelection(selection);
}

bool CDetailsDisplay::CanRename(int row) {
    TURL* url = GetRowURL(row);
    return url && url->CanBeModified(0);
}

void CDetailsDisplay::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (int(key) != VK_DELETE) {
        CURLListCtrl::OnKeyDown(key, repeatCount, flags);
        return;
    }
    TZQArray<TURLHandle> selection;
    GetSelection(selection);
    // Delete removes the selection only when CanDeleteURLs allows it and beeps otherwise; every
    // other key goes to the base list.
    if (CanDeleteURLs(selection))
        DeleteURLs(selection);
    else
        MessageBeep(0);
}

// --- the missing links ---

BOOL CErrorsDisplay::CreateList(const RECT& rect, CWnd* parent, UINT id) {
    // Four columns; FillColumns writes kind, reference count and file path into columns 1 to 3.
    static const TColumn columns[] = {{489, 150}, {491, 75}, {492, 50}, {496, 350}};
    return MakeColumns(*this, columns, rect, parent, id, CURLListCtrl::CreateList(rect, parent, id));
}

CUpdater* CErrorsDisplay::CreateUpdater() { return new CErrorNodeUpdater; }
CURLDropTarget* CErrorsDisplay::CreateDropTarget() { return new CURLListDropTarget(this); }

void CErrorsDisplay::FillColumns(int row) {
    TURL* url = GetRowURL(row);
    if (!url)
        return;
    SetItemText(row, 1, GetKindLabel(url));
    SetItemText(row, 2, Count(SiteAt(url)->GetNumberOfRefs(0, 1)));
    // Anchors have no file path, so their path cell is empty.
    SetItemText(row, 3, url->GetType() == 'anch' ? "" : url->GetAsFilename(1));
}

int CErrorsDisplay::AdjustCellText(int column, CString& text, COLORREF& color) {
    return CrossForNone(column, 2, text, color);
}

int CErrorsDisplay::CompareURLs(TURL* url1, TURL* url2, int column, int& keepOrder) {
    static int (*const orders[])(TURL*, TURL*, int&, TURL*) = {CompareByName, CompareByKind, CompareByReferences,
                                                               CompareByPath};
    return CompareKinds(url1, url2, keepOrder, GetFolderURL().GetURL(), orders, 4, column);
}

const int* CErrorsDisplay::GetBackgroundGreyList() {
    static const int grey[] = {40140, 40237, 40139, 40141, 0};
    return grey;
}

void CErrorsDisplay::OpenSelection(const TZQArray<TURLHandle>& selection) {
    // An empty selection does nothing. Otherwise only the first entry is looked at, and it is
    // shown only if it is a folder and the parent is a display chooser.
    if (selection.GetNumberOfValues() == 0)
        return;
    TURL* first = selection[0].GetURL();
    if (first && first->GetType() == 'dir ')
        if (auto* chooser = dynamic_cast<CDisplayChooser*>(GetParent()))
            chooser->ShowURL(selection[0]);
    // Repairing a missing link by choosing its file is the site window's (not built here).
}

// --- the external URLs ---

BOOL CExternalsDisplay::CreateList(const RECT& rect, CWnd* parent, UINT id) {
    static const TColumn columns[] = {{497, 250}, {498, 200}, {492, 50}, {499, 200}};
    return MakeColumns(*this, columns, rect, parent, id, CURLListCtrl::CreateList(rect, parent, id));
}

CUpdater* CExternalsDisplay::CreateUpdater() { return new CExternalNodeUpdater; }

void CExternalsDisplay::FillColumns(int row) {
    TURL* url = GetRowURL(row);
    if (!url)
        return;
    SetItemText(row, 1, GetRemoteStatusLabel(url->GetRemoteStatus()));
    SetItemText(row, 2, Count(SiteAt(url)->GetNumberOfRefs(0, 1)));
    // The alias cell shows "-" when the URL has no local alias, the same text AliasText sorts on.
    TURL* alias = url->GetThisLocalAlias();
    SetItemText(row, 3, alias ? alias->GetAsString(1) : "-");
}

int CExternalsDisplay::AdjustCellText(int column, CString& text, COLORREF& color) {
    return CrossForNone(column, 2, text, color);
}

int CExternalsDisplay::CompareURLs(TURL* url1, TURL* url2, int column, int& keepOrder) {
    static int (*const orders[])(TURL*, TURL*, int&, TURL*) = {CompareByName, CompareByStatus, CompareByReferences,
                                                               CompareByAlias};
    return CompareKinds(url1, url2, keepOrder, GetFolderURL().GetURL(), orders, 4, column);
}

const int* CExternalsDisplay::GetBackgroundGreyList() {
    static const int grey[] = {40143, 40238, 40146, 40144, 40239, 40142, 0};
    return grey;
}

void CExternalsDisplay::OpenSelection(const TZQArray<TURLHandle>& selection) {
    TZQArray<TURLHandle> open;
    // External folders are not opened by the editor. A selection made only of them goes whole to
    // the base list.
    for (unsigned long i = 0; i < selection.GetNumberOfValues(); ++i)
        if (TURL* url = selection[i].GetURL())
            if (!IsExternalFolder(url))
                open.Append(selection[i]);
    if (open.GetNumberOfValues())
        OpenURLs(open);
    else
        CURLListCtrl::OpenSelection(selection);
}

// --- the local files outside the site ---

BOOL CLocalsDisplay::CreateList(const RECT& rect, CWnd* parent, UINT id) {
    static const TColumn columns[] = {{489, 250}, {490, 50}, {491, 50}, {498, 50}, {492, 34}, {495, 150}};
    return MakeColumns(*this, columns, rect, parent, id, CURLListCtrl::CreateList(rect, parent, id));
}

CUpdater* CLocalsDisplay::CreateUpdater() { return new CLocalNodeUpdater; }

void CLocalsDisplay::FillColumns(int row) {
    TURL* url = GetRowURL(row);
    if (!url)
        return;
    SetItemText(row, 1, SizeText(url));
    SetItemText(row, 2, GetKindLabel(url));
    // The cell shows string 506 when the status is OK and string 509 otherwise.
    SetItemText(row, 3, DisplayText(url->IsStatusOK(1) ? 506 : 509));
    SetItemText(row, 4, Count(SiteAt(url)->GetNumberOfRefs(0, 1)));
    SetItemText(row, 5, DateText(url));
}

int CLocalsDisplay::AdjustCellText(int column, CString& text, COLORREF& color) {
    return CrossForNone(column, 4, text, color);
}

bool CLocalsDisplay::CanRename(int row) {
    TURL* url = GetRowURL(row);
    return url && url->CanBeModified(0);
}

int CLocalsDisplay::CompareURLs(TURL* url1, TURL* url2, int column, int& keepOrder) {
    static int (*const orders[])(TURL*, TURL*, int&, TURL*) = {CompareByName,   CompareBySize,       CompareByKind,
                                                               CompareByStatus, CompareByReferences, CompareByDate};
    return CompareKinds(url1, url2, keepOrder, GetFolderURL().GetURL(), orders, 6, column);
}

const int* CLocalsDisplay::GetBackgroundGreyList() {
    static const int grey[] = {40257, 40258, 40265, 40259, 40260, 40262, 40263, 40264, 0};
    return grey;
}

void CLocalsDisplay::OpenSelection(const TZQArray<TURLHandle>& selection) {
    TZQArray<TURLHandle> open;
    for (unsigned long i = 0; i < selection.GetNumberOfValues(); ++i)
        if (TURL* url = selection[i].GetURL())
            if (url->GetType() != 'dir ')
                open.Append(selection[i]);
    if (open.GetNumberOfValues())
        OpenURLs(open);
    else
        CURLListCtrl::OpenSelection(selection);
}
