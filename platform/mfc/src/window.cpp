/*
 * Maps MFC-style windows onto Qt widgets. Each CWnd owns a CWndWidget that shows an image back
 * buffer, and handles come from a slot table with generations, so a stale HWND resolves to no
 * window. Qt events reach AfxTranslateEvent through the widget's event() and become messages sent
 * synchronously to WindowProc, which looks them up in the message maps or falls back to
 * DefWindowProc. Painting gathers an update region and an erase flag, then sends WM_PAINT when Qt
 * paints. A dispatch counter keeps a widget alive until the messages that destroyed its window
 * return.
 */
#include "platform/mfc/window.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QTimer>

#include "platform/mfc/src/message_pump_private.h"
#include "platform/mfc/src/window_widget_private.h"
#include "platform/win32/src/code_page.h"
#include "platform/win32/src/qt_gdi.h"
#include "platform/mfc/cursor.h"
#include "platform/win32/device_context.h"
#include "platform/win32/input.h"

namespace {

// RECT right and bottom are exclusive while QRect corners are inclusive: {0, 0, 10, 5} becomes
// (0,0)-(9,4), which is 10 wide and 5 high.
QRect ToQRect(const RECT& rect) { return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)); }

// Turns inclusive corners back into exclusive edges by adding the width and height.
RECT ToRECT(const QRect& rect) {
    return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

}  // namespace

// The window table: a slot per window ever made, reused once free. A handle holds the slot's
// index and its generation at the time, so the handle of a destroyed window names no window
// even after its slot holds another.
struct CWndPrivate {
    // A slot whose wnd is null is free, and its generation survives reuse.
    struct TSlot {
        CWnd* wnd;
        uint32_t generation;
    };

    static std::vector<TSlot>& Slots() {
        static std::vector<TSlot> table;
        return table;
    }

    // Takes the first free slot and bumps its generation. The handle holds the generation in the
    // high 32 bits and index + 1 in the low bits, so no handle is 0: the first window in slot 0
    // with generation 1 gets 0x100000001.
    static HWND Register(CWnd* wnd) {
        std::vector<TSlot>& table = Slots();
        size_t index = 0;
        while (index < table.size() && table[index].wnd != nullptr)
            ++index;
        if (index == table.size())
            table.push_back({nullptr, 0});
        table[index].wnd = wnd;
        ++table[index].generation;
        uint64_t value = uint64_t(table[index].generation) << 32 | uint64_t(index + 1);
        return reinterpret_cast<HWND>(uintptr_t(value));
    }

    static TSlot* Find(HWND hWnd) {
        uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(hWnd));
        // Low bits of 0 wrap the index to the largest value, which the size check below rejects.
        uint64_t index = (value & 0xFFFFFFFFu) - 1;
        std::vector<TSlot>& table = Slots();
        if (value == 0 || index >= table.size())
            return nullptr;
        TSlot& slot = table[index];
        // A different generation means the handle belongs to an earlier occupant of the slot.
        if (slot.wnd == nullptr || slot.generation != uint32_t(value >> 32))
            return nullptr;
        return &slot;
    }

    static void Unregister(HWND hWnd) {
        if (TSlot* slot = Find(hWnd))
            slot->wnd = nullptr;
    }

    // The handle holding the mouse capture. It may be stale, which GetCapture clears on reading.
    static HWND& Capture() {
        static HWND capture = nullptr;
        return capture;
    }

    // The window that last received a mouse message.
    static HWND& MouseWindow() {
        static HWND mouse = nullptr;
        return mouse;
    }

    // Null for a stale handle or for a window that has no widget.
    static CWndWidget* WidgetOf(HWND hWnd) {
        CWnd* wnd = CWnd::FromHandle(hWnd);
        return wnd ? wnd->fWidget : nullptr;
    }

    // A context on the window's back buffer clipped to the area, or to nothing clipped.
    static HDC BufferDC(CWndWidget* widget, const QRegion* clip) {
        // The context draws into the widget's back buffer, not onto the screen.
        HDC dc = CreateImageDC(&widget->fBuffer);
        if (clip != nullptr) {
            CRgn region;
            region.CreateRectRgn(0, 0, 0, 0);
            SetRegionOf(region, *clip);
            CDC::FromHandle(dc)->SelectClipRgn(&region);
        }
        return dc;
    }

    // Sends WM_ERASEBKGND for the update region when it waits for it; FALSE when the window
    // left the background as it was.
    static BOOL Erase(CWnd* wnd, HDC dc) {
        CWndWidget* widget = wnd->fWidget;
        if (!widget->fErase)
            return TRUE;
        // The flag is cleared before sending, so a nested paint or update query does not erase a
        // second time.
        widget->fErase = false;
        return wnd->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    }

    // The update region is copied before WM_ERASEBKGND, because its handler can change or destroy
    // the window. The whole region is validated afterwards.
    static HDC BeginPaint(CWnd* wnd, PAINTSTRUCT* ps) {
        *ps = PAINTSTRUCT{nullptr, FALSE, RECT{0, 0, 0, 0}};
        CWndWidget* widget = wnd->fWidget;
        if (widget == nullptr)
            return nullptr;
        QRegion update = widget->fUpdate;
        ps->hdc = BufferDC(widget, &update);
        ps->rcPaint = ToRECT(update.boundingRect());
        ps->fErase = !Erase(wnd, ps->hdc);
        // WM_ERASEBKGND may have destroyed the window and cleared fWidget.
        if (wnd->fWidget != nullptr)
            wnd->fWidget->fUpdate = QRegion();
        return ps->hdc;
    }

    // Schedules a Qt repaint of the painted box, so the freshly drawn buffer reaches the screen. A
    // window destroyed while painting is skipped.
    static void EndPaint(CWnd* wnd, const PAINTSTRUCT* ps) {
        if (wnd != nullptr && wnd->fWidget != nullptr)
            wnd->fWidget->update(ToQRect(ps->rcPaint));
    }

    static void ReleaseMouse(CWnd* wnd) {
        // The Qt grab is skipped on the offscreen platform, matching SetCapture.
        if (wnd->fWidget != nullptr && QGuiApplication::platformName() != "offscreen")
            wnd->fWidget->releaseMouse();
    }

    // Walks up from any Qt widget, so a plain child widget maps to the nearest window that owns a
    // CWndWidget.
    static CWnd* OfWidget(QWidget* widget) {
        for (; widget != nullptr; widget = widget->parentWidget())
            if (CWndWidget* own = dynamic_cast<CWndWidget*>(widget))
                return own->fOwner;
        return nullptr;
    }
};

