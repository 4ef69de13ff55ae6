#pragma once
// A drawing pass of a port for drawing outside a paint (selection feedback, carets, focus
// frames): the port's own context is taken for the scope and given back after it. Passes nest,
// so inside a paint this changes nothing.

#include "editor/foundation/drawing/drawing_port.h"

class TDrawingPass {
public:
    // A null port draws nothing and the pass does nothing.
    explicit TDrawingPass(TDrawingPort* port) : fPort(port) {
        if (fPort)
            fPort->BeginDrawing(nullptr);
    }
    ~TDrawingPass() {
        if (fPort)
            fPort->EndDrawing();
    }
    TDrawingPass(const TDrawingPass&) = delete;
    TDrawingPass& operator=(const TDrawingPass&) = delete;

private:
    TDrawingPort* fPort;
};
