#pragma once
// The one QApplication of a test binary whose tests show windows.

#include <QApplication>

#include "platform/mfc/window.h"

inline QApplication& TestApplication() {
    AfxEnsureApplication();
    return *qApp;
}
