#pragma once
// Windows: CWnd and the window calls of the platform. Every window is a CWnd over a widget of
// the layer; its handle names a slot of the table of live windows. Qt's events reach the window
// as the messages the platform sends (paint, mouse, keys, wheel, focus, size, move, close, timer,
// activation), all through the one WindowProc, where the message maps of the classes above
// dispatch them. Each window draws into a raster back buffer of its own, which it shows.

#include "platform/mfc/message_map.h"
#include "platform/win32/cstring.h"
#include "platform/win32/device_context.h"
#include "platform/win32/window_types.h"

class CWndWidget;

struct CREATESTRUCT {
    void* lpCreateParams;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    DWORD style;
    const char* lpszName;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // the background still needs erasing (WM_ERASEBKGND answered 0)
    RECT rcPaint;
};

class CWnd : public CCmdTarget {
public:
    CWnd();
    // Destroys the window when it still exists.
    ~CWnd() override;

    // Makes the window: a child of parent when style has WS_CHILD, else a top-level window.
    // rect is in the parent's client coordinates (the screen's for a top-level window). Sends
    // WM_CREATE; FALSE when OnCreate answers -1, and the window is then destroyed. A process
    // without an application gets one (EnsureGuiApplication).
    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id);
    // Sends WM_DESTROY and WM_NCDESTROY, then frees the handle; PostNcDestroy runs last.
    virtual BOOL DestroyWindow();

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The window of a live handle, else NULL.
    static CWnd* FromHandle(HWND hWnd);

    // Every message of the window passes here: the message map first, then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What the platform does with a message no handler took.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);

    // Calls WindowProc at once.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message; it reaches WindowProc from the event loop, after the messages posted
    // before it. FALSE when the window no longer exists.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    CWnd* GetParent() const;
    UINT GetDlgCtrlID() const { return fId; }
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL IsZoomed() const;
    BOOL IsIconic() const;
    void SetWindowText(const char* text);
    void GetWindowText(CString& text) const;
    // Answers whether the window was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    // x and y in the parent's client coordinates; the client area is the whole window here.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);

    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;

    // The update region: what WM_PAINT repaints. erase asks WM_ERASEBKGND before the paint.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    // region is in client coordinates.
    void InvalidateRgn(CRgn* region, BOOL erase = TRUE);
    void ValidateRect(const RECT* rect);
    // The update region's bounds; FALSE when it is empty.
    BOOL GetUpdateRect(RECT* rect, BOOL erase = FALSE);
    // Sends WM_PAINT at once when the update region is not empty.
    void UpdateWindow();
    // Moves the back buffer's pixels of rect (the client area when NULL), inside clip, by dx and
    // dy and invalidates what they uncover; the update region and, without a rect, the child
    // windows move with them.
    void ScrollWindow(int dx, int dy, const RECT* rect = nullptr, const RECT* clip = nullptr);

    // A context drawing into the window's back buffer, owned by the caller until ReleaseDC; what
    // it draws shows when Qt next paints the window.
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    // Copies what the window shows (painting it first where it is invalid) into the context at
    // its origin; FALSE when there is nothing to copy.
    BOOL PrintWindow(CDC* dc);

    // The mouse's messages come to this window until ReleaseCapture; the previous capture
    // window gets WM_CAPTURECHANGED.
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* SetFocus();
    static CWnd* GetFocus();

    // Starts or restarts timer id; WM_TIMER with the id arrives every elapse milliseconds.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // What the window's message handlers default to: DefWindowProc of the message at hand.
    LRESULT Default();

