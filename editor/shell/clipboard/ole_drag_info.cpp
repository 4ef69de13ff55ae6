/*
 * Wraps a drag's data object for the editing kernel. It maps TDragFormat values to clipboard
 * formats and answers questions about formats, counts and data. The process tag is read once, at
 * construction. Own-process format checks and local reads both go through
 * COleDataExtractor::IsFromThisProcess. GetData for a clipboard format copies the block into
 * fHeld, and the returned pointer refers into it until the next GetData or ReleaseData.
 */
#include "editor/shell/clipboard/ole_drag_info.h"

#include <cstring>

#include "editor/shell/clipboard/ole_data_extractor.h"

TOleDragInfo::TOleDragInfo(COleDataObject* data, DWORD keyState, DROPEFFECT dropEffect, const POINT& windowPoint,
                           const POINT& documentPoint)
    : fWindowPoint(windowPoint), fDocumentPoint(documentPoint), fKeyState(keyState), fData(data),
      fDropEffect(dropEffect) {
    // With no data object, fHasTag stays false and GetTag returns null.
    if (fData)
        fHasTag = COleDataExtractor(fData).GetProcessTag(fTag);
}

TOleDragInfo::~TOleDragInfo() = default;

CLIPFORMAT TOleDragInfo::FormatOf(TDragFormat format) {
    const TClipboardFormats& f = ClipboardFormats();
    switch (format) {
    case TDragFormat::kLocalHTML: return f.localHTML;
    case TDragFormat::kURL: return f.programURL;
    case TDragFormat::kLocalAnchor: return f.localAnchor;
    case TDragFormat::kFileName: return f.fileName;
    case TDragFormat::kLocalTable: return f.localTable;
    case TDragFormat::kBitmap: return CF_DIB;
    case TDragFormat::kNetscapeImage: return f.netscapeImage;
    case TDragFormat::kMetafile: return CF_METAFILEPICT;
    case TDragFormat::kImageList: return f.urlAndTitle;
    case TDragFormat::kHTML: return f.html;
    case TDragFormat::kRichText: return f.richText;
    case TDragFormat::kText: return CF_TEXT;
    case TDragFormat::kLocalColor: return f.localColor;
    case TDragFormat::kLocalMultipleURLs: return f.multipleURLs;
    case TDragFormat::kSecretDecoderRing: return f.processTag;
    }
    // A value outside the switch gives 0, which HasFormat and GetData treat as no format.
    return 0;
}

int TOleDragInfo::IsFromThisProcess() {
    return fData && COleDataExtractor(fData).IsFromThisProcess() ? 1 : 0;
}

bool TOleDragInfo::HasFormat(CLIPFORMAT format, bool ownOnly) const {
    if (!fData || !format)
        return false;
    // With ownOnly, a format from another process counts as absent even when it is offered.
    if (ownOnly && !COleDataExtractor(fData).IsFromThisProcess())
        return false;
    return fData->IsDataAvailable(format) != FALSE;
}

int TOleDragInfo::OffersFormat(TDragFormat format, int fromThisProcess) {
    return HasFormat(FormatOf(format), fromThisProcess != 0) ? 1 : 0;
}

int32_t TOleDragInfo::CountFormats() {
    if (!fData)
        return 0;
    int32_t count = 0;
    // GetNextFormat is called with null until it returns false, and each true counts one format.
    for (fData->BeginEnumFormats(); fData->GetNextFormat(nullptr);)
        ++count;
    return count;
}

THTMLElement* TOleDragInfo::GetData(TDragFormat format) {
    return fData ? static_cast<THTMLElement*>(COleDataExtractor(fData).GetLocalAddress(FormatOf(format))) : nullptr;
}

size_t TOleDragInfo::GetData(CLIPFORMAT format, const void*& data) {
    // The previous block is dropped first, so a pointer from an earlier call must not be used
    // after this.
    ReleaseData();
    data = nullptr;
    if (!fData || !format)
        return 0;
    // A drag of this process reads its own blocks; any other only the bytes.
    HGLOBAL block = COleDataExtractor(fData).IsFromThisProcess() ? fData->GetLocalData(format) : nullptr;
    // If there is no local block, or the drag is from another process, the global block is used.
    if (!block)
        block = fData->GetGlobalData(format);
    if (!block)
        return 0;
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes)
        fHeld.assign(bytes, bytes + GlobalSize(block));
    GlobalUnlock(block);
    // The block is freed once its bytes are copied; only fHeld keeps them.
    GlobalFree(block);
    // An empty copy gives a null pointer and 0.
    data = fHeld.empty() ? nullptr : fHeld.data();
    return fHeld.size();
}

void TOleDragInfo::ReleaseData() {
    fHeld.clear();
}
