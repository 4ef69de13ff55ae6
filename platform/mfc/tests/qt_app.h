#pragma once
// The one QApplication of a test binary whose tests show windows.

#include <QApplication>

#include "platform/win32/device_context.h"

inline QApplication& TestApplication() {
    EnsureGuiApplication();
    return *qApp;
}
