#pragma once
// The modal loop that follows one drag of the mouse in a page window, and the trackers it
// feeds. The loop captures the mouse for the port's window, takes the thread's messages itself
// and hands each move, timer tick and release to the tracker until the button goes up, Escape
// is pressed, or the window loses the capture (to another window, by closing or by the
// application being deactivated). A drag that ends without its release is cancelled: the
// tracker cleans up and the loop answers 0, so that nothing is applied from half a drag.
//
// Trackers delegate to a trackable, which knows what a drag means for the page, and scroll the
// window while the mouse rests outside the trackable's limits.

#include <cstdint>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/services/input_event.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/elements/tracker.h"

class TDrawingPort;

// The timer of the window that keeps a held drag going while the mouse rests.
constexpr unsigned kTrackingTimerId = 17;
// How far one auto-scroll step moves.
constexpr int32_t kAutoScrollStep = 10;

class TTrackable {
public:
    virtual ~TTrackable() = default;
    // The rectangle (port coordinates) inside which the drag scrolls nothing.
    virtual void GetLimits(TRect& limits) = 0;
    // Answers whether anything scrolled.
    virtual int ScrollBy(const TPoint& delta) = 0;
    virtual void TrackStart(TDrawingPort* port, const TPoint& point) = 0;
    virtual void TrackMove(TDrawingPort* port, const TPoint& point) = 0;
    virtual int TrackEnd(TDrawingPort* port, const TPoint& point) = 0;
};

class TMouseTracker : public TTracker {
public:
    explicit TMouseTracker(TDrawingPort* port) : fPort(port) {}

    virtual bool StartTracking(const TMouseEvent& event) = 0;
    // false ends the drag.
    virtual bool ContinueTracking(const TMouseEvent& event) = 0;
    virtual int StopTracking(const TMouseEvent& event) = 0;
    // The drag ended without its release: the tracker takes back what it showed (the window
    // is still there when windowAlive) and applies nothing. Marks the tracker cancelled.
    virtual void AbandonTracking(const TMouseEvent& event, bool windowAlive);

    // Runs the loop (TTracker's entry).
    int Track(const TMouseEvent& event) override;

    TDrawingPort* GetPort() const { return fPort; }
    const TPoint& GetCurrentPoint() const { return fCurrent; }
    int IsCancelled() const { return fCancelled; }

protected:
    TPoint fCurrent;
    TDrawingPort* fPort;
    int32_t fCancelled = 0;

    friend int TrackMouse(TMouseTracker* tracker, const TMouseEvent& event);
};

// The loop itself; the caller keeps the tracker. 0 when the drag was refused, cancelled or
// ended without its release.
int TrackMouse(TMouseTracker* tracker, const TMouseEvent& event);

class TScrollingTracker : public TMouseTracker {
public:
    // Takes the trackable; a null one throws kThrownMissingOrBadState.
    TScrollingTracker(TTrackable* trackable, const TMouseEvent& event, TDrawingPort* port);
    ~TScrollingTracker() override;

    bool StartTracking(const TMouseEvent& event) override;
    bool ContinueTracking(const TMouseEvent& event) override;
    int StopTracking(const TMouseEvent& event) override;

    // Outside the limits the trackable scrolls one step towards the point; answers whether it
    // did (and then the limits are read again).
    bool AutoScroll(const TPoint& point);
    TTrackable* GetTrackable() const { return fTrackable; }
    int HasMoved() const { return fMoved; }

protected:
    TTrackable* fTrackable;
    TPoint fStart;
    int32_t fMoved = 0;
    int32_t fScrolled = 0;
    TRect fLimits;
};

// A press that can turn into a choice among its options (a click-and-hold menu, which nothing
// offers yet: the chosen option stays 0).
class TOptionTracker : public TScrollingTracker {
public:
    TOptionTracker(TTrackable* trackable, const TMouseEvent& event, TDrawingPort* port, uint16_t options);

    bool StartTracking(const TMouseEvent& event) override;
    bool ContinueTracking(const TMouseEvent& event) override;
    virtual bool HasOptions(const TMouseEvent& event) { return fOptions != 0; }

    void SetOptionEnabled(int option, bool enabled);
    uint32_t GetEnabledOptions() const { return fEnabled; }
    int16_t GetChosenOption() const { return fChosen; }

protected:
    uint32_t fDeadline = 0;
    int32_t fImmediate = 0;
    uint16_t fOptions;
    int16_t fChosen = 0;
    uint32_t fEnabled = 0xFFFFFFFFu;
};

// The press on a link in browse mode.
class TLinkTracker : public TOptionTracker {
public:
    TLinkTracker(TTrackable* trackable, const TMouseEvent& event, TDrawingPort* port);

    // Control held: a plain click, no options.
    bool HasOptions(const TMouseEvent& event) override;
    int StopTracking(const TMouseEvent& event) override;
    virtual void SetURL(const TURLHandle& url) { fURL = url; }
    const TURLHandle& GetURL() const { return fURL; }
    // Option 2 chosen, or with none chosen the "Follow Links In" preference 2.
    bool OpensNewWindow() const;

private:
    TURLHandle fURL;
};
