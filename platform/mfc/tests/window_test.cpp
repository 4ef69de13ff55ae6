/*
 * Tests for CWnd over Qt: creating and destroying windows, handle lifetime, message-map dispatch
 * through a chain of classes, posted messages, timers, mouse capture, the translation of Qt input
 * into window messages, the update region, painting into the back buffer, scrolling, coordinates
 * and cursors. Each test calls TestApplication before making windows. CLogWindow turns every
 * handled message into one text line, so a test can compare whole message sequences. CPaintWindow
 * fills its client area in one colour and records the erase state of each paint, and TShown reads
 * pixels back through PrintWindow into a memory context.
 */
#include "platform/mfc/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include "platform/mfc/tests/qt_app.h"
#include "platform/mfc/cursor.h"
#include "platform/win32/input.h"
#include "platform/win32/resources.h"

namespace {

// A window that writes down every message its handlers receive.
class CLogWindow : public CWnd {
public:
    // Each handler appends exactly one line, in the order the messages arrive; tests clear it to
    // start a new phase and then compare the whole vector.
    std::vector<std::string> log;
    // OnUser returns this value, so a test can check that SendMessage hands back the handler's
    // LRESULT (42 here).
    LRESULT userAnswer = 42;

    void Note(const std::string& line) { log.push_back(line); }

protected:
    // With kFrame {10, 20, 210, 120} the create struct carries 200 by 100, logged as "create
    // 200x100". Passing on to CWnd::OnCreate keeps the default answer that Create checks (-1 would
    // fail it).
    int OnCreate(LPCREATESTRUCT cs) {
        Note("create " + std::to_string(cs->cx) + "x" + std::to_string(cs->cy));
        return CWnd::OnCreate(cs);
    }
    void OnDestroy() { Note("destroy"); }
    void OnSize(UINT, int cx, int cy) { Note("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    // Calling CWnd::OnPaint lets the default paint erase and validate the update region; without
    // it the plain window in the erase test would keep its invalid area.
    void OnPaint() { Note("paint"); CWnd::OnPaint(); }
    void OnTimer(UINT_PTR id) { Note("timer " + std::to_string(id)); }
    // The capture-changed message carries the new holder in lParam; FromHandle gives NULL when
    // capture went to no window.
    void OnCaptureChanged(CWnd* wnd) { Note(std::string("capture changed ") + (wnd ? "to a window" : "to none")); }
    void OnMouseMove(UINT flags, POINT point) { Note(Mouse("move", flags, point)); }
    void OnLButtonDown(UINT flags, POINT point) { Note(Mouse("ldown", flags, point)); }
    void OnLButtonUp(UINT flags, POINT point) { Note(Mouse("lup", flags, point)); }
    void OnLButtonDblClk(UINT flags, POINT point) { Note(Mouse("ldbl", flags, point)); }
    void OnRButtonDown(UINT flags, POINT point) { Note(Mouse("rdown", flags, point)); }
    // AFX_KEY_ENTRY passes LOWORD(lParam) as the repeat count and HIWORD(lParam) as flags, so bit
    // 30 of lParam shows up as 16384 (0x4000).
    void OnKeyDown(UINT key, UINT repeat, UINT flags) {
        Note("keydown " + std::to_string(key) + " " + std::to_string(repeat) + " " + std::to_string(flags));
    }
    void OnKeyUp(UINT key, UINT, UINT flags) { Note("keyup " + std::to_string(key) + " " + std::to_string(flags)); }
    void OnChar(UINT c, UINT, UINT) { Note("char " + std::to_string(c)); }
    // TRUE marks the wheel message as handled.
    BOOL OnMouseWheel(UINT flags, short delta, POINT) {
        Note("wheel " + std::to_string(delta) + " " + std::to_string(flags));
        return TRUE;
    }
    void OnSetFocus(CWnd*) { Note("setfocus"); }
    void OnKillFocus(CWnd*) { Note("killfocus"); }
    // The test sends -6 as lParam and expects "-6", which relies on LPARAM being signed.
    LRESULT OnUser(WPARAM w, LPARAM l) {
        Note("user " + std::to_string(w) + " " + std::to_string(l));
        return userAnswer;
    }
    void OnSave() { Note("command save"); }
    // Receives the command id itself, one of 2000 to 2009.
    void OnPick(UINT id) { Note("command " + std::to_string(id)); }

    // Formats "what flags x,y"; for example a left press with MK_LBUTTON | MK_SHIFT (1 | 4) at
    // (-3, 40) gives "ldown 5 -3,40".
    static std::string Mouse(const char* what, UINT flags, POINT point) {
        return std::string(what) + " " + std::to_string(flags) + " " + std::to_string(point.x) + "," +
               std::to_string(point.y);
    }

    DECLARE_MESSAGE_MAP()
};

// WM_USER + 1 goes to OnUser, command 1001 to OnSave and commands 2000 through 2009 inclusive to
// OnPick; any other message falls to DefWindowProc.
BEGIN_MESSAGE_MAP(CLogWindow, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_CAPTURECHANGED()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(WM_USER + 1, OnUser)
    ON_COMMAND(1001, OnSave)
    ON_COMMAND_RANGE(2000, 2009, OnPick)
END_MESSAGE_MAP()

// A class above with a map of its own: what it does not take reaches the map below it.
class CDerivedWindow : public CLogWindow {
protected:
    // Answers 7 so the test can tell that an entry of the derived map ran.
    LRESULT OnOther(WPARAM, LPARAM) {
        Note("other");
        return 7;
    }
    // Reached through the derived map's 1001 entry, which is searched before the base map's entry
    // for the same id.
    void OnSave() { Note("derived save"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWindow, CLogWindow)
    ON_MESSAGE(WM_USER + 2, OnOther)
    ON_COMMAND(1001, OnSave)
END_MESSAGE_MAP()

const RECT kFrame = {10, 20, 210, 120};

// Windows are found by title, so each test gives its window a title of its own; a hidden widget is
// skipped and NULL comes back when none matches.
QWidget* TopLevel(const char* title) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == title && widget->isVisible())
            return widget;
    return nullptr;
}

// Dispatches only what is already queued and does not wait.
void Pump() { AfxPumpMessages(); }

}  // namespace

// Creation must send WM_CREATE and then WM_SIZE with the client size; after destruction the handle
// must name nothing, sent messages must answer 0 and posting must fail.
TEST(Window, CreatesWithItsMessagesAndAHandleThatOutlivesIt) {
    TestApplication();
    CLogWindow window;
    ASSERT_TRUE(window.Create(nullptr, "create", WS_OVERLAPPEDWINDOW, kFrame, nullptr, 0));
    EXPECT_EQ(window.log, (std::vector<std::string>{"create 200x100", "size 200x100"}));
    HWND hWnd = window.m_hWnd;
    EXPECT_TRUE(IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandle(hWnd), &window);
    RECT client;
    window.GetClientRect(&client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);

    window.log.clear();
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(window.log, (std::vector<std::string>{"destroy"}));
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandle(hWnd), nullptr);
    // A message sent to a dead handle reaches no window and answers 0.
    EXPECT_EQ(SendMessage(hWnd, WM_USER + 1, 1, 2), 0);
    EXPECT_FALSE(PostMessage(hWnd, WM_USER + 1, 1, 2));

    // The slot is reused by the next window, but the old handle still names nothing.
    CLogWindow next;
    ASSERT_TRUE(next.Create(nullptr, "next", WS_OVERLAPPED, kFrame, nullptr, 0));
    // Handles name slots of the table of live windows; a slot may be reused, yet the new handle
    // has to differ from the dead one.
    EXPECT_NE(next.m_hWnd, hWnd);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_TRUE(IsWindow(next.m_hWnd));
}

TEST(Window, MessageMapsDispatchThroughTheChainOfClasses) {
    TestApplication();
    CDerivedWindow window;
    ASSERT_TRUE(window.Create(nullptr, "maps", WS_OVERLAPPED, kFrame, nullptr, 0));
    window.log.clear();

    // No WM_USER + 1 entry in the derived map, so the search goes on to CLogWindow's map and
    // returns userAnswer.
    EXPECT_EQ(window.SendMessage(WM_USER + 1, 5, -6), 42);  // the base class's entry
    EXPECT_EQ(SendMessage(window.m_hWnd, WM_USER + 2, 0, 0), 7);
    // WM_USER + 3 has no entry in either map; DefWindowProc answers 0.
    EXPECT_EQ(window.SendMessage(WM_USER + 3, 0, 0), 0);  // nobody's: DefWindowProc
    window.SendMessage(WM_COMMAND, 1001, 0);              // the derived entry hides the base one
    // 2003 lies inside the 2000–2009 range, so OnPick receives 2003.
    window.SendMessage(WM_COMMAND, 2003, 0);
    // 2010 is one past the range: nothing is logged and the answer is 0.
    EXPECT_EQ(window.SendMessage(WM_COMMAND, 2010, 0), 0);  // outside the range
    // MAKELPARAM keeps -3 as a 16-bit low word; GET_X_LPARAM sign-extends it back to -3 for the
    // handler.
    EXPECT_EQ(window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-3, 40)), 0);
    EXPECT_EQ(window.log, (std::vector<std::string>{"user 5 -6", "other", "derived save", "command 2003",
                                                    "ldown 5 -3,40"}));
}

