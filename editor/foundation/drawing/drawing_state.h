#pragma once
// Scoped guards around a drawing port: TDrawingState (and TTextDrawingState, its twin for text
// drawing) opens a pass and keeps the pen and background colours; TClipState keeps the context
// state (the clip and the rest); TPreventDraw also turns the port's drawing off. Each restores
// what it kept when it goes, so nested guards must end in reverse order. A NULL port does
// nothing either way.

#include "editor/foundation/drawing/rgb_color.h"

class TDrawingPort;

class TDrawingState {
public:
    explicit TDrawingState(TDrawingPort* port);
    virtual ~TDrawingState();
    TDrawingState(const TDrawingState&) = delete;
    TDrawingState& operator=(const TDrawingState&) = delete;

protected:
    TDrawingPort* fPort;
    TRGBColor fPenColor;
    TRGBColor fBackColor;
};

class TTextDrawingState : public TDrawingState {
public:
    explicit TTextDrawingState(TDrawingPort* port) : TDrawingState(port) {}
};

class TClipState {
public:
    explicit TClipState(TDrawingPort* port);
    virtual ~TClipState();
    TClipState(const TClipState&) = delete;
    TClipState& operator=(const TClipState&) = delete;

protected:
    TDrawingPort* fPort;
};

// Drawing stays off until the outermost of nested guards ends: each gives back the setting it
// found. Text output is not held back.
class TPreventDraw : public TClipState {
public:
    explicit TPreventDraw(TDrawingPort* port);
    ~TPreventDraw() override;

private:
    int fWasEnabled;
};
