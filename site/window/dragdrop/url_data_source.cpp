/*
 * Packs site URLs into the clipboard and drag formats, reads them back from a data object (the
 * site's own block, or a shell file drop), and draws the dotted outlines that follow a drag. A URL
 * list travels as escaped texts in a "SiteURL" block ending in a cut byte; a single URL is also
 * offered as a plain string. All drag feedback shares one static state. It is used in this order:
 * StartDragFeedback, ShowDragFeedback with a window, MoveDragFeedback for each move, then
 * HideDragFeedback or EndDragFeedback. Outlines are drawn by inverting pixels, so every drawing
 * must be repeated at the same point to erase it.
 */
#include "site/window/dragdrop/url_data_source.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/mfc/ole_drop_target.h"
#include "platform/mfc/window.h"
#include "platform/win32/image_list.h"
#include "platform/win32/path_form.h"
#include "site/Kernel/url.h"
#include "site/window/component/site_session.h"

// The editor's question about a network server (its foundation's): 1 when it is refused.
int CheckServerName(const char* path, const char* server);

namespace {

// State of the drag in progress. last is where outlines are currently drawn, or {-1,-1} when none
// are; image is only ever tested for presence here.
struct TDragFeedback {
    std::unique_ptr<CImageList> image;
    std::unique_ptr<std::vector<int>> outlines;
    POINT hotSpot{0, 0};
    SIZE size{0, 0};
    bool right = false;
    HWND window = nullptr;
    POINT last{-1, -1};
};

// A function-local static, so every feedback function sees the same state, built on first use.
TDragFeedback& Feedback() {
    static TDragFeedback feedback;
    return feedback;
}

// GetGlobalData hands over a block the caller must free. GlobalSize may exceed the size first
// asked for, so the copy can carry trailing bytes; the parsers stop at their own terminators.
std::vector<uint8_t> ReadBlock(COleDataObject& data, CLIPFORMAT format) {
    HGLOBAL block = data.GetGlobalData(format);
    if (!block)
        return {};
    size_t size = GlobalSize(block);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> copy(bytes, bytes + size);
    GlobalUnlock(block);
    GlobalFree(block);
    return copy;
}

// The texts of a "SiteURL" block, and its cut byte.
std::vector<std::string> SiteTexts(const std::vector<uint8_t>& block, int* cut) {
    // Texts are NUL-terminated and the list ends at an empty one. For {'a',0,'b',0,0,1}, the texts
    // are "a" and "b", at stops at 4, and the cut byte is block[5]=1.
    std::vector<std::string> texts;
    size_t at = 0;
    while (at < block.size() && block[at] != 0) {
        size_t end = at;
        while (end < block.size() && block[end] != 0)
            ++end;
        texts.emplace_back(reinterpret_cast<const char*>(block.data() + at), end - at);
        at = end + 1;
    }
    // A block cut short before its cut byte counts as not cut; {0,1} gives no texts and cut 1.
    if (cut)
        *cut = at + 1 < block.size() ? block[at + 1] : 0;
    return texts;
}

// The outlines at the point, drawn by inverting, so that a second drawing removes them.
void DrawOutlines(POINT point) {
    TDragFeedback& feedback = Feedback();
    CWnd* window = CWnd::FromHandle(feedback.window);
    if (!window)
        return;
    // rows[0] is the row under the hot spot, and each later entry up to -1 is a row to outline.
    // With no list, one outline is drawn at the hot spot's row.
    std::vector<int> rows = feedback.outlines ? *feedback.outlines : std::vector<int>{0, 0, -1};
    if (rows.size() < 2)
        return;
    // Pending paints are flushed first, so a later repaint cannot cover half the inversion and
    // leave the next one drawing instead of erasing.
    window->UpdateWindow();
    CDC* dc = window->GetDC();
    int h = feedback.size.cy, w = feedback.size.cx, first = rows[0];
    // Inverts every second pixel of the frame's edges, giving a dotted frame.
    auto frame = [&](const RECT& rect) {
        for (int x = rect.left; x < rect.right; ++x) {
            RECT top{x, rect.top, x + 1, rect.top + 1}, bottom{x, rect.bottom - 1, x + 1, rect.bottom};
            if ((x - rect.left) % 2 == 0) {
                dc->InvertRect(&top);
                dc->InvertRect(&bottom);
            }
        }
        for (int y = rect.top + 1; y < rect.bottom - 1; ++y)
            if ((y - rect.top) % 2 == 0) {
                RECT left{rect.left, y, rect.left + 1, y + 1}, right{rect.right - 1, y, rect.right, y + 1};
                dc->InvertRect(&left);
                dc->InvertRect(&right);
            }
    };
    for (size_t i = 1; i < rows.size() && rows[i] != -1; ++i) {
        // Each row gets an h-square for its icon and a 2-pixel bar for its label. With h=16,
        // w=100, hot spot (8,8), point (50,50) and rows {3,3,5,-1}, row 3's square starts at
        // (42,42) and row 5's at (42,74). Each bar spans x 58 to 142 at the square's top plus 8.
        int left = point.x - feedback.hotSpot.x, top = point.y + (rows[i] - first) * h - feedback.hotSpot.y;
        frame(RECT{left, top, left + h, top + h});
        frame(RECT{left + h, top + h / 2, left + std::max(w, h + 1), top + h / 2 + 2});
    }
    window->ReleaseDC(dc);
    window->UpdateWindow();
}

}  // namespace

