/*
 * Emulates the Win32 input-method calls on Qt widgets. A window's input context is its own handle,
 * so each call looks up the window's CWndWidget and stores the requested font, composition form or
 * candidate form on it. The setters also work out the cursor rectangle, clip area and QFont that
 * Qt asks for. CompositionChanged then turns on input-method support and asks a focused widget's
 * input method to query again, and inputMethodQuery answers from those stored fields. The getters
 * return only values that a setter stored earlier, and the input code page is kept per widget.
 */
#include "platform/mfc/imm.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethod>

#include "platform/mfc/src/window_widget_private.h"
#include "platform/win32/fonts.h"
#include "platform/win32/src/qt_gdi.h"

namespace {

// A window's context is its handle.
CWndWidget* WidgetOfContext(HIMC context) { return AfxWidgetOf(reinterpret_cast<HWND>(context)); }

// RECT's right and bottom edges are exclusive, while QRect's two-point form includes both corners,
// hence the minus one: {0, 0, 10, 5} becomes a 10 by 5 QRect at the origin.
QRect RectOf(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The composition starts at the point, one line of its font high.
QRect CursorAt(const CWndWidget* widget, const POINT& point) {
    return QRect(point.x, point.y, 1, QFontMetrics(widget->fCompositionFont).height());
}

}  // namespace

// Only a window that has a widget gets a context; other windows get null.
HIMC ImmGetContext(HWND hWnd) { return AfxWidgetOf(hWnd) ? reinterpret_cast<HIMC>(hWnd) : nullptr; }

BOOL ImmReleaseContext(HWND hWnd, HIMC context) {
    // Nothing is freed here; releasing only checks that the context is this window's and that the
    // window still has a widget.
    return context != nullptr && reinterpret_cast<HWND>(context) == hWnd && AfxWidgetOf(hWnd) != nullptr;
}

BOOL ImmSetCompositionFontA(HIMC context, const LOGFONT* font) {
    CWndWidget* widget = WidgetOfContext(context);
    CFont gdi;
    // The LOGFONT is realised as a GDI font so that it can be converted to a QFont; when that
    // fails, the stored font stays as it was.
    if (widget == nullptr || font == nullptr || !gdi.CreateFontIndirect(font))
        return FALSE;
    widget->fCompositionLogFont = *font;
    widget->fCompositionFont = QFontOf(gdi);
    // Only an existing cursor rectangle takes the new line height; a null one stays null until a
    // composition or candidate form gives it a point.
    if (!widget->fCompositionCursor.isNull())
        widget->fCompositionCursor.setHeight(QFontMetrics(widget->fCompositionFont).height());
    widget->CompositionChanged();
    return TRUE;
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
    CWndWidget* widget = WidgetOfContext(context);
    if (widget == nullptr || form == nullptr)
        return FALSE;
    widget->fCompositionForm = *form;
    widget->fCompositionCursor = CursorAt(widget, form->ptCurrentPos);
    // Without CFS_RECT the whole widget becomes the area the input method may use.
    widget->fCompositionArea = form->dwStyle & CFS_RECT ? RectOf(form->rcArea) : widget->rect();
    widget->CompositionChanged();
    return TRUE;
}

// Qt's input methods place their candidates beside the cursor rectangle and clear of it: the
// candidate form's point and excluded area become that rectangle and the clip area.
BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM* form) {
    CWndWidget* widget = WidgetOfContext(context);
    // Only indices 0 to 3 are kept; any other index is refused before it can reach the array.
    if (widget == nullptr || form == nullptr || form->dwIndex > 3)
        return FALSE;
    widget->fCandidateForms[form->dwIndex] = *form;
    // The candidate point moves the same cursor rectangle as the composition point does. The area
    // changes only with CFS_EXCLUDE; otherwise the earlier area stays.
    widget->fCompositionCursor = CursorAt(widget, form->ptCurrentPos);
    if (form->dwStyle & CFS_EXCLUDE)
        widget->fCompositionArea = RectOf(form->rcArea);
    widget->CompositionChanged();
    return TRUE;
}

namespace {

template <class T>
BOOL Answer(const std::optional<T>& kept, T* out) {
    // Fails when nothing has been stored yet or when there is nowhere to write the value.
    if (!kept || out == nullptr)
        return FALSE;
    *out = *kept;
    return TRUE;
}

}  // namespace

BOOL ImmGetCompositionFontA(HIMC context, LOGFONT* font) {
    CWndWidget* widget = WidgetOfContext(context);
    return widget && Answer(widget->fCompositionLogFont, font);
}

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form) {
    CWndWidget* widget = WidgetOfContext(context);
    return widget && Answer(widget->fCompositionForm, form);
}

BOOL ImmGetCandidateWindow(HIMC context, DWORD index, CANDIDATEFORM* form) {
    CWndWidget* widget = WidgetOfContext(context);
    // The index check comes before the array access, so indices above 3 fail without reading out
    // of range.
    return widget && index <= 3 && Answer(widget->fCandidateForms[index], form);
}

void CWndWidget::CompositionChanged() {
    // A window the input method was told where to compose in takes part in composition.
    setAttribute(Qt::WA_InputMethodEnabled);
    // Only a focused widget asks the input method to query these three values again.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImFont |
                                               Qt::ImInputItemClipRectangle);
}

QVariant CWndWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled: return testAttribute(Qt::WA_InputMethodEnabled);
    case Qt::ImCursorRectangle: return fCompositionCursor;
    case Qt::ImFont: return fCompositionFont;
    // An area that was never set is null, and the whole widget is used in its place.
    case Qt::ImInputItemClipRectangle: return fCompositionArea.isNull() ? rect() : fCompositionArea;
    default: return QWidget::inputMethodQuery(query);
    }
}

BOOL ImmSetInputCodePage(HWND hWnd, int codePage) {
    CWndWidget* widget = AfxWidgetOf(hWnd);
    if (widget == nullptr)
        return FALSE;
    widget->fInputCodePage = codePage;
    return TRUE;
}

int ImmGetInputCodePage(HWND hWnd) {
    CWndWidget* widget = AfxWidgetOf(hWnd);
    // A window without a widget reports 1252.
    return widget ? widget->fInputCodePage : 1252;
}