// Posted messages wait in the queue until pumped, but SendMessage runs at once, so "user 9 0" is
// logged before the four posted ones.
TEST(Window, PostedMessagesArriveLaterInTheOrderPosted) {
    TestApplication();
    CLogWindow window;
    ASSERT_TRUE(window.Create(nullptr, "post", WS_OVERLAPPED, kFrame, nullptr, 0));
    window.log.clear();
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(window.PostMessage(WM_USER + 1, i, 0));
    EXPECT_TRUE(PostMessage(window.m_hWnd, WM_USER + 1, 4, 0));
    window.SendMessage(WM_USER + 1, 9, 0);
    EXPECT_EQ(window.log, (std::vector<std::string>{"user 9 0"}));
    Pump();
    EXPECT_EQ(window.log,
              (std::vector<std::string>{"user 9 0", "user 1 0", "user 2 0", "user 3 0", "user 4 0"}));

    // Messages still queued for a window that goes are dropped with it.
    window.PostMessage(WM_USER + 1, 5, 0);
    // The message queued just before destruction must never reach the logging handler.
    window.DestroyWindow();
    window.log.clear();
    Pump();
    EXPECT_TRUE(window.log.empty());
}

TEST(Window, TimersDeliverTheirIdsUntilKilled) {
    TestApplication();
    CLogWindow window;
    ASSERT_TRUE(window.Create(nullptr, "timer", WS_OVERLAPPED, kFrame, nullptr, 0));
    window.log.clear();
    // SetTimer answers the id it was given; the 5 ms period yields three ticks quickly.
    EXPECT_EQ(window.SetTimer(17, 5), 17u);
    QElapsedTimer clock;
    clock.start();
    // Each pump waits up to 20 ms for a message; the 5 second bound keeps a broken timer from
    // hanging the test.
    while (window.log.size() < 3 && clock.elapsed() < 5000)
        AfxPumpMessages(20);
    ASSERT_EQ(window.log.size(), 3u);
    EXPECT_EQ(window.log[0], "timer 17");
    EXPECT_EQ(window.log[2], "timer 17");
    EXPECT_TRUE(window.KillTimer(17));
    // The timer is already gone, so the second kill answers FALSE.
    EXPECT_FALSE(window.KillTimer(17));
    window.log.clear();
    // These pumps give a killed timer up to about 50 ms in which to show up.
    for (int i = 0; i < 5; ++i)
        AfxPumpMessages(10);
    EXPECT_TRUE(window.log.empty());
}