// The system returns the same format number for the same name, so each call answers a stable
// value.
CLIPFORMAT SiteURLFormat() { return CLIPFORMAT(RegisterClipboardFormat("SiteURL")); }
CLIPFORMAT TessaryURLFormat() { return CLIPFORMAT(RegisterClipboardFormat("Tessary URL")); }
CLIPFORMAT FromSiteAtlasFormat() { return CLIPFORMAT(RegisterClipboardFormat("From SiteAtlas")); }
CLIPFORMAT PreferredDropEffectFormat() { return CLIPFORMAT(RegisterClipboardFormat("Preferred DropEffect")); }

// A handle without a URL adds nothing, so there may be fewer texts than calls.
void CURLDataSource::AddURL(const TURLHandle& url) {
    if (url.GetURL())
        fTexts.push_back(CString(url.GetURL()->GetEscapedString(1)));
}

// One text of n characters gives n+3 bytes: the text, its NUL, the list's closing NUL and the cut
// byte, made 0 or 1.
std::vector<uint8_t> SiteURLBlock(const std::vector<CString>& texts, int cut) {
    std::vector<uint8_t> block;
    for (const CString& text : texts) {
        block.insert(block.end(), text.GetString(), text.GetString() + text.GetLength());
        block.push_back(0);
    }
    block.push_back(0);
    block.push_back(uint8_t(cut ? 1 : 0));
    return block;
}

// Nothing is cached for no URLs. A lone URL is also offered as a NUL-terminated string in "Tessary
// URL".
void CURLDataSource::Render() {
    if (fTexts.empty())
        return;
    if (fTexts.size() == 1)
        CacheGlobalData(TessaryURLFormat(), GlobalAllocCopy(fTexts[0].GetString(), size_t(fTexts[0].GetLength()) + 1));
    std::vector<uint8_t> block = SiteURLBlock(fTexts, fCut);
    CacheGlobalData(SiteURLFormat(), GlobalAllocCopy(block.data(), block.size()));
    if (fFromOverview) {
        uint8_t one = 1;
        CacheGlobalData(FromSiteAtlasFormat(), GlobalAllocCopy(&one, 1));
    }
}

bool HasFileDrop(COleDataObject& data) { return data.IsDataAvailable(CF_HDROP) != 0; }

// The site block's cut byte wins. Otherwise the shell's preferred effect counts as cut when its
// MOVE bit is set; an effect under four bytes reads as 0.
int IsCut(COleDataObject& data) {
    if (data.IsDataAvailable(SiteURLFormat())) {
        int cut = 0;
        SiteTexts(ReadBlock(data, SiteURLFormat()), &cut);
        return cut;
    }
    if (data.IsDataAvailable(PreferredDropEffectFormat())) {
        std::vector<uint8_t> block = ReadBlock(data, PreferredDropEffectFormat());
        uint32_t effect = 0;
        if (block.size() >= 4)
            std::memcpy(&effect, block.data(), 4);
        return (effect & DROPEFFECT_MOVE) ? 1 : 0;
    }
    return 0;
}

// With 0xFFFFFFFF as the index, DragQueryFile answers the number of files.
int CountURLs(COleDataObject& data) {
    if (data.IsDataAvailable(SiteURLFormat()))
        return int(SiteTexts(ReadBlock(data, SiteURLFormat()), nullptr).size());
    if (data.IsDataAvailable(CF_HDROP)) {
        HGLOBAL drop = data.GetGlobalData(CF_HDROP);
        UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
        GlobalFree(drop);
        return int(count);
    }
    return 0;
}