protected:
    // Runs the message map; FALSE when no entry took the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // WM_COMMAND: the command goes to OnCmdMsg; FALSE when nothing handled it.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Runs after the window's last message; a window that owns itself deletes itself here.
    virtual void PostNcDestroy();

    // The handlers of the window messages, named by their ON_WM_ entries. Each does what the
    // platform does (Default()).
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnClose();
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnTimer(UINT_PTR id);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnCaptureChanged(CWnd* wnd);
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnLButtonDblClk(UINT flags, POINT point);
    void OnRButtonDown(UINT flags, POINT point);
    void OnRButtonUp(UINT flags, POINT point);
    void OnRButtonDblClk(UINT flags, POINT point);
    void OnMButtonDown(UINT flags, POINT point);
    void OnMButtonUp(UINT flags, POINT point);
    BOOL OnMouseWheel(UINT flags, short delta, POINT point);
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
    void OnChar(UINT character, UINT repeatCount, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnSysKeyUp(UINT key, UINT repeatCount, UINT flags);

    DECLARE_MESSAGE_MAP()

private:
    friend class CWndWidget;
    friend struct CWndPrivate;

    struct TMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    CWndWidget* fWidget = nullptr;  // owned while the window exists
    UINT fId = 0;
    bool fDestroying = false;
    TMessage fCurrent = {0, 0, 0};
};

// The context of one WM_PAINT: it draws into the window's back buffer, clipped to the update
// region, which it validates; the background is erased first when the invalidation asked for it.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

// The window calls of the platform on handles.
BOOL IsWindow(HWND hWnd);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetCapture();
BOOL ReleaseCapture();
HWND GetFocus();
// The active top-level window, NULL when none of ours is active.
HWND GetActiveWindow();

// The program's main window, NULL until one is set (the main frame sets itself).
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* wnd);

// Dispatches every message waiting in the queue (posted messages, timers, paints) and returns;
// waitMilliseconds > 0 first waits up to that long for one to arrive.
void AfxPumpMessages(int waitMilliseconds = 0);

#define AFX_POINT_LPARAM() \
    POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }

#define ON_WM_CREATE() \
    AFX_MAP_ENTRY(WM_CREATE, 0, 0, 0, return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)
#define ON_WM_DESTROY() AFX_MAP_ENTRY(WM_DESTROY, 0, 0, 0, self->OnDestroy(); return 0;)
#define ON_WM_PAINT() AFX_MAP_ENTRY(WM_PAINT, 0, 0, 0, self->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND() \
    AFX_MAP_ENTRY(WM_ERASEBKGND, 0, 0, 0, return self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));)
#define ON_WM_SIZE() \
    AFX_MAP_ENTRY(WM_SIZE, 0, 0, 0, self->OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
#define ON_WM_MOVE() \
    AFX_MAP_ENTRY(WM_MOVE, 0, 0, 0, self->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;)
#define ON_WM_CLOSE() AFX_MAP_ENTRY(WM_CLOSE, 0, 0, 0, self->OnClose(); return 0;)
#define ON_WM_ACTIVATE()                                                                    \
    AFX_MAP_ENTRY(WM_ACTIVATE, 0, 0, 0,                                                     \
                  self->OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), \
                                   HIWORD(wParam) != 0);                                    \
                  return 0;)
#define ON_WM_SETFOCUS() \
    AFX_MAP_ENTRY(WM_SETFOCUS, 0, 0, 0, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)
#define ON_WM_KILLFOCUS() \
    AFX_MAP_ENTRY(WM_KILLFOCUS, 0, 0, 0, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)
#define ON_WM_TIMER() AFX_MAP_ENTRY(WM_TIMER, 0, 0, 0, self->OnTimer(UINT_PTR(wParam)); return 0;)
#define ON_WM_SETCURSOR()                                                                       \
    AFX_MAP_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                        \
                  return self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),    \
                                           LOWORD(lParam), HIWORD(lParam));)
#define ON_WM_CAPTURECHANGED() \
    AFX_MAP_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))); return 0;)
#define AFX_MOUSE_ENTRY(message, memberFxn) \
    AFX_MAP_ENTRY(message, 0, 0, 0, self->memberFxn(UINT(wParam), AFX_POINT_LPARAM()); return 0;)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEWHEEL()                                                                    \
    AFX_MAP_ENTRY(WM_MOUSEWHEEL, 0, 0, 0,                                                     \
                  return self->OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam),  \
                                            AFX_POINT_LPARAM());)
#define AFX_KEY_ENTRY(message, memberFxn)                                                            \
    AFX_MAP_ENTRY(message, 0, 0, 0,                                                                  \
                  self->memberFxn(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