namespace {

// The event that carries a posted message to its window.
class TPostedMessage : public QEvent {
public:
    // The message's three values ride in the event until the widget's event() delivers them.
    TPostedMessage(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(Type()), fMessage(message), fWParam(wParam), fLParam(lParam) {}

    static QEvent::Type Type() {
        // The event type is registered once, on first use.
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    UINT fMessage;
    WPARAM fWParam;
    LPARAM fLParam;
};

// The window colour, the class background of every window here.
QColor WindowColor() {
    // The colour is packed with red in the low byte, then green, then blue.
    DWORD color = GetSysColor(COLOR_WINDOW);
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace

// --- the widget ---

CWndWidget::CWndWidget(CWnd* owner, QWidget* parent) : QWidget(parent), fOwner(owner) {
    // paintEvent covers every rectangle it is given from the buffer, so Qt need not clear
    // beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

CWndWidget::~CWndWidget() = default;

// Keeps at least a 1 by 1 buffer. On a resize the old pixels stay at the top left and any new area
// is filled with the window colour.
void CWndWidget::FitBuffer() {
    QSize size = this->size().expandedTo(QSize(1, 1));
    if (fBuffer.size() == size)
        return;
    QImage buffer(size, QImage::Format_RGB32);
    buffer.fill(WindowColor());
    if (!fBuffer.isNull()) {
        QPainter painter(&buffer);
        painter.drawImage(0, 0, fBuffer);
    }
    fBuffer = buffer;
}

void CWndWidget::AddUpdate(const QRegion& region, bool erase) {
    // Only the part inside the client area is kept, and an empty result changes nothing. Once set,
    // the erase request stays until a paint consumes it.
    QRegion inside = region & QRect(QPoint(0, 0), size());
    if (inside.isEmpty())
        return;
    fUpdate += inside;
    fErase = fErase || erase;
    update(inside);
}

void CWndWidget::ReportGeometry() {
    if (fOwner == nullptr)
        return;
    // The counter stops DestroyWindow from deleting the widget while these messages run.
    ++fDispatching;
    HWND hWnd = fOwner->m_hWnd;
    if (size() != fReportedSize) {
        fReportedSize = size();
        FitBuffer();
        // A window's whole client area is repainted when its size changes.
        AddUpdate(QRect(QPoint(0, 0), size()), true);
        fOwner->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width(), height()));
    }
    // The WM_SIZE handler may have destroyed the window, and the handle check catches that.
    if (IsWindow(hWnd) && pos() != fReportedPosition) {
        fReportedPosition = pos();
        fOwner->SendMessage(WM_MOVE, 0, MAKELPARAM(x(), y()));
    }
    EndDispatch();
}

void CWndWidget::EndDispatch() {
    // A window destroyed by one of the messages: its widget goes once Qt is done with it.
    if (--fDispatching == 0 && fOwner == nullptr)
        deleteLater();
}

// After the window is destroyed, events go only to Qt.
bool CWndWidget::event(QEvent* event) {
    if (fOwner == nullptr)
        return QWidget::event(event);
    ++fDispatching;
    bool consumed = AfxTranslateEvent(fOwner, this, event);
    bool destroyed = fOwner == nullptr;
    EndDispatch();
    // An event whose handling destroyed the window counts as consumed, so Qt does no more with it.
    return destroyed || consumed || QWidget::event(event);
}

// Copies each exposed rectangle from the back buffer at the same position.
void CWndWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (const QRect& rect : event->region())
        painter.drawImage(rect, fBuffer, rect);
}

// --- events into messages ---

namespace {

// Translates held buttons and modifiers into MK_ flags: the left button with Shift gives
// MK_LBUTTON | MK_SHIFT.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button) {
    static const UINT kMessages[3][3] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
    };
    // Buttons other than left, right and middle have no message and are left to Qt.
    int row = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : -1;
    if (row < 0)
        return 0;
    // Any type other than a press or a release is taken as a double-click.
    int column = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
    return kMessages[row][column];
}

// The virtual key of a Qt key; 0 for keys the platform has no code for here.
int VirtualKey(int key) {
    // Qt codes for digits and letters equal their ASCII codes, which are also the virtual keys.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;  // the same ASCII codes
    // The function keys are contiguous in both schemes, so Key_F5 maps to VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    static const struct {
        int qt;
        int vk;
    } kKeys[] = {
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},       {Qt::Key_Pause, VK_PAUSE},
        {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
        {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},   {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},       {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE},
    };
    for (const auto& entry : kKeys)
        if (entry.qt == key)
            return entry.vk;
    return 0;
}

