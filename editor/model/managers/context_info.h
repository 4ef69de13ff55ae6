#pragma once
// TContextInfo: the selection context of an element view. It follows the window's root manager
// and the manager that is current in it, and keeps a summary of what the current selection looks
// like, which the view's toolbar and menu handlers read: character styles on everywhere or
// nowhere, colour, size and face, paragraph alignment, kind and list kind, the common background
// of selected table cells, and the link at the selection. Whenever the summary changes it
// broadcasts kContextChanged with its URL.

#include <cstdint>

#include "editor/foundation/objects/broadcaster.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/elements/element_services.h"
#include "editor/model/elements/html_element.h"
#include "editor/model/elements/selection_specifiers.h"

class TColorEntry;
class TManagerElement;

// Broadcast by the context; the parameter points at its URL handle.
enum : long { kContextChanged = 10001 };

class TContextInfo : public MListener, public MBroadcaster {
public:
    // Listens to the root manager, when one is given, for the life of the context.
    explicit TContextInfo(TManagerElement* root = nullptr);
    TContextInfo(const TContextInfo&) = delete;
    // Stops listening everywhere; the broadcaster tells the context's own listeners it goes.
    ~TContextInfo() override;

    void SetRootManager(TManagerElement* root);
    // (-1, 0) without a current manager.
    TCommandStatus GetCommandStatus(long command);
    int CanAcceptKind(TElementKind kind);
    int IsCurrentKind(TElementKind kind);
    TManagerElement* GetCurrentManager() const { return current; }

    void ListenToMessage(long message, void* parameter) override;
    // The summary back to its first values, except the base size and the mixed-colours flag.
    void Reset();

    // The summary, read directly by the view's handlers.
    int32_t bitsEverywhere = 0;
    int32_t bitsNowhere = 0;
    // Not 0 when character formatting applies to the selection.
    long formatting = 0;
    TColorEntry* colour = nullptr;  // null for the default colour
    int32_t mixedColours = 0;
    int32_t alignmentBits = 1;
    int32_t paragraphKind = 0;
    int32_t mixedParagraphKinds = 0;
    int32_t relativeSize = 0;
    int32_t baseSize = 3;
    int32_t mixedSizes = 0;
    int32_t listKind = 0;
    TRangeSpecifier selection;
    TURLHandle url;
    unsigned short* faceName = nullptr;  // owned; null when none or mixed
    int32_t mixedFaces = 0;

private:
    void ClearSummary();
    void UpdateTextInfo();
    void UpdateTableInfo();
    void SelectionChanged();
    void CurrentManagerChanged(TManagerElement* manager);

    TManagerElement* home = nullptr;
    TManagerElement* current = nullptr;
};
