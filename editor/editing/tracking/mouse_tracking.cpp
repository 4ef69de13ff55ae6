/*
 * Runs one mouse drag as a nested message loop and implements the trackers that loop drives.
 * TrackMouse asks the tracker to start, then, while the port's window holds the capture, turns
 * moves, its own timer's ticks and the tracked button's release into ContinueTracking and
 * StopTracking calls, swallowing other presses. A drag that loses the capture goes to
 * AbandonTracking. TScrollingTracker passes each point to its trackable and scrolls one step when
 * the point leaves the limits. TOptionTracker holds that back behind a movement threshold when the
 * press has options, and TLinkTracker decides when a press has options and where a link opens.
 */
#include "editor/editing/tracking/mouse_tracking.h"

#include <ctime>

#include "editor/foundation/drawing/view_port.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/preferences.h"
#include "platform/mfc/message_pump.h"
#include "platform/mfc/window.h"
#include "platform/win32/input.h"

namespace {

// Counted in TrackingTicks units, 60 a second, so 30 is half a second.
constexpr uint32_t kOptionDelayTicks = 30;
// From a press at 10,10, a mouse at 13,10 is still unmoved and one at 14,10 has moved.
constexpr int32_t kOptionMoveSlop = 3;

// The keyboard repeat delay: settings 0 to 3 stand for 250 to 1000 ms.
UINT TrackingTimerPeriod() {
    // An unreadable setting gives a 300 ms tick; otherwise setting 1, for example, gives (1 + 1) *
    // 250 = 500 ms.
    int setting = 0;
    if (!SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, &setting, 0))
        return 300;
    return UINT((setting + 1) * 250);
}

// Widened to 64 bits before multiplying by 60, so the product does not overflow before the
// division.
uint32_t TrackingTicks() { return uint32_t(uint64_t(clock()) * 60 / CLOCKS_PER_SEC); }

// Only a view port has a window to capture; for any other port TrackMouse returns 0.
CWnd* TrackingWindow(TDrawingPort* port) {
    TViewPort* view = dynamic_cast<TViewPort*>(port);
    return view ? view->GetWindow() : nullptr;
}

// The message's mouse position in the port's coordinates.
TPoint TrackingPoint(TDrawingPort* port, const MSG& message) {
    TPoint point(message.pt.x, message.pt.y);
    port->ScreenToLocal(point);
    return point;
}

// Only releases a capture this window still holds, so a capture another window took stays with it.
void EndTracking(HWND window) {
    if (GetCapture() == window)
        ReleaseCapture();
}

}  // namespace

// The flag is set before StopTracking runs; a destroyed window gets no StopTracking, so its
// trackable is never asked to end.
void TMouseTracker::AbandonTracking(const TMouseEvent& event, bool windowAlive) {
    fCancelled = 1;
    if (windowAlive)
        StopTracking(event);
}

int TMouseTracker::Track(const TMouseEvent& event) { return TrackMouse(this, event); }

