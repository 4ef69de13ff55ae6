#include "editor/foundation/services/alert.h"

#include "platform/win32/cstring.h"

namespace {

TAlertPresenter gPresenter = nullptr;

}  // namespace

TAlert::TAlert(const char* text, int severity, int kind, int wrap) {
    if (gPresenter)
        gPresenter(text ? text : "", severity, kind, wrap);
}

TAlert::TAlert(unsigned id, int severity, int kind, int wrap) {
    CString text;
    text.LoadString(id);
    if (gPresenter)
        gPresenter(text, severity, kind, wrap);
}

void SetAlertPresenter(TAlertPresenter presenter) { gPresenter = presenter; }
