#pragma once
// The program's scrap: one page element held in memory under a number, with a time stamp,
// mirrored onto the desktop's clipboard and re-read from it when another program changed it.
// The clipboard holds the program's own scrap when it offers this process's tag and the scrap
// element's address, which only a data source of this very process can offer.

#include <cstdint>

#include "editor/model/managers/drag_support.h"
#include "platform/mfc/ole_data.h"

class THTMLElement;
class CExtOleDataSrc;

class TProgramScrap : public TScrap {
public:
    // Installs itself as the scrap the editing kernel uses, while it lives.
    TProgramScrap();
    ~TProgramScrap() override;

    void ResetScrap();
    void ClearScrap();
    uint32_t GetScrapTime() override { return fTime; }
    THTMLElement* PeekScrapElement(CLIPFORMAT number) const;
    THTMLElement* TakeScrapElement(CLIPFORMAT number);
    // Takes the element; answers whether it reached the clipboard.
    bool SetScrapElement(CLIPFORMAT number, THTMLElement* element);
    bool PutScrapOnClipboard();
    bool SyncScrapFromClipboard();
    bool SyncIllustrationScrap();

    // The kernel's view: TDragFormat::kLocalHTML is the program's scrap number.
    THTMLElement* PeekScrapElement(TDragFormat format) override;
    THTMLElement* TakeScrapElement(TDragFormat format) override;
    int SetScrapElement(TDragFormat format, THTMLElement* element) override;

private:
    void Stamp();
    static CLIPFORMAT NumberOf(TDragFormat format);

    CLIPFORMAT fNumber = 0;
    THTMLElement* fElement = nullptr;
    uint32_t fTime = 0;
    uint32_t fSyncTime = 0xFFFFFFFFu;
    CExtOleDataSrc* fClipboardSource = nullptr;  // the clipboard owns it
    THTMLElement* fClipboardElement = nullptr;
};