int TrackMouse(TMouseTracker* tracker, const TMouseEvent& event) {
    // Each message updates this copy's point, while the modifiers stay those of the press.
    TMouseEvent local = event;
    if (!tracker->StartTracking(event)) {
        tracker->StopTracking(event);
        return 0;
    }
    TDrawingPort* port = tracker->GetPort();
    TMousePort* mouse = dynamic_cast<TMousePort*>(port);
    // With the button already up, or a port that cannot tell, the press is a click: start and stop
    // at the press point, answer 1, no capture.
    if (!mouse || !mouse->StillDown(&event))
        return tracker->StopTracking(event), 1;
    CWnd* wnd = TrackingWindow(port);
    if (GetCapture() != nullptr || !wnd || !wnd->GetSafeHwnd())
        return 0;
    const HWND hWnd = wnd->GetSafeHwnd();
    const bool left = (event.modifiers & TModifierState::kLeftButton) != 0;
    const bool right = (event.modifiers & TModifierState::kRightButton) != 0;
    wnd->SetCapture();
    // WM_TIMER is fed to the tracker like a move, so a mouse resting outside the limits keeps
    // scrolling.
    wnd->SetTimer(kTrackingTimerId, TrackingTimerPeriod());

    int result = 1;
    bool released = false;
    MSG message{};
    // Losing the capture, to another window or by destruction, ends the loop with released still
    // false.
    while (GetCapture() == hWnd && result != 0) {
        if (!GetMessage(&message, nullptr, 0, 0)) {
            // The quit message ends the drag and the program's loop after it.
            PostQuitMessage(int(message.wParam));
            result = 0;
            break;
        }
        switch (message.message) {
        case WM_KEYDOWN:
            if (message.wParam == VK_ESCAPE) {
                local.where = TrackingPoint(port, message);
                tracker->fCancelled = 1;
                EndTracking(hWnd);
                result = tracker->StopTracking(local);
                released = true;
            } else {
                DispatchMessage(&message);
            }
            break;
        case WM_TIMER:
            if (message.hwnd != hWnd || message.wParam != kTrackingTimerId) {
                DispatchMessage(&message);
                break;
            }
            [[fallthrough]];
        case WM_MOUSEMOVE:
            if (left || right) {
                local.where = TrackingPoint(port, message);
                result = tracker->ContinueTracking(local) ? 1 : 0;
            } else {
                result = 0;
            }
            if (result == 0) {
                // The tracker ended the drag itself: nothing more is asked of it.
                released = true;
                // A refused move answers 1, a refused tick 0.
                if (message.message == WM_MOUSEMOVE)
                    result = 1;
                goto done;
            }
            break;
        case WM_LBUTTONUP:
            if (left) {
                local.where = TrackingPoint(port, message);
                EndTracking(hWnd);
                result = tracker->StopTracking(local);
                released = true;
            }
            break;
        case WM_RBUTTONUP:
            if (right) {
                local.where = TrackingPoint(port, message);
                // The release is first fed as a last move, and that answer, not StopTracking's, is
                // returned.
                result = tracker->ContinueTracking(local) ? 1 : 0;
                EndTracking(hWnd);
                tracker->StopTracking(local);
                released = true;
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            break;
        default:
            DispatchMessage(&message);
            break;
        }
    }
done:
    // What came after the drag's end belongs to the windows again (a release after Escape).
    AfxReturnHeldMessages();
    // A window destroyed during the drag has its timer and capture left untouched.
    const bool alive = IsWindow(hWnd) != FALSE;
    if (alive) {
        wnd->KillTimer(kTrackingTimerId);
        EndTracking(hWnd);
    }
    if (!released) {
        // The capture went elsewhere, the window closed, the application was deactivated or
        // the program quits: the drag is cancelled, not half applied.
        tracker->AbandonTracking(local, alive);
        return 0;
    }
    return result;
}

// Scrolling trackers.

TScrollingTracker::TScrollingTracker(TTrackable* trackable, const TMouseEvent&, TDrawingPort* port)
    : TMouseTracker(port), fTrackable(trackable) {
    if (!trackable)
        throw kThrownMissingOrBadState;
    trackable->GetLimits(fLimits);
}

TScrollingTracker::~TScrollingTracker() { delete fTrackable; }

bool TScrollingTracker::StartTracking(const TMouseEvent& event) {
    // Auto-scroll waits for the first move, so a press at the edge of the limits does not scroll
    // at once.
    fMoved = fScrolled = 0;
    fStart = fCurrent = event.where;
    fTrackable->TrackStart(fPort, fCurrent);
    return true;
}

bool TScrollingTracker::ContinueTracking(const TMouseEvent& event) {
    const TPoint point = event.where;
    fScrolled = 0;
    if (fMoved)
        fScrolled = AutoScroll(point);
    if (fScrolled || point != fCurrent) {
        fMoved = 1;
        fTrackable->TrackMove(fPort, point);
        fCurrent = point;
    }
    return true;
}

int TScrollingTracker::StopTracking(const TMouseEvent&) { return fTrackable->TrackEnd(fPort, fCurrent); }

bool TScrollingTracker::AutoScroll(const TPoint& point) {
    if (point.x >= fLimits.left && point.x < fLimits.right && point.y >= fLimits.top && point.y < fLimits.bottom)
        return false;
    // Each axis steps on its own: with limits 0,0,300,100 and the mouse at 20,150, x is inside and
    // y is past the bottom, giving 0,10.
    const TPoint delta(point.x <= fLimits.left ? -kAutoScrollStep : point.x >= fLimits.right ? kAutoScrollStep : 0,
                       point.y <= fLimits.top ? -kAutoScrollStep : point.y >= fLimits.bottom ? kAutoScrollStep : 0);
    if (!fTrackable->ScrollBy(delta))
        return false;
    // Scrolling moves the visible area, so the limits are read again.
    fTrackable->GetLimits(fLimits);
    return true;
}

// Option trackers.

TOptionTracker::TOptionTracker(TTrackable* trackable, const TMouseEvent& event, TDrawingPort* port, uint16_t options)
    : TScrollingTracker(trackable, event, port), fOptions(options) {}

bool TOptionTracker::StartTracking(const TMouseEvent& event) {
    fImmediate = 0;
    if (!HasOptions(event)) {
        fImmediate = 1;
        return TScrollingTracker::StartTracking(event);
    }
    fStart = fCurrent = event.where;
    fTrackable->TrackStart(fPort, fCurrent);
    fDeadline = TrackingTicks() + kOptionDelayTicks;
    fMoved = fScrolled = 0;
    return true;
}

bool TOptionTracker::ContinueTracking(const TMouseEvent& event) {
    if (fImmediate)
        return TScrollingTracker::ContinueTracking(event);
    TPoint point = event.where;
    if (TMousePort* mouse = dynamic_cast<TMousePort*>(fPort))
        mouse->GetMouseLocation(point);
    fScrolled = 0;
    if (fMoved)
        fScrolled = AutoScroll(point);
    if (fScrolled || point != fCurrent) {
        // Small moves still reach the trackable, but only one past kOptionMoveSlop marks the drag
        // moved and so allows auto-scrolling.
        if (point.x - fStart.x > kOptionMoveSlop || fStart.x - point.x > kOptionMoveSlop ||
            point.y - fStart.y > kOptionMoveSlop || fStart.y - point.y > kOptionMoveSlop)
            fMoved = 1;
        fTrackable->TrackMove(fPort, point);
        fCurrent = point;
    }
    return true;
}

void TOptionTracker::SetOptionEnabled(int option, bool enabled) {
    // Options 1 to 32 map to bit option - 1, so option 3 is 0x4; any other number is ignored.
    if (option < 1 || option > 32)
        return;
    const uint32_t bit = 1u << (option - 1);
    fEnabled = enabled ? (fEnabled | bit) : (fEnabled & ~bit);
}

// Link trackers.

TLinkTracker::TLinkTracker(TTrackable* trackable, const TMouseEvent& event, TDrawingPort* port)
    : TOptionTracker(trackable, event, port, 0x54) {}

bool TLinkTracker::HasOptions(const TMouseEvent& event) { return fOptions != 0 && !event.IsControlKeyDown(); }

int TLinkTracker::StopTracking(const TMouseEvent&) { return fTrackable->TrackEnd(fPort, fCurrent); }

bool TLinkTracker::OpensNewWindow() const {
    return fChosen == 2 || (fChosen == 0 && TPreferences::GetFollowLinksIn() == 2);
}