// Capture passes from a to b, redirects a press made over a to b, and ends both with
// ReleaseCapture and with the destruction of the holder.
TEST(Window, CaptureMovesBetweenWindowsAndEndsWithTheWindow) {
    TestApplication();
    CLogWindow frame, a, b;
    ASSERT_TRUE(frame.Create(nullptr, "capture", WS_OVERLAPPED | WS_VISIBLE, kFrame, nullptr, 0));
    ASSERT_TRUE(a.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, &frame, 1));
    ASSERT_TRUE(b.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{100, 0, 200, 100}, &frame, 2));
    EXPECT_EQ(a.GetParent(), &frame);
    a.log.clear();
    b.log.clear();

    // SetCapture returns the previous holder, NULL when nobody held the mouse.
    EXPECT_EQ(a.SetCapture(), nullptr);
    EXPECT_EQ(GetCapture(), a.m_hWnd);
    // a loses the mouse to a live window, so its capture-changed handler logs "to a window".
    EXPECT_EQ(b.SetCapture(), &a);
    EXPECT_EQ(a.log, (std::vector<std::string>{"capture changed to a window"}));
    EXPECT_EQ(CWnd::GetCapture(), &b);

    // While b holds the mouse, a press over a comes to b, in b's client coordinates.
    QWidget* top = TopLevel("capture");
    ASSERT_NE(top, nullptr);
    b.log.clear();
    // (30, 40) is in the frame's coordinates, and b starts at x 100, so b sees (30 - 100, 40 - 0)
    // = (-70, 40) with flags 1 (MK_LBUTTON).
    QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    ASSERT_FALSE(b.log.empty());
    EXPECT_EQ(b.log.back(), "ldown 1 -70,40");
    // The high bit of GetAsyncKeyState follows the button: set while it is pressed, clear after
    // the release.
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0x8000);
    QTest::mouseRelease(top, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);

    b.log.clear();
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(b.log, (std::vector<std::string>{"capture changed to none"}));

    b.SetCapture();
    // Destroying the holder must leave no capture behind.
    b.DestroyWindow();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(Window, QtInputArrivesAsTheMessagesThePlatformSends) {
    TestApplication();
    CLogWindow window;
    ASSERT_TRUE(window.Create(nullptr, "input", WS_OVERLAPPED | WS_VISIBLE, kFrame, nullptr, 0));
    QWidget* widget = TopLevel("input");
    ASSERT_NE(widget, nullptr);
    window.log.clear();

    struct {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        QPoint at;
    } events[] = {
        {QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, {5, 6}},
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier, {7, 8}},
        {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier, {7, 8}},
        {QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {7, 8}},
        {QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier, {1, 2}},
        {QEvent::MouseButtonPress, Qt::BackButton, Qt::BackButton, Qt::NoModifier, {1, 2}},
    };
    // sendEvent delivers each event synchronously, so the log is complete when the loop ends.
    for (const auto& e : events) {
        QMouseEvent event(e.type, e.at, widget->mapToGlobal(e.at), e.button, e.buttons, e.modifiers);
        QApplication::sendEvent(widget, &event);
    }
    // Flags follow the buttons held after the event plus modifiers: 9 is MK_LBUTTON | MK_CONTROL,
    // 8 is MK_CONTROL alone after the release, and 7 is MK_LBUTTON | MK_RBUTTON | MK_SHIFT. The
    // back-button press adds no line.
    EXPECT_EQ(window.log, (std::vector<std::string>{"move 0 5,6", "ldown 9 7,8", "lup 8 7,8", "ldbl 1 7,8",
                                                    "rdown 7 1,2"}));

    window.log.clear();
    struct {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool autoRepeat;
    } keys[] = {
        {QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A", false},
        {QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A", true},
        {QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, "A", false},
        {QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, "", false},
        {QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, "\u20AC\u00E9\u4E00", false},
        {QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, "f", false},
    };
    // Key events are sent the same way; text carries the characters that become WM_CHAR, and
    // autoRepeat marks a key that was already down.
    for (const auto& k : keys) {
        QKeyEvent event(k.type, k.key, k.modifiers, QString::fromUtf8(k.text), k.autoRepeat);
        QApplication::sendEvent(widget, &event);
    }
    // Repeat count 1, bit 30 for a key that was down, bit 31 for a release; characters in the
    // code page (the euro sign is 0x80 there, and a character it lacks is dropped); Alt keys
    // are system keys without characters.
    EXPECT_EQ(window.log, (std::vector<std::string>{"keydown 65 1 0", "char 65", "keydown 65 1 16384",
                                                    "char 65", "keyup 65 49152", "keydown 37 1 0",
                                                    "keydown 69 1 0", "char 128", "char 233"}));

    window.log.clear();
    // A vertical angle delta of -120 becomes the wheel delta, and Shift becomes the flag 4
    // (MK_SHIFT) in the low word of wParam.
    QWheelEvent wheel(QPointF(3, 4), QPointF(widget->mapToGlobal(QPoint(3, 4))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    EXPECT_EQ(window.log, (std::vector<std::string>{"wheel -120 4"}));
}

TEST(Window, InvalidationCollectsAnUpdateRegionThatPaintingEmpties) {
    TestApplication();
    CLogWindow window;
    ASSERT_TRUE(window.Create(nullptr, "paint", WS_OVERLAPPED, kFrame, nullptr, 0));
    window.UpdateWindow();  // the first paint after creation
    window.log.clear();
    RECT update;
    // Once the first paint has run, nothing is invalid, so UpdateWindow below must not paint.
    EXPECT_FALSE(window.GetUpdateRect(&update));
    window.UpdateWindow();
    EXPECT_TRUE(window.log.empty());

    RECT a = {10, 10, 20, 20}, b = {30, 5, 40, 15};
    window.InvalidateRect(&a);
    window.InvalidateRect(&b, FALSE);
    // The bounds cover both rectangles: {10, 10, 20, 20} and {30, 5, 40, 15} give {10, 5, 40, 20}.
    ASSERT_TRUE(window.GetUpdateRect(&update));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 5);
    EXPECT_EQ(update.right, 40);
    EXPECT_EQ(update.bottom, 20);
    // Validating a leaves only b, whose left edge is 30.
    window.ValidateRect(&a);
    ASSERT_TRUE(window.GetUpdateRect(&update));
    EXPECT_EQ(update.left, 30);

    RECT outside = {500, 500, 600, 600};
    // ValidateRect(NULL) empties the region, and a rectangle wholly outside the 200 by 100 client
    // area adds nothing.
    window.ValidateRect(nullptr);
    window.InvalidateRect(&outside);
    EXPECT_FALSE(window.GetUpdateRect(&update));

    window.InvalidateRect(&a);
    // One sent paint both logs "paint" and empties the region.
    window.UpdateWindow();
    EXPECT_EQ(window.log, (std::vector<std::string>{"paint"}));
    EXPECT_FALSE(window.GetUpdateRect(&update));

    // A shown window is painted by the event loop.
    window.log.clear();
    window.ShowWindow(SW_SHOW);
    window.Invalidate();
    Pump();
    // Showing and invalidating before the pump must still produce exactly one paint.
    EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "paint"), 1);
}