// Site texts become handles directly. A dropped file becomes a file URL, marked as a folder when
// stat finds a directory.
bool GetURL(COleDataObject& data, int index, TURLHandle& url) {
    if (index < 0)
        return false;
    if (data.IsDataAvailable(SiteURLFormat())) {
        std::vector<std::string> texts = SiteTexts(ReadBlock(data, SiteURLFormat()), nullptr);
        if (size_t(index) >= texts.size())
            return false;
        url = TURLHandle(texts[size_t(index)].c_str(), nullptr);
        return url.GetURL() != nullptr;
    }
    if (!data.IsDataAvailable(CF_HDROP))
        return false;
    HGLOBAL drop = data.GetGlobalData(CF_HDROP);
    // The path is read whole, whatever its length: a cut path would name another file.
    UINT length = DragQueryFile(drop, UINT(index), nullptr, 0);
    std::string path(length, '\0');
    if (length)
        DragQueryFile(drop, UINT(index), path.data(), length + 1);
    GlobalFree(drop);
    if (path.empty())
        return false;
    struct stat info;
    bool folder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    url = TURLHandle(FileURLText(path, folder).c_str(), nullptr);
    if (!url.GetURL())
        return false;
    // A path on a network server is examined only once the user has accepted its server.
    CString server = GetNetworkServerName(path.c_str());
    // CheckServerName answering nonzero refuses the path. Only a local path has its URL marked as
    // a root that may be used.
    if (!server.IsEmpty()) {
        if (CheckServerName(path.c_str(), server))
            return false;
    } else {
        TURL::SetRootOK(url.GetURL());
    }
    return true;
}

// Entries that GetURL rejects are skipped, so urls can hold fewer than CountURLs. The data is read
// again for each index.
void GetURLs(COleDataObject& data, TZQArray<TURLHandle>& urls) {
    int count = CountURLs(data);
    for (int i = 0; i < count; ++i) {
        TURLHandle url;
        if (GetURL(data, i, url))
            urls.Append(url);
    }
}

// Takes ownership of image and outlines, releasing those of the last drag. The window is cleared,
// so ShowDragFeedback must name one before anything is drawn.
void StartDragFeedback(CImageList* image, std::vector<int>* outlines, SIZE outlineSize, POINT hotSpot, bool rightButton) {
    TDragFeedback& feedback = Feedback();
    feedback.image.reset(image);
    feedback.outlines.reset(outlines);
    feedback.window = nullptr;
    feedback.size = outlineSize;
    feedback.hotSpot = hotSpot;
    feedback.right = rightButton;
    feedback.last = POINT{-1, -1};
}

// Draws only when nothing is drawn yet; a null window keeps the one set before.
void ShowDragFeedback(CWnd* window, POINT point) {
    TDragFeedback& feedback = Feedback();
    if (window)
        feedback.window = window->GetSafeHwnd();
    if (!CWnd::FromHandle(feedback.window) || (!feedback.image && !feedback.outlines))
        return;
    if (feedback.last.x == -1 && feedback.last.y == -1) {
        DrawOutlines(point);
        feedback.last = point;
    }
}

// The same point is skipped because drawing there again would erase the outlines. Otherwise the
// old drawing is inverted away before the new one is drawn.
void MoveDragFeedback(POINT point) {
    TDragFeedback& feedback = Feedback();
    if (!CWnd::FromHandle(feedback.window) || (!feedback.image && !feedback.outlines))
        return;
    if (point.x == feedback.last.x && point.y == feedback.last.y)
        return;
    if (feedback.last.x != -1 || feedback.last.y != -1)
        DrawOutlines(feedback.last);
    DrawOutlines(point);
    feedback.last = point;
}

void HideDragFeedback() {
    TDragFeedback& feedback = Feedback();
    if (!CWnd::FromHandle(feedback.window))
        return;
    if (feedback.last.x != -1 || feedback.last.y != -1) {
        DrawOutlines(feedback.last);
        feedback.last = POINT{-1, -1};
    }
}

// Erases before forgetting the window, since erasing draws in it.
void EndDragFeedback() {
    HideDragFeedback();
    TDragFeedback& feedback = Feedback();
    feedback.window = nullptr;
    feedback.image.reset();
    feedback.outlines.reset();
}

CWnd* GetDragFeedbackWindow() { return CWnd::FromHandle(Feedback().window); }
// Hides first, so no outlines are left behind in the old window; the next Show then draws afresh
// in the new one.
void SetDragFeedbackWindow(CWnd* window) {
    HideDragFeedback();
    Feedback().window = window ? window->GetSafeHwnd() : nullptr;
}
// Set by StartDragFeedback and by SetRightButtonDrag.
bool IsRightButtonDrag() { return Feedback().right; }
void SetRightButtonDrag(bool right) { Feedback().right = right; }
