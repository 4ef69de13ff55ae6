#pragma once
// What the selection, drag and scrolling trackers of the element tree follow: a trackable bound
// to an element, a selectable that selects by dragging in a manager, and a draggable that drags
// a manager's selection. The trackers themselves belong to text editing, which installs a maker
// of them; without one a press starts no tracking.

#include <cstdint>

class TDrawingPort;
class THTMLElement;
class TManagerElement;
class TMouseEvent;
class TTracker;

class THTMLTrackable {
public:
    // Throws kThrownMissingOrBadState for a null element.
    explicit THTMLTrackable(THTMLElement* element);
    virtual ~THTMLTrackable() = default;

    THTMLElement* GetElement() const { return fElement; }

private:
    THTMLElement* fElement;
};

// Modes: a plain press, a press with Shift that extends the selection, and a multiple click
// that selects words or more by the click count.
enum : int32_t { kSelectByPress = 0, kSelectExtending = 1, kSelectByClicks = 2 };

class THTMLSelectable : public THTMLTrackable {
public:
    // Throws kThrownMissingOrBadState without a manager.
    THTMLSelectable(TManagerElement* manager, int32_t mode, int32_t clickCount);

    TManagerElement* GetManager() const { return fManager; }
    int32_t GetMode() const { return fMode; }
    int32_t GetClickCount() const { return fClickCount; }

private:
    TManagerElement* fManager;
    int32_t fMode;
    int32_t fClickCount;
};

class THTMLDraggable : public THTMLTrackable {
public:
    // Throws kThrownMissingOrBadState without a manager.
    explicit THTMLDraggable(TManagerElement* manager);

    TManagerElement* GetManager() const { return fManager; }

private:
    TManagerElement* fManager;
};

// Makes the trackers that follow trackables; each tracker takes its trackable.
class TTrackerMaker {
public:
    virtual ~TTrackerMaker() = default;
    // Scrolls the port while the mouse is outside it.
    virtual TTracker* MakeScrollingTracker(THTMLTrackable* trackable, const TMouseEvent& event,
                                           TDrawingPort* port) = 0;
    virtual TTracker* MakeDragger(THTMLDraggable* draggable, const TMouseEvent& event,
                                  TDrawingPort* port) = 0;

    static TTrackerMaker* Get() { return Slot(); }
    static void Install(TTrackerMaker* maker) { Slot() = maker; }

private:
    static TTrackerMaker*& Slot() {
        static TTrackerMaker* installed = nullptr;
        return installed;
    }
};
