#pragma once
// The widget behind a CWnd: it turns the Qt events it receives into the window's messages,
// keeps the window's back buffer and update region, and shows the buffer when Qt paints it.
// Window classes over other Qt widgets (frames, controls) pass their widget's events through
// AfxTranslateEvent in the same way.

#include <map>
#include <optional>
#include <vector>

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include "platform/mfc/imm.h"
#include "platform/mfc/window.h"

class QTimer;

class CWndWidget : public QWidget {
public:
    CWndWidget(CWnd* owner, QWidget* parent);
    ~CWndWidget() override;

    // NULL once the window is destroyed while one of its events was still being handled.
    CWnd* fOwner;
    // The client area's pixels; what paints draw and what the widget shows.
    QImage fBuffer;
    // What WM_PAINT has to repaint, and whether WM_ERASEBKGND comes first.
    QRegion fUpdate;
    bool fErase = false;
    std::map<UINT_PTR, QTimer*> fTimers;
    // The contexts GetDC handed out and not yet released.
    std::vector<CDC*> fDCs;
    // Events of this widget being handled now; a window destroyed inside one is deleted later.
    int fDispatching = 0;
    // The size and position WM_SIZE and WM_MOVE last reported.
    QSize fReportedSize;
    QPoint fReportedPosition;

    // Makes the buffer the widget's size, keeping what it held; a grown area is white.
    void FitBuffer();
    // Adds to the update region and has Qt show the window again there.
    void AddUpdate(const QRegion& region, bool erase);
    // Sends WM_SIZE and WM_MOVE for a geometry that changed since they were last sent.
    void ReportGeometry();
    // Closes a dispatch begun by ++fDispatching.
    void EndDispatch();

    // What the input-method calls set: the composition's font, where it starts (one line of
    // that font high) and the area it stays within, which the candidates keep clear of.
    QFont fCompositionFont;
    QRect fCompositionCursor;
    QRect fCompositionArea;
    // The calls' own arguments, as they were given.
    std::optional<LOGFONT> fCompositionLogFont;
    std::optional<COMPOSITIONFORM> fCompositionForm;
    std::optional<CANDIDATEFORM> fCandidateForms[4];
    // The code page commits are sent in, and whether a composition is showing.
    int fInputCodePage = 1252;
    bool fComposing = false;
    // Has the input method ask again after one of them changed.
    void CompositionChanged();
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// Sends the message that a Qt event stands for to the window; true when the event is consumed.
bool AfxTranslateEvent(CWnd* wnd, QWidget* widget, QEvent* event);

// The widget of a window; NULL for a handle that names none.
CWndWidget* AfxWidgetOf(HWND hWnd);

// The widget of the window the mouse's messages go to: the capture window, else the window the
// mouse was last over; NULL when there is none.
CWndWidget* AfxMouseWidget();