TEST(Window, ClientAndScreenCoordinatesConvert) {
    TestApplication();
    CLogWindow frame, child;
    ASSERT_TRUE(frame.Create(nullptr, "coords", WS_OVERLAPPED | WS_VISIBLE, kFrame, nullptr, 0));
    // The child sits at (15, 25) in the frame's client area, so its client point (1, 2) lies 16
    // and 27 from the frame's origin.
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{15, 25, 65, 75}, &frame, 3));
    POINT origin = {0, 0};
    frame.ClientToScreen(&origin);
    POINT point = {1, 2};
    child.ClientToScreen(&point);
    EXPECT_EQ(point.x, origin.x + 16);
    EXPECT_EQ(point.y, origin.y + 27);
    child.ScreenToClient(&point);
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 2);
    RECT rect;
    child.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, origin.x + 15);
    // The child's height is 75 - 25 = 50.
    EXPECT_EQ(rect.bottom - rect.top, 50);
}

TEST(Window, DestroyingAParentDestroysItsChildren) {
    TestApplication();
    CLogWindow frame, child;
    ASSERT_TRUE(frame.Create(nullptr, "parent", WS_OVERLAPPED, kFrame, nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, &frame, 3));
    HWND childHandle = child.m_hWnd;
    frame.DestroyWindow();
    EXPECT_FALSE(IsWindow(childHandle));
    // The child's own destroy handler must have run, as the last line of its log.
    EXPECT_EQ(child.log.back(), "destroy");
}

