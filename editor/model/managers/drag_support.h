#pragma once
// What a manager needs of drag and drop and the clipboard: the formats a drag may carry, the
// drag's data as the shell reads it, the drag handler that drops into a manager, the drop site
// that the root's drag-drop handler keeps for each manager, and the program's own scrap.

#include <cstdint>

#include "editor/foundation/drawing/geometry.h"

class THTMLElement;
class TManagerElement;

// The formats the editor registers, and the three standard ones it accepts.
enum class TDragFormat {
    kLocalHTML,          // "Tessary-local HTML"
    kURL,                // "Tessary URL"
    kLocalAnchor,        // "Tessary-local Anchor"
    kFileName,           // "FileName"
    kLocalTable,         // "Tessary-local Table"
    kBitmap,             // standard format 8
    kNetscapeImage,      // "Netscape Image Format"
    kMetafile,           // standard format 3
    kImageList,          // the format named by string 115
    kHTML,               // "HTML"
    kRichText,           // "Rich Text Format"
    kText,               // standard format 1
    kLocalColor,         // "Tessary-local Color"
    kLocalMultipleURLs,  // "Tessary-local Multiple URLs"
    kSecretDecoderRing   // "Tessary Secret Decoder Ring", a marker beside a colour
};

// The data of a drag under way; the shell makes it over the dragged data object.
class TDragInfo {
public:
    virtual ~TDragInfo() = default;
    // With fromThisProcess the format counts only when the drag comes from this process.
    virtual int OffersFormat(TDragFormat format, int fromThisProcess) = 0;
    virtual int IsFromThisProcess() = 0;
    virtual int32_t CountFormats() = 0;
    // The element a local format carries, or null.
    virtual THTMLElement* GetData(TDragFormat format) = 0;
    // Whether the element was dragged out of the pasteboard window.
    virtual int IsFromPasteBoard(THTMLElement* element) = 0;
};

// Drops into a manager. This one takes nothing; the shell and text editing install a maker of
// the handlers that insert what is dropped.
class TDragHandler {
public:
    explicit TDragHandler(TManagerElement* manager) : fManager(manager) {}
    virtual ~TDragHandler() = default;

    // A new handler of the same kind; the manager that copies it binds it to itself.
    virtual TDragHandler* Copy() const { return new TDragHandler(*this); }
    // Answers whether something was dropped.
    virtual int Drop(TDragInfo*, const TPoint&, int32_t, int32_t) { return 0; }

    TManagerElement* GetManager() const { return fManager; }
    void SetManager(TManagerElement* manager) { fManager = manager; }

    using Maker = TDragHandler* (*)(TManagerElement* manager);
    static void InstallMaker(Maker maker) { Slot() = maker; }
    // A new handler bound to the manager, from the installed maker when there is one.
    static TDragHandler* Make(TManagerElement* manager) {
        return Slot() ? Slot()(manager) : new TDragHandler(manager);
    }

protected:
    TDragHandler(const TDragHandler&) = default;

private:
    static Maker& Slot() {
        static Maker installed = nullptr;
        return installed;
    }

    TManagerElement* fManager;
};

// Where the root's drag-drop handler may drop: one manager of the tree.
class TDropSite {
public:
    explicit TDropSite(TManagerElement* manager) : fManager(manager) {}
    virtual ~TDropSite() = default;

    TManagerElement* GetManager() const { return fManager; }

private:
    TManagerElement* fManager;
};

// The program's own clipboard scrap; the shell installs it.
class TScrap {
public:
    virtual ~TScrap() = default;
    // The element the scrap holds under the format, or null.
    virtual THTMLElement* PeekScrapElement(TDragFormat format) = 0;
    // The element under the format, handed to the caller (the scrap then holds nothing), or null
    // and the scrap unchanged; either way the scrap's time moves on.
    virtual THTMLElement* TakeScrapElement(TDragFormat) { return nullptr; }
    // Deletes what the scrap held and holds the element under the format; answers whether it
    // reached the desktop's clipboard too. A scrap that holds nothing leaves it to the caller.
    virtual int SetScrapElement(TDragFormat, THTMLElement*) { return 0; }
    // The stamp of the scrap's last change; every change gets a later one.
    virtual uint32_t GetScrapTime() { return 0; }

    static TScrap* Get() { return Slot(); }
    static void Install(TScrap* scrap) { Slot() = scrap; }

private:
    static TScrap*& Slot() {
        static TScrap* installed = nullptr;
        return installed;
    }
};
