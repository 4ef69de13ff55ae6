#pragma once
// The one QApplication of a test binary whose tests show windows.

#include <QApplication>

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "platform_mfc_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}
