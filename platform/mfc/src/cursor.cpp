/*
 * Cursor handles for the layer. LoadCursor answers entries of a fixed table of standard ids mapped
 * to Qt shapes when no instance is given, and with an instance builds a bitmap cursor from a
 * cursor resource once per id. SetCursor records the current handle and puts it on the widget
 * under the mouse. Two separate override-cursor schemes sit beside it: nested wait cursors counted
 * in gWaitDepth, and a busy cursor that may be asked for from any thread and is applied on the
 * user-interface thread.
 */
#include "platform/mfc/cursor.h"

#include <atomic>
#include <map>

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QWidget>

#include "platform/mfc/src/window_widget_private.h"
#include "platform/win32/resources.h"

// A cursor: the desktop's shape that stands for it, or the bitmap of a cursor resource.
struct HCURSOR__ {
    uintptr_t id;
    Qt::CursorShape shape;
    QCursor* bitmap = nullptr;
};

namespace {

// Handles of standard cursors point into this table and are never freed.
HCURSOR__ gStandardCursors[] = {
    {32512, Qt::ArrowCursor},   {32513, Qt::IBeamCursor},   {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},   {32516, Qt::UpArrowCursor}, {32642, Qt::SizeFDiagCursor},
    {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor}, {32645, Qt::SizeVerCursor},
    {32646, Qt::SizeAllCursor}, {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
    {32650, Qt::BusyCursor},
};

HCURSOR gCurrent = nullptr;

// A cursor resource as the desktop's cursor: black and white pixels, the rest clear.
QCursor* MakeCursor(const AFX_CURSOR_RESOURCE& resource) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 && resource.rows[y][x] != 0; ++x) {
            char c = resource.rows[y][x];
            if (c == 'X' || c == '.')
                image.setPixelColor(x, y, c == 'X' ? Qt::black : Qt::white);
        }
    return new QCursor(QPixmap::fromImage(image), resource.hotX, resource.hotY);
}

HCURSOR LoadResourceCursor(uintptr_t id) {
    static std::map<uintptr_t, HCURSOR__*> loaded;
    // A failed load leaves null in the map, so a later call for the same id tries again.
    HCURSOR__*& cursor = loaded[id];
    if (cursor == nullptr) {
        const AFX_CURSOR_RESOURCE* resource = AfxFindCursor(UINT(id));
        if (resource == nullptr || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
            return nullptr;
        cursor = new HCURSOR__{id, Qt::BitmapCursor, MakeCursor(*resource)};
    }
    return cursor;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // Ids must fit 16 bits; a name given as a string answers null.
    if (id > 0xFFFF)
        return nullptr;  // cursors are named by id only
    if (instance != nullptr)
        return LoadResourceCursor(id);
    for (HCURSOR__& cursor : gStandardCursors)
        if (cursor.id == id)
            return &cursor;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = gCurrent;
    gCurrent = cursor;
    // Without a QApplication, the handle is only recorded. A null cursor hides the pointer with
    // Qt::BlankCursor.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return previous;
    if (QWidget* widget = AfxMouseWidget())
        widget->setCursor(cursor == nullptr ? QCursor(Qt::BlankCursor)
                          : cursor->bitmap ? *cursor->bitmap : QCursor(cursor->shape));
    return previous;
}

HCURSOR GetCursor() { return gCurrent; }

namespace {

int gWaitDepth = 0;

}  // namespace

void BeginWaitCursor() {
    // Each Begin pushes one override cursor and each End pops one; at depth 0 an extra End does
    // nothing.
    ++gWaitDepth;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void EndWaitCursor() {
    if (gWaitDepth == 0)
        return;
    --gWaitDepth;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

int GetWaitCursorDepth() { return gWaitDepth; }

namespace {

std::atomic<bool> gBusyWanted{false};
bool gBusyApplied = false;  // user-interface thread only

// Brings the override cursor in step with the last wish.
void ApplyBusyCursor()
{
    // Compares the last wish with what is applied, so queued calls collapse: show TRUE, FALSE and
    // TRUE in quick succession queue three calls that all read TRUE, and only the first pushes an
    // override.
    const bool wanted = gBusyWanted;
    if (wanted == gBusyApplied)
        return;
    gBusyApplied = wanted;
    if (wanted)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace

void AfxShowBusyCursor(BOOL show)
{
    // The atomic flag lets any thread call this; the override change is queued to run on the
    // application object's thread.
    gBusyWanted = show != FALSE;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &ApplyBusyCursor, Qt::QueuedConnection);
}

// Answers the last wish, which may not be applied yet.
BOOL AfxIsBusyCursorShown() { return gBusyWanted; }
