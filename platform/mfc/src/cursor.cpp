#include "platform/mfc/cursor.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "platform/mfc/src/window_widget_private.h"

// A cursor: the shape that stands for it on the desktop.
struct HCURSOR__ {
    uintptr_t id;
    Qt::CursorShape shape;
};

namespace {

HCURSOR__ gStandardCursors[] = {
    {32512, Qt::ArrowCursor},   {32513, Qt::IBeamCursor},   {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},   {32516, Qt::UpArrowCursor}, {32642, Qt::SizeFDiagCursor},
    {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor}, {32645, Qt::SizeVerCursor},
    {32646, Qt::SizeAllCursor}, {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
    {32650, Qt::BusyCursor},
};

HCURSOR gCurrent = nullptr;

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // The resource module holds no cursors yet, so only the standard ones are found.
    if (instance != nullptr || id > 0xFFFF)
        return nullptr;
    for (HCURSOR__& cursor : gStandardCursors)
        if (cursor.id == id)
            return &cursor;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = gCurrent;
    gCurrent = cursor;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return previous;
    if (QWidget* widget = AfxMouseWidget())
        widget->setCursor(cursor ? QCursor(cursor->shape) : QCursor(Qt::BlankCursor));
    return previous;
}

HCURSOR GetCursor() { return gCurrent; }