// The Windows-1252 byte of a character, or -1 when the code page has none. Bytes 0x80 to 0x9F
// of the code page hold these characters; every other byte is its own Latin-1 character.
int CodePageByte(char16_t c) {
    static const char16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    // Latin-1 characters outside 0x80 to 0x9F return themselves: 0xE9 gives 0xE9 and 0x100 gives
    // -1 unless it is in the table. The table's zero entries never match, because c = 0 returns
    // above.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

// The message goes to the capture window, if there is one, in its client coordinates.
void SendMouse(CWnd* wnd, QWidget* widget, UINT message, QMouseEvent* event) {
    // Positions start in the client coordinates of the widget that got the event.
    QPoint at = event->position().toPoint();
    HWND capture = GetCapture();
    // With another window holding capture, the point is mapped through screen coordinates into
    // that window's client area, and the message goes there instead.
    if (capture != nullptr && capture != wnd->m_hWnd) {
        if (CWndWidget* target = CWndPrivate::WidgetOf(capture)) {
            at = target->mapFromGlobal(widget->mapToGlobal(at));
            wnd = target->fOwner;
        }
    }
    HWND hWnd = wnd->m_hWnd;
    // Recorded before sending, so AfxMouseWidget knows the latest target even while the message is
    // being handled.
    CWndPrivate::MouseWindow() = hWnd;
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
        message == WM_MBUTTONDOWN) {
        // Moves and button presses first ask for a cursor, as on the desktop. If that handler
        // destroys the window, the mouse message is dropped.
        wnd->SendMessage(WM_SETCURSOR, WPARAM(hWnd), MAKELPARAM(HTCLIENT, message));
        if (!IsWindow(hWnd))
            return;
    }
    const WPARAM flags = MouseFlags(event->buttons(), event->modifiers());
    const QPoint global = event->globalPosition().toPoint();
    MSG queued{hWnd, message, flags, MAKELPARAM(at.x(), at.y()), 0, POINT{global.x(), global.y()}};
    // The message is sent directly only when AfxHoldWhileWaiting does not take it.
    if (!AfxHoldWhileWaiting(queued))
        wnd->SendMessage(message, flags, MAKELPARAM(at.x(), at.y()));
}

void SendKey(CWnd* wnd, QKeyEvent* event) {
    bool down = event->type() == QEvent::KeyPress;
    // Alt counts only without Control.
    bool alt = (event->modifiers() & Qt::AltModifier) && !(event->modifiers() & Qt::ControlModifier);
    int vk = VirtualKey(event->key());
    HWND hWnd = wnd->m_hWnd;
    if (vk != 0) {
        // Repeat count 1; bit 29 while Alt is held; bit 30 the key was down before; bit 31 up.
        DWORD info = 1 | (alt ? 1u << 29 : 0) | (!down || event->isAutoRepeat() ? 1u << 30 : 0) |
                     (down ? 0 : 1u << 31);
        // Alt chords and the Alt key itself produce the system key messages.
        UINT message = alt || vk == VK_MENU ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        if (AfxHoldWhileWaiting(MSG{hWnd, message, WPARAM(vk), LPARAM(info), 0, POINT{0, 0}}))
            return;  // a loop of its own takes the key untranslated: no WM_CHAR
        wnd->SendMessage(message, WPARAM(vk), LPARAM(info));
    }
    // Key releases and Alt chords produce no WM_CHAR.
    if (!down || alt)
        return;
    // Each UTF-16 unit of the text becomes one WM_CHAR with its code-page byte. Units the code
    // page lacks are skipped, and nothing more is sent once a handler destroys the window.
    for (char16_t c : event->text().toStdU16String()) {
        int byte = CodePageByte(c);
        if (byte < 0 || !IsWindow(hWnd))
            continue;
        wnd->SendMessage(WM_CHAR, WPARAM(byte), LPARAM(1 | (event->isAutoRepeat() ? 1u << 30 : 0)));
    }
}

