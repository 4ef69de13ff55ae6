#pragma once
// How site URLs travel between the site displays, the desktop and the editor: the data source
// with the site's own formats, the readers of a dragged or pasted data object, and the drag
// feedback (row outlines) shown over a drop target while a site drag runs.
//
// "SiteURL": each URL's escaped text with its zero byte, one more zero byte, then the cut flag
// byte. "Tessary URL": the one URL's text when exactly one is carried. "From SiteAtlas": the
// byte 1 when the drag comes from the site overview.

#include <vector>

#include "platform/mfc/ole_data.h"
#include "platform/win32/cstring.h"
#include "site/Kernel/url_handle.h"

class CImageList;
class CWnd;

// The registered formats.
CLIPFORMAT SiteURLFormat();
CLIPFORMAT TessaryURLFormat();
CLIPFORMAT FromSiteAtlasFormat();
CLIPFORMAT PreferredDropEffectFormat();

class CURLDataSource : public COleDataSource {
public:
    CURLDataSource(int cut, int fromOverview) : fCut(cut), fFromOverview(fromOverview) {}
    void AddURL(const TURLHandle& url);
    // Offers the formats for the URLs added so far; nothing when none was added.
    void Render();
    const std::vector<CString>& GetTexts() const { return fTexts; }

private:
    std::vector<CString> fTexts;
    int fCut;
    int fFromOverview;
};

// The "SiteURL" block of the texts and the cut flag.
std::vector<uint8_t> SiteURLBlock(const std::vector<CString>& texts, int cut);

// Readers of a data object.
bool HasFileDrop(COleDataObject& data);
// The cut byte of "SiteURL"; else the move bit of "Preferred DropEffect"; else 0.
int IsCut(COleDataObject& data);
int CountURLs(COleDataObject& data);
// The index-th URL: a site URL text, or a dropped path as a "file:" URL (a folder's with a
// trailing '/'), whole whatever its length.
bool GetURL(COleDataObject& data, int index, TURLHandle& url);
// Every URL of the data, in order.
void GetURLs(COleDataObject& data, TZQArray<TURLHandle>& urls);

// Drag feedback, one drag at a time. outlines: the dragged row, then every selected row,
// ended by -1 (taken); image: a picture of the dragged row (taken), shown as its outline.
void StartDragFeedback(CImageList* image, std::vector<int>* outlines, SIZE outlineSize, POINT hotSpot, bool rightButton);
void ShowDragFeedback(CWnd* window, POINT point);
void MoveDragFeedback(POINT point);
void HideDragFeedback();
void EndDragFeedback();
// The window feedback is shown over, NULL outside a drop target; and whether the drag runs with
// the right button.
CWnd* GetDragFeedbackWindow();
void SetDragFeedbackWindow(CWnd* window);
bool IsRightButtonDrag();
void SetRightButtonDrag(bool right);
