/*
 * Each guard's constructor and destructor act on the same port: a pass nested inside another also
 * saves the context state, and clip guards save and restore only while the port has a context.
 */
#include "editor/foundation/drawing/drawing_state.h"

#include "editor/foundation/drawing/drawing_port.h"

TDrawingState::TDrawingState(TDrawingPort* port) : fPort(port) {
    if (fPort == nullptr)
        return;
    fPort->BeginDrawing(nullptr);
    fPort->GetPenColor(fPenColor);
    fPort->GetBackColor(fBackColor);
    // A depth above 1 means this pass is nested; the outermost BeginDrawing has already saved the
    // state itself.
    if (fPort->GetDrawDepth() > 1)
        fPort->SaveState();
}

TDrawingState::~TDrawingState() {
    if (fPort == nullptr)
        return;
    // The colours go back while the pass is still open, before EndDrawing ends it.
    fPort->SetPenColor(fPenColor);
    fPort->SetBackColor(fBackColor);
    fPort->EndDrawing();
    if (fPort->GetDrawDepth() > 0)
        fPort->RestoreState();
    fPort = nullptr;
}

TClipState::TClipState(TDrawingPort* port) : fPort(port) {
    if (fPort != nullptr && fPort->GetDC() != nullptr)
        fPort->SaveState();
}

TClipState::~TClipState() {
    if (fPort != nullptr && fPort->GetDC() != nullptr)
        fPort->RestoreState();
}

TPreventDraw::TPreventDraw(TDrawingPort* port) : TClipState(port), fWasEnabled(1) {
    if (fPort == nullptr)
        return;
    fWasEnabled = fPort->IsDrawingEnabled();
    fPort->SetDrawingEnabled(0);
}

TPreventDraw::~TPreventDraw() {
    if (fPort != nullptr)
        fPort->SetDrawingEnabled(fWasEnabled);
}