// A composition shows from its first preedit text to its commit or its cancel, which the window
// hears as WM_IME_STARTCOMPOSITION and WM_IME_ENDCOMPOSITION; the committed text arrives in
// between as characters of the window's input code page.
void SendInputMethod(CWnd* wnd, CWndWidget* own, QInputMethodEvent* event) {
    HWND hWnd = wnd->m_hWnd;
    bool preedit = !event->preeditString().isEmpty();
    if (own != nullptr && preedit && !own->fComposing) {
        own->fComposing = true;
        wnd->SendMessage(WM_IME_STARTCOMPOSITION, 0, 0);
    }
    const QString commit = event->commitString();
    // Without a CWndWidget there is no input code page, so 1252 is used.
    const int codePage = own ? own->fInputCodePage : 1252;
    for (int i = 0; i < commit.size() && IsWindow(hWnd); ++i) {
        std::string bytes;
        if (codePage == 1252) {
            int byte = CodePageByte(commit[i].unicode());
            if (byte >= 0)
                bytes.push_back(char(byte));
        } else {
            // A surrogate pair is encoded as one character, and the index skips its second half.
            int length = commit[i].isHighSurrogate() && i + 1 < commit.size() ? 2 : 1;
            bytes = EncodeText(codePage, commit.mid(i, length));
            i += length - 1;
        }
        for (unsigned char byte : bytes)
            if (IsWindow(hWnd))
                wnd->SendMessage(WM_CHAR, WPARAM(byte), 1);
    }
    // Composition ends when an event arrives with no preedit text, whether it commits or cancels.
    if (own != nullptr && !preedit && own->fComposing && IsWindow(hWnd)) {
        own->fComposing = false;
        wnd->SendMessage(WM_IME_ENDCOMPOSITION, 0, 0);
    }
}

}  // namespace

// Returns true when the event became a message and Qt should not handle it further.
bool AfxTranslateEvent(CWnd* wnd, QWidget* widget, QEvent* event) {
    CWndWidget* own = dynamic_cast<CWndWidget*>(widget);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
        UINT message = ButtonMessage(event->type(), mouse->button());
        if (message == 0)
            return false;
        SendMouse(wnd, widget, message, mouse);
        return true;
    }
    case QEvent::MouseMove:
        SendMouse(wnd, widget, WM_MOUSEMOVE, static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::Wheel: {
        QWheelEvent* wheel = static_cast<QWheelEvent*>(event);
        QPoint at = wheel->globalPosition().toPoint();
        UINT flags = MouseFlags(wheel->buttons(), wheel->modifiers());
        // The wheel position is sent in screen coordinates, with the vertical angle delta in the
        // high word of wParam.
        wnd->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, wheel->angleDelta().y()), MAKELPARAM(at.x(), at.y()));
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        SendKey(wnd, static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::InputMethod:
        SendInputMethod(wnd, own, static_cast<QInputMethodEvent*>(event));
        return true;
    case QEvent::FocusIn:
        wnd->SendMessage(WM_SETFOCUS, 0, 0);
        return true;
    case QEvent::FocusOut:
        wnd->SendMessage(WM_KILLFOCUS, 0, 0);
        return true;
    case QEvent::Resize:
    case QEvent::Move:
        if (own != nullptr)
            own->ReportGeometry();
        // Returns false so Qt still carries out its own handling of the resize or move.
        return false;
    case QEvent::Close:
        event->ignore();  // the window closes itself by DestroyWindow, as WM_CLOSE's default does
        wnd->SendMessage(WM_CLOSE, 0, 0);
        return true;
    case QEvent::ActivationChange:
        if (widget->isWindow()) {
            HWND hWnd = wnd->m_hWnd;
            const bool active = widget->isActiveWindow();
            wnd->SendMessage(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
            // A window that is no longer active keeps no hold on the mouse, as on the desktop.
            CWndWidget* capture = CWndPrivate::WidgetOf(GetCapture());
            // Capture is released only when the capturing widget lies in the top-level window that
            // was deactivated, and only if WM_ACTIVATE left this window alive.
            if (!active && capture != nullptr && IsWindow(hWnd) && capture->window() == widget)
                ReleaseCapture();
        }
        return false;
    case QEvent::Paint:
        // WM_PAINT is sent only when the update region is not empty. Otherwise, as after
        // ReleaseDC, the paint just shows the buffer.
        if (own != nullptr && !own->fUpdate.isEmpty())
            wnd->SendMessage(WM_PAINT, 0, 0);
        return false;  // the widget then shows its buffer
    default:
        // Messages from PostMessage arrive here as their registered event type.
        if (event->type() == TPostedMessage::Type()) {
            TPostedMessage* posted = static_cast<TPostedMessage*>(event);
            if (!AfxHoldWhileWaiting(MSG{wnd->m_hWnd, posted->fMessage, posted->fWParam, posted->fLParam, 0, POINT{0, 0}}))
                wnd->SendMessage(posted->fMessage, posted->fWParam, posted->fLParam);
            return true;
        }
        return false;
    }
}

