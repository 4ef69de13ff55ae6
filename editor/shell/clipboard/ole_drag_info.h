#pragma once
// TOleDragInfo: what a drop site and a drop handler know of a drag under way: the data object,
// the points, the keys, the effect, and the program-and-process tag read at once. Data of the
// program's own formats is the in-process block (addresses included) only while the drag comes
// from this process; from any other it is only the bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/model/managers/drag_support.h"
#include "editor/shell/clipboard/clipboard_formats.h"
#include "platform/mfc/ole_data.h"
#include "platform/win32/types.h"

class CView;

// Key-state bits as the view builds them.
enum : DWORD { kDragLeftButton = 1, kDragShift = 4, kDragControl = 8, kDragAlt = 0x20 };

class TOleDragInfo : public TDragInfo {
public:
    // The data object stays the caller's and must outlive the info (null during a leave).
    TOleDragInfo(COleDataObject* data, DWORD keyState, DROPEFFECT dropEffect, const POINT& windowPoint,
                 const POINT& documentPoint);
    ~TOleDragInfo() override;

    // The kernel's view of the drag.
    int OffersFormat(TDragFormat format, int fromThisProcess) override;
    int IsFromThisProcess() override;
    int32_t CountFormats() override;
    // The element (or manager) whose address a local format carries; only from this process.
    THTMLElement* GetData(TDragFormat format) override;
    int IsFromPasteBoard(THTMLElement*) override { return 0; }

    // With ownOnly, only data of this very process counts.
    bool HasFormat(CLIPFORMAT format, bool ownOnly) const;
    // The format's block, held until ReleaseData or the next GetData: its length, 0 when none.
    size_t GetData(CLIPFORMAT format, const void*& data);
    void ReleaseData();

    bool IsShiftDown() const { return (fKeyState & kDragShift) != 0; }
    bool IsControlDown() const { return (fKeyState & kDragControl) != 0; }
    bool IsAltDown() const { return (fKeyState & kDragAlt) != 0; }
    bool IsCopyEffect() const { return (fDropEffect & DROPEFFECT_COPY) != 0; }
    bool IsMoveEffect() const { return (fDropEffect & DROPEFFECT_MOVE) != 0; }

    void SetView(CView* view, const RECT& rect) {
        fView = view;
        fRect = rect;
    }
    CView* GetView() const { return fView; }
    const POINT& GetWindowPoint() const { return fWindowPoint; }
    const POINT& GetDocumentPoint() const { return fDocumentPoint; }
    const TProcessTag* GetTag() const { return fHasTag ? &fTag : nullptr; }
    COleDataObject* GetDataObject() const { return fData; }

    static CLIPFORMAT FormatOf(TDragFormat format);

private:
    CView* fView = nullptr;
    POINT fWindowPoint;
    POINT fDocumentPoint;
    RECT fRect{0, 0, 0, 0};
    DWORD fKeyState;
    COleDataObject* fData;
    TProcessTag fTag{};
    bool fHasTag = false;
    DROPEFFECT fDropEffect;
    std::vector<char> fHeld;
};
