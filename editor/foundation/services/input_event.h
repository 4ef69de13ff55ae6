#pragma once
// Mouse and keyboard input as small values independent of window messages, and the tick clock
// they are stamped with.

#include <cstdint>

#include "editor/foundation/drawing/geometry.h"

// Which buttons and modifier keys were down: the bits of the mouse messages plus Alt, which the
// window layer adds from the key state for key and drag events.
class TModifierState {
public:
    enum {
        kLeftButton = 1,
        kRightButton = 2,
        kShiftKey = 4,
        kControlKey = 8,
        kMiddleButton = 16,
        kAltKey = 32
    };

    TModifierState() : modifiers(0) {}
    explicit TModifierState(int inModifiers) : modifiers(inModifiers) {}
    virtual ~TModifierState() {}

    bool IsShiftKeyDown() const { return (modifiers & kShiftKey) != 0; }
    // Command and Option name the roles callers give the key; here all three are Control.
    bool IsControlKeyDown() const { return (modifiers & kControlKey) != 0; }
    bool IsCommandKeyDown() const { return (modifiers & kControlKey) != 0; }
    bool IsOptionKeyDown() const { return (modifiers & kControlKey) != 0; }
    bool IsAltKeyDown() const { return (modifiers & kAltKey) != 0; }

    int32_t modifiers;
};

class TMouseEvent : public TModifierState {
public:
    TMouseEvent() : where(TPoint::kZero), when(0) {}
    // A time of 0 stands for now.
    TMouseEvent(int inModifiers, const TPoint& inWhere, long inWhen);

    void SetWhere(int32_t x, int32_t y) { where.Set(x, y); }

    TPoint where;   // in the coordinates of the receiving element's port
    uint32_t when;  // ticks
};

// Sixtieths of a second since the process started, from a monotonic clock. The count wraps
// modulo 2^32 (after about 2.3 years), so differences of two counts stay right across it.
uint32_t GetTicks();
uint32_t TicksFromMilliseconds(uint64_t milliseconds);

// A text element adds this to the current ticks for its next blink: 0 lets the caret timer of
// the main frame set the pace.
inline uint32_t GetCaretBlinkTicks() { return 0; }