// --- CCmdTarget ---

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The root map is empty: its only entry ends the list with message 0, and it has no base map.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT nCode, UINT nID) {
    // Searches the most derived map first, then each base map in turn, and the first match wins. A
    // WM_COMMAND entry must also match the code and hold the id in nID to nLastID inclusive, so an
    // entry for 100..105 matches 103.
    for (; map != nullptr; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nMessage != 0; ++entry) {
            if (entry->nMessage != message)
                continue;
            if (message != WM_COMMAND || (entry->nCode == nCode && entry->nID <= nID && nID <= entry->nLastID))
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), WM_COMMAND, UINT(nCode), nID);
    if (entry == nullptr)
        return FALSE;
    // A non-null pHandlerInfo only asks whether a handler exists, and the handler is not called.
    if (pHandlerInfo != nullptr) {
        static_cast<AFX_CMDHANDLERINFO*>(pHandlerInfo)->pTarget = this;
        return TRUE;
    }
    entry->pfn(this, nID, reinterpret_cast<LPARAM>(pExtra));
    return TRUE;
}

// --- CWnd ---

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // A window still alive when its object is destroyed goes through the full destruction
    // messages.
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) { return TRUE; }

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id) {
    // Creating a window twice on the same object fails.
    if (m_hWnd != nullptr)
        return FALSE;
    // Windows need a widget application: made here when the process has none yet.
    if (!EnsureGuiApplication() || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return FALSE;
    CREATESTRUCT cs = {nullptr, parent ? parent->m_hWnd : nullptr, int(rect.bottom - rect.top),
                       int(rect.right - rect.left), int(rect.top), int(rect.left), style, windowName};
    // PreCreateWindow may change any field, and Create uses the adjusted values.
    if (!PreCreateWindow(cs))
        return FALSE;
    bool child = (cs.style & WS_CHILD) != 0;
    // A child window needs a parent that already has a widget.
    if (child && (parent == nullptr || parent->fWidget == nullptr))
        return FALSE;
    fWidget = new CWndWidget(this, child ? parent->fWidget : nullptr);
    if (cs.lpszName != nullptr)
        fWidget->setWindowTitle(QString::fromUtf8(cs.lpszName));
    // A negative width or height becomes 0.
    fWidget->setGeometry(cs.x, cs.y, cs.cx < 0 ? 0 : cs.cx, cs.cy < 0 ? 0 : cs.cy);
    // Seeding the position means WM_MOVE follows creation only if a WM_CREATE handler moved the
    // widget.
    fWidget->fReportedPosition = fWidget->pos();
    fWidget->FitBuffer();
    fId = id;
    // The handle exists before WM_CREATE, so the handler can use it and look the window up.
    m_hWnd = CWndPrivate::Register(this);
    // A result of -1 from WM_CREATE destroys the window and makes Create fail.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // The WM_CREATE handler may have destroyed the window itself.
    if (m_hWnd == nullptr)
        return FALSE;
    fWidget->ReportGeometry();
    if (m_hWnd != nullptr && (cs.style & WS_VISIBLE))
        fWidget->show();
    return m_hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
    HWND hWnd = m_hWnd;
    // A second call while WM_DESTROY is being handled does nothing.
    if (hWnd == nullptr || fDestroying)
        return FALSE;
    fDestroying = true;
    // Capture is released first, so WM_CAPTURECHANGED reaches the window while it is still whole.
    if (CWndPrivate::Capture() == hWnd)
        ::ReleaseCapture();
    SendMessage(WM_DESTROY, 0, 0);
    // Children go after their parent has heard of its destruction, as on the platform.
    // By handle: destroying one child changes the list of children and may end others.
    std::vector<HWND> children;
    for (QObject* object : fWidget->children())
        if (CWndWidget* child = dynamic_cast<CWndWidget*>(object))
            if (child->fOwner != nullptr)
                children.push_back(child->fOwner->m_hWnd);
    for (HWND child : children)
        if (CWnd* wnd = CWnd::FromHandle(child))
            wnd->DestroyWindow();
    // WM_NCDESTROY comes after every child is gone and before the handle is dropped.
    SendMessage(WM_NCDESTROY, 0, 0);
    CWndPrivate::Unregister(hWnd);
    m_hWnd = nullptr;
    CWndWidget* widget = fWidget;
    fWidget = nullptr;
    // The timers are stopped here; they are children of the widget and go with it.
    for (auto& timer : widget->fTimers)
        timer.second->stop();
    // Contexts still handed out draw into nothing from now on.
    for (CDC* dc : widget->fDCs)
        SetImageDCImage(*dc, nullptr);
    widget->fOwner = nullptr;
    fDestroying = false;
    // A widget still inside one of its own events is hidden and detached, and EndDispatch deletes
    // it later.
    if (widget->fDispatching > 0) {
        widget->hide();
        widget->setParent(nullptr);  // leaves a parent that may go before the widget's own turn
    } else {
        delete widget;
    }
    // PostNcDestroy comes last because it may delete this object.
    PostNcDestroy();
    return TRUE;
}

void CWnd::PostNcDestroy() {}

CWnd* CWnd::FromHandle(HWND hWnd) {
    CWndPrivate::TSlot* slot = CWndPrivate::Find(hWnd);
    return slot ? slot->wnd : nullptr;
}

// The current message is saved and restored around the call, so Default() inside nested sends
// answers the message of its own call.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    TMessage previous = fCurrent;
    fCurrent = {message, wParam, lParam};
    HWND self = m_hWnd;
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    // A window that its handler destroyed may have deleted itself (PostNcDestroy).
    if (self == nullptr || CWndPrivate::Find(self) != nullptr)
        fCurrent = previous;
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Commands go through OnCommand. When it handles one the result is 1, and otherwise the
    // message falls to DefWindowProc.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 1;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), message, 0, 0);
    if (entry == nullptr)
        return FALSE;
    *result = entry->pfn(this, wParam, lParam);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) { return OnCmdMsg(LOWORD(wParam), CN_COMMAND, nullptr, nullptr); }

