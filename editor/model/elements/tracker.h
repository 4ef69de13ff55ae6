#pragma once
// MTrackerUser, the mix-in through which every element follows the mouse with a tracker, and
// the trackers the element base asks for. The capture loop and the trackers themselves belong
// to text editing, which installs a maker of resize trackers; without one nothing is resized.

#include "editor/foundation/drawing/geometry.h"

class TDrawingPort;
class TGraphicElement;
class TMouseEvent;

// Follows the mouse from a press until the button is let go or Escape is pressed.
class TTracker {
public:
    virtual ~TTracker() = default;
    // Non-zero when the press was accepted and the tracking ran to its end.
    virtual int Track(const TMouseEvent& event) = 0;
};

// The tracker that drags one of a graphic element's handles; after tracking it holds the
// rectangle the user chose.
class TResizeTracker : public TTracker {
public:
    virtual TRect GetFinalRect() const = 0;

    // Answers a new tracker for the handle code that the caller owns, or null.
    using Maker = TResizeTracker* (*)(TGraphicElement* element, int handleCode, const TMouseEvent& event,
                                      TDrawingPort* port, const TRect& oldBounds);
    static Maker GetMaker() { return Slot(); }
    static void InstallMaker(Maker maker) { Slot() = maker; }

private:
    static Maker& Slot() {
        static Maker installed = nullptr;
        return installed;
    }
};

class MTrackerUser {
public:
    virtual ~MTrackerUser() = default;
    // Runs the tracker; the tracker stays with the caller.
    virtual int Track(TTracker* tracker, const TMouseEvent& event) { return tracker->Track(event); }
    // Runs the tracker, then deletes it.
    virtual int TrackAndDelete(TTracker* tracker, const TMouseEvent& event) {
        int result = Track(tracker, event);
        delete tracker;
        return result;
    }
};