TEST(Window, ClosingAWindowDestroysItFromInsideItsOwnEvent) {
    TestApplication();
    CLogWindow window;
    ASSERT_TRUE(window.Create(nullptr, "close", WS_OVERLAPPED | WS_VISIBLE, kFrame, nullptr, 0));
    QWidget* widget = TopLevel("close");
    ASSERT_NE(widget, nullptr);
    // Closing the widget must destroy the window during the close event itself, leaving m_hWnd
    // NULL.
    widget->close();
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_EQ(window.log.back(), "destroy");
    Pump();  // the widget goes once its event is over
}

TEST(Window, CursorsAreTheStandardShapes) {
    TestApplication();
    CLogWindow window;
    ASSERT_TRUE(window.Create(nullptr, "cursor", WS_OVERLAPPED | WS_VISIBLE, kFrame, nullptr, 0));
    QWidget* widget = TopLevel("cursor");
    ASSERT_NE(widget, nullptr);
    HCURSOR beam = LoadCursor(nullptr, IDC_IBEAM);
    ASSERT_NE(beam, nullptr);
    // Loading the same standard cursor twice gives the same handle; an id that is no standard
    // shape gives NULL.
    EXPECT_EQ(LoadCursor(nullptr, IDC_IBEAM), beam);
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);

    // Capture makes the move below reach this window even outside a press.
    window.SetCapture();
    SetCursor(beam);
    EXPECT_EQ(GetCursor(), beam);
    EXPECT_EQ(widget->cursor().shape(), Qt::IBeamCursor);
    // A move over the window sets its class cursor again, the arrow.
    QTest::mouseMove(widget, QPoint(9, 9));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);

    // The resource module's cursors are bitmaps with their hot spot.
    ASSERT_TRUE(AfxLoadResourceModule());
    // A resource cursor is cached too, so the second load returns the same handle; an id with no
    // resource gives NULL.
    HCURSOR hand = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(2057));
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(2057)), hand);
    EXPECT_EQ(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(2059)), nullptr);
    SetCursor(hand);
    EXPECT_EQ(widget->cursor().shape(), Qt::BitmapCursor);
    // The hot spot is at (5, 0); that pixel is black, the one below it white, and the corner is
    // fully transparent.
    EXPECT_EQ(widget->cursor().hotSpot(), QPoint(5, 0));
    QImage image = widget->cursor().pixmap().toImage();
    EXPECT_EQ(image.pixelColor(5, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // Releases the capture taken above so that later tests start with no capture.
    ReleaseCapture();
}

namespace {

// Paints its client area in one colour; its erasing can be turned off.
class CPaintWindow : public CWnd {
public:
    // OnPaint fills with this colour; the tests change it to see which area a later paint reached.
    COLORREF color = RGB(255, 0, 0);
    // FALSE makes WM_ERASEBKGND answer FALSE, so the background is left to the paint and fErase
    // stays TRUE.
    BOOL erases = TRUE;
    // The fErase value of each paint, in order.
    std::vector<BOOL> erasePending;

protected:
    void OnPaint() {
        // The paint context is clipped to the update region, so filling the whole client rectangle
        // changes only the invalid pixels; the context validates that region.
        CPaintDC dc(this);
        erasePending.push_back(dc.m_ps.fErase);
        RECT client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, color);
    }
    BOOL OnEraseBkgnd(CDC* dc) { return erases ? CWnd::OnEraseBkgnd(dc) : FALSE; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintWindow, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// What the window shows, read back through a memory context.
class TShown {
public:
    // Builds a 32-bit memory bitmap the size of the client area (the client origin is (0, 0), so
    // right and bottom are width and height) and copies the window into it; a failed copy is
    // recorded as a test failure.
    explicit TShown(CWnd& wnd) {
        RECT client;
        wnd.GetClientRect(&client);
        fDC.CreateCompatibleDC(nullptr);
        fBitmap.CreateBitmap(client.right, client.bottom, 1, 32, nullptr);
        fDC.SelectObject(&fBitmap);
        EXPECT_TRUE(wnd.PrintWindow(&fDC));
    }
    // Reads the copy, not the window, so it reflects the pixels as they were when this object was
    // built.
    COLORREF At(int x, int y) const { return fDC.GetPixel(x, y); }

private:
    CDC fDC;
    CBitmap fBitmap;
};

}  // namespace

TEST(Window, PaintingDrawsIntoTheBackBufferInsideTheUpdateRegion) {
    TestApplication();
    CPaintWindow window;
    ASSERT_TRUE(window.Create(nullptr, "painted", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 40, 30}, nullptr, 0));
    window.UpdateWindow();
    // The window is 40 by 30, so (39, 29) is its last pixel, filled red by the first paint.
    EXPECT_EQ(TShown(window).At(39, 29), RGB(255, 0, 0));

    // A context of the window's own draws at once, outside any paint.
    CDC* dc = window.GetDC();
    ASSERT_NE(dc, nullptr);
    // A context from GetDC draws into the back buffer at once, with no paint and no invalidation.
    dc->FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
    window.ReleaseDC(dc);
    EXPECT_EQ(TShown(window).At(5, 5), RGB(0, 0, 255));

    // Only the invalid area is painted again.
    window.color = RGB(0, 255, 0);
    CRgn region;
    // Only the area from x 20 to 30 and y 10 to 20 becomes invalid; right and bottom edges are
    // exclusive.
    region.CreateRectRgn(20, 10, 30, 20);
    window.InvalidateRgn(&region);
    window.UpdateWindow();
    TShown shown(window);
    EXPECT_EQ(shown.At(25, 15), RGB(0, 255, 0));
    // x 19 and x 30 lie just outside the region and keep red, and the blue square outside it
    // survives the repaint.
    EXPECT_EQ(shown.At(19, 15), RGB(255, 0, 0));
    EXPECT_EQ(shown.At(30, 15), RGB(255, 0, 0));
    EXPECT_EQ(shown.At(5, 5), RGB(0, 0, 255));
}

TEST(Window, ErasingFillsTheUpdateRegionWithTheWindowColourOrLeavesItToThePaint) {
    TestApplication();
    CPaintWindow window;
    ASSERT_TRUE(window.Create(nullptr, "erased", WS_OVERLAPPED, RECT{0, 0, 20, 20}, nullptr, 0));
    // The first paint after creation is drained before erasePending is reset.
    window.UpdateWindow();
    window.erasePending.clear();
    RECT a = {0, 0, 5, 5};
    window.InvalidateRect(&a, TRUE);
    window.UpdateWindow();
    window.erases = FALSE;
    window.InvalidateRect(&a, TRUE);
    window.UpdateWindow();
    window.InvalidateRect(&a, FALSE);
    window.UpdateWindow();
    // Erasing answered TRUE, then erasing answered FALSE, then no erase was asked: FALSE, TRUE,
    // FALSE.
    EXPECT_EQ(window.erasePending, (std::vector<BOOL>{FALSE, TRUE, FALSE}));

    // Without a paint handler the default paint erases and validates.
    CLogWindow plain;
    ASSERT_TRUE(plain.Create(nullptr, "plain", WS_OVERLAPPED, RECT{0, 0, 20, 20}, nullptr, 0));
    plain.UpdateWindow();
    CDC* dc = plain.GetDC();
    dc->FillSolidRect(0, 0, 20, 20, RGB(9, 9, 9));
    plain.ReleaseDC(dc);
    plain.InvalidateRect(&a);
    plain.UpdateWindow();
    TShown shown(plain);
    // The default paint erased the invalid 5 by 5 square with the window colour and left (7, 7) in
    // the drawn grey.
    EXPECT_EQ(shown.At(2, 2), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(shown.At(7, 7), RGB(9, 9, 9));
    RECT update;
    EXPECT_FALSE(plain.GetUpdateRect(&update));
}

TEST(Window, ScrollingMovesTheUpdateRegionAndUncoversTheRest) {
    TestApplication();
    CLogWindow window;
    ASSERT_TRUE(window.Create(nullptr, "scroll", WS_OVERLAPPED, kFrame, nullptr, 0));
    window.UpdateWindow();
    CDC* dc = window.GetDC();
    dc->FillSolidRect(0, 40, 10, 10, RGB(0, 0, 255));
    window.ReleaseDC(dc);
    RECT a = {10, 10, 20, 20};
    window.InvalidateRect(&a);
    // The contents move up 30 rows in the 200 by 100 client area, uncovering y 70 to 100; the
    // invalid square moves to y -20 to -10, out of the client area.
    window.ScrollWindow(0, -30);
    RECT update;
    ASSERT_TRUE(window.GetUpdateRect(&update));
    // The bottom 30 rows are uncovered; the invalid square moved out at the top.
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.top, 70);
    EXPECT_EQ(update.right, 200);
    EXPECT_EQ(update.bottom, 100);
    // The pixels moved with the contents.
    TShown shown(window);
    // The blue square drawn at y 40 to 50 now lies at y 10 to 20; y 45 shows what was at y 75,
    // which was the window colour.
    EXPECT_EQ(shown.At(5, 15), RGB(0, 0, 255));
    EXPECT_EQ(shown.At(5, 45), GetSysColor(COLOR_WINDOW));
}