// Runs the default handling of whatever message is being handled right now.
LRESULT CWnd::Default() { return DefWindowProc(fCurrent.message, fCurrent.wParam, fCurrent.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        // Constructing and destroying a paint context validates the update region, so an unhandled
        // WM_PAINT does not repeat.
        CPaintDC dc(this);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The class background of every window here is the window colour.
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        if (dc == nullptr)
            return 0;
        RECT box;
        dc->GetClipBox(&box);
        // Fills the context's clip box, which is the update region's area when called from
        // BeginPaint.
        dc->FillSolidRect(&box, GetSysColor(COLOR_WINDOW));
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SETCURSOR:
        // The class cursor of every window here is the arrow.
        if (LOWORD(lParam) != HTCLIENT)
            return FALSE;
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    case WM_MOUSEWHEEL:
        // A wheel turn nobody takes goes to the parent window.
        if (CWnd* parent = GetParent())
            return parent->SendMessage(message, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

// Sending is a direct call. A destroyed window gets nothing and the result is 0.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_hWnd == nullptr)
        return 0;
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_hWnd == nullptr)
        return FALSE;
    // Qt owns the posted event and delivers it later through the widget's event(), which routes it
    // by its type.
    QCoreApplication::postEvent(fWidget, new TPostedMessage(message, wParam, lParam));
    return TRUE;
}

CWnd* CWnd::GetParent() const {
    // A top-level window has no parent window.
    if (fWidget == nullptr || fWidget->isWindow())
        return nullptr;
    return CWndPrivate::OfWidget(fWidget->parentWidget());
}

BOOL CWnd::ShowWindow(int command) {
    if (fWidget == nullptr)
        return FALSE;
    BOOL wasVisible = fWidget->isVisible();
    // The no-activate attribute is set or cleared on each call, so it only affects this show.
    fWidget->setAttribute(Qt::WA_ShowWithoutActivating, command == SW_SHOWNOACTIVATE || command == SW_SHOWNA);
    switch (command) {
    case SW_HIDE:
        fWidget->hide();
        break;
    case SW_SHOWMAXIMIZED:
        fWidget->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
        fWidget->showMinimized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        fWidget->showNormal();
        break;
    default:
        fWidget->show();
        break;
    }
    // Returns whether the window was visible before the call.
    return wasVisible;
}

BOOL CWnd::IsZoomed() const { return fWidget != nullptr && fWidget->isMaximized(); }

BOOL CWnd::IsIconic() const { return fWidget != nullptr && fWidget->isMinimized(); }

void CWnd::SetWindowText(const char* text) {
    if (fWidget != nullptr)
        fWidget->setWindowTitle(QString::fromUtf8(text ? text : ""));
}

void CWnd::GetWindowText(CString& text) const {
    text = fWidget ? fWidget->windowTitle().toUtf8().constData() : "";
}

BOOL CWnd::EnableWindow(BOOL enable) {
    if (fWidget == nullptr)
        return FALSE;
    // Returns whether the window was disabled before the call.
    BOOL wasDisabled = !fWidget->isEnabled();
    fWidget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return fWidget != nullptr && fWidget->isEnabled(); }

BOOL CWnd::IsWindowVisible() const { return fWidget != nullptr && fWidget->isVisible(); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    if (fWidget == nullptr)
        return;
    fWidget->setGeometry(x, y, width < 0 ? 0 : width, height < 0 ? 0 : height);
    if (fWidget != nullptr)  // a handler of the geometry's events may have destroyed the window
        fWidget->ReportGeometry();
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

void CWnd::GetClientRect(RECT* rect) const {
    *rect = fWidget ? RECT{0, 0, fWidget->width(), fWidget->height()} : RECT{0, 0, 0, 0};
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (fWidget == nullptr) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // The rectangle covers the client area in screen coordinates, with no frame.
    QPoint topLeft = fWidget->mapToGlobal(QPoint(0, 0));
    *rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + fWidget->width(), topLeft.y() + fWidget->height()};
}

void CWnd::ClientToScreen(POINT* point) const {
    if (fWidget == nullptr)
        return;
    QPoint at = fWidget->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{at.x(), at.y()};
}

void CWnd::ClientToScreen(RECT* rect) const {
    POINT topLeft = {rect->left, rect->top};
    POINT bottomRight = {rect->right, rect->bottom};
    ClientToScreen(&topLeft);
    ClientToScreen(&bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::ScreenToClient(POINT* point) const {
    if (fWidget == nullptr)
        return;
    QPoint at = fWidget->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{at.x(), at.y()};
}

void CWnd::ScreenToClient(RECT* rect) const {
    POINT topLeft = {rect->left, rect->top};
    POINT bottomRight = {rect->right, rect->bottom};
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    if (fWidget == nullptr)
        return;
    // A null rect invalidates the whole client area.
    QRect area = rect ? ToQRect(*rect) : fWidget->rect();
    fWidget->AddUpdate(area, erase);
}

void CWnd::InvalidateRgn(CRgn* region, BOOL erase) {
    if (fWidget == nullptr)
        return;
    if (region == nullptr)
        Invalidate(erase);
    else
        fWidget->AddUpdate(RegionOf(*region), erase);
}

void CWnd::ValidateRect(const RECT* rect) {
    if (fWidget == nullptr)
        return;
    // A null rect validates everything.
    if (rect == nullptr)
        fWidget->fUpdate = QRegion();
    else
        fWidget->fUpdate -= ToQRect(*rect);
    // The erase request is dropped only when nothing is left to paint.
    if (fWidget->fUpdate.isEmpty())
        fWidget->fErase = false;
}

BOOL CWnd::GetUpdateRect(RECT* rect, BOOL erase) {
    if (fWidget == nullptr || fWidget->fUpdate.isEmpty()) {
        if (rect)
            *rect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (rect)
        *rect = ToRECT(fWidget->fUpdate.boundingRect());
    // With erase set, WM_ERASEBKGND is sent now for the region. The flag it clears stops the next
    // WM_PAINT from erasing again.
    if (erase && fWidget->fErase) {
        QRegion update = fWidget->fUpdate;
        CDC dc;
        dc.Attach(CWndPrivate::BufferDC(fWidget, &update));
        CWndPrivate::Erase(this, dc);
    }
    return TRUE;
}

void CWnd::UpdateWindow() {
    if (fWidget != nullptr && !fWidget->fUpdate.isEmpty())
        SendMessage(WM_PAINT, 0, 0);
}

void CWnd::ScrollWindow(int dx, int dy, const RECT* rect, const RECT* clip) {
    if (fWidget == nullptr || (dx == 0 && dy == 0))
        return;
    // A null rect scrolls the whole client area, and a null clip limits nothing.
    QRect area = rect ? ToQRect(*rect) & fWidget->rect() : fWidget->rect();
    QRect limit = clip ? ToQRect(*clip) & fWidget->rect() : fWidget->rect();
    // The pixels of area that land inside both area and the clip, moved.
    QRect source = area & limit;
    // For a 100 by 100 client scrolled by dy = -10, target is rows 0 to 89, copied from rows 10 to
    // 99. Rows 90 to 99 are then left uncovered.
    QRect target = source.translated(dx, dy) & limit & area;
    QImage& buffer = fWidget->fBuffer;
    if (!target.isEmpty()) {
        QImage moved = buffer.copy(target.translated(-dx, -dy));
        QPainter painter(&buffer);
        painter.drawImage(target.topLeft(), moved);
    }
    // The update region inside the area moves along; what the pixels left is uncovered.
    QRegion inside = fWidget->fUpdate & source;
    // Pending updates inside the source move with the pixels, clipped to the limit. Pending
    // updates outside it stay where they are.
    fWidget->fUpdate = (fWidget->fUpdate - source) + (inside.translated(dx, dy) & limit);
    // The uncovered strip is added to the update region with erase.
    fWidget->AddUpdate(QRegion(source) - QRegion(target), true);
    fWidget->update(limit);
    // Child windows move along only when the whole client area scrolls.
    if (rect == nullptr)
        for (QObject* object : fWidget->children())
            if (CWndWidget* child = dynamic_cast<CWndWidget*>(object))
                if (child->fOwner != nullptr)
                    child->fOwner->MoveWindow(child->x() + dx, child->y() + dy, child->width(), child->height());
}

// The context is tracked in fDCs, so DestroyWindow can stop it drawing. The caller gives it back
// with ReleaseDC, which deletes it.
CDC* CWnd::GetDC() {
    if (fWidget == nullptr)
        return nullptr;
    CDC* dc = new CDC;
    dc->Attach(CWndPrivate::BufferDC(fWidget, nullptr));
    fWidget->fDCs.push_back(dc);
    return dc;
}

int CWnd::ReleaseDC(CDC* dc) {
    if (dc == nullptr)
        return 0;
    if (fWidget != nullptr) {
        std::vector<CDC*>& handedOut = fWidget->fDCs;
        handedOut.erase(std::remove(handedOut.begin(), handedOut.end(), dc), handedOut.end());
        // Repaints so that what was drawn through the context reaches the screen.
        fWidget->update();
    }
    delete dc;
    return 1;
}

BOOL CWnd::PrintWindow(CDC* dc) {
    if (fWidget == nullptr || dc == nullptr)
        return FALSE;
    // Copies what the widget renders, including its Qt children, and not the back buffer alone.
    QImage shown = fWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    CDC source;
    source.Attach(CreateImageDC(&shown));
    return dc->BitBlt(0, 0, shown.width(), shown.height(), &source, 0, 0, SRCCOPY);
}

CWnd* CWnd::SetCapture() {
    HWND previous = CWndPrivate::Capture();
    if (fWidget == nullptr)
        return FromHandle(previous);
    // The handle is recorded even on the offscreen platform, where SendMouse's routing is what
    // gives the capture its effect.
    CWndPrivate::Capture() = m_hWnd;
    // Messages go to the capture window by the layer's own routing; the desktop's grab, where
    // it has one, adds the moves outside the program's windows.
    if (QGuiApplication::platformName() != "offscreen")
        fWidget->grabMouse();
    // The window that loses capture is told which window took it.
    if (previous != nullptr && previous != m_hWnd) {
        ::SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
        AfxWakeWaitingLoop();
    }
    return FromHandle(previous);
}

CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

CWnd* CWnd::SetFocus() {
    CWnd* previous = GetFocus();
    if (fWidget != nullptr)
        fWidget->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void*) {
    if (fWidget == nullptr)
        return 0;
    // A second SetTimer with the same id restarts the existing timer with the new interval.
    QTimer*& timer = fWidget->fTimers[id];
    if (timer == nullptr) {
        timer = new QTimer(fWidget);
        HWND hWnd = m_hWnd;
        // The lambda captures the handle rather than the object, so a timer firing after
        // destruction reaches no window.
        QObject::connect(timer, &QTimer::timeout, fWidget, [hWnd, id] {
            if (!AfxHoldWhileWaiting(MSG{hWnd, WM_TIMER, id, 0, 0, POINT{0, 0}}))
                ::SendMessage(hWnd, WM_TIMER, id, 0);
        });
    }
    timer->start(int(elapse));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    if (fWidget == nullptr)
        return FALSE;
    auto found = fWidget->fTimers.find(id);
    if (found == fWidget->fTimers.end())
        return FALSE;
    // Deleting the timer also drops its connection, so no further WM_TIMER arrives.
    delete found->second;
    fWidget->fTimers.erase(found);
    return TRUE;
}

// The handlers' defaults.
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
// Each default hands the current message, unchanged, to DefWindowProc.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnMouseMove(UINT, POINT) { Default(); }
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }
void CWnd::OnLButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnRButtonDown(UINT, POINT) { Default(); }
void CWnd::OnRButtonUp(UINT, POINT) { Default(); }
void CWnd::OnRButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnMButtonDown(UINT, POINT) { Default(); }
void CWnd::OnMButtonUp(UINT, POINT) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, POINT) { return BOOL(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }

// --- painting ---

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(CWndPrivate::BeginPaint(wnd, &m_ps)); }

// The window is found again by handle, so a window destroyed while painting is skipped.
CPaintDC::~CPaintDC() { CWndPrivate::EndPaint(CWnd::FromHandle(m_hWnd), &m_ps); }

// --- calls on handles ---

namespace {

// Kept as a handle, so AfxGetMainWnd returns null once that window is destroyed.
HWND gMainWnd = nullptr;

}  // namespace

CWnd* AfxGetMainWnd() { return CWnd::FromHandle(gMainWnd); }

void AfxSetMainWnd(CWnd* wnd) { gMainWnd = wnd ? wnd->m_hWnd : nullptr; }

BOOL IsWindow(HWND hWnd) { return CWnd::FromHandle(hWnd) != nullptr; }

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandle(hWnd);
    return wnd ? wnd->SendMessage(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandle(hWnd);
    return wnd ? wnd->PostMessage(message, wParam, lParam) : FALSE;
}

HWND GetCapture() {
    HWND& capture = CWndPrivate::Capture();
    // A stale capture handle is cleared here, so it is never reported.
    if (capture != nullptr && !IsWindow(capture))
        capture = nullptr;
    return capture;
}

BOOL ReleaseCapture() {
    HWND previous = GetCapture();
    // Capture is cleared before WM_CAPTURECHANGED, so the handler sees that no window holds it.
    CWndPrivate::Capture() = nullptr;
    if (previous == nullptr)
        return TRUE;
    if (CWnd* wnd = CWnd::FromHandle(previous)) {
        CWndPrivate::ReleaseMouse(wnd);
        wnd->SendMessage(WM_CAPTURECHANGED, 0, 0);
    }
    AfxWakeWaitingLoop();
    return TRUE;
}

CWndWidget* AfxWidgetOf(HWND hWnd) { return CWndPrivate::WidgetOf(hWnd); }

// Prefers the capture window, then the window that last received a mouse message.
CWndWidget* AfxMouseWidget() {
    if (CWndWidget* widget = CWndPrivate::WidgetOf(GetCapture()))
        return widget;
    return CWndPrivate::WidgetOf(CWndPrivate::MouseWindow());
}

HWND GetFocus() {
    if (QCoreApplication::instance() == nullptr)
        return nullptr;
    CWnd* wnd = CWndPrivate::OfWidget(QApplication::focusWidget());
    return wnd ? wnd->m_hWnd : nullptr;
}

HWND GetActiveWindow() {
    if (QCoreApplication::instance() == nullptr)
        return nullptr;
    CWnd* wnd = CWndPrivate::OfWidget(QApplication::activeWindow());
    return wnd ? wnd->m_hWnd : nullptr;
}

void AfxPumpMessages(int waitMilliseconds) {
    if (QCoreApplication::instance() == nullptr)
        return;
    // Waits up to the given time for events, then delivers posted events and handles everything
    // pending without waiting again.
    if (waitMilliseconds > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, waitMilliseconds);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
