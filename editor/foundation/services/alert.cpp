#include "editor/foundation/services/alert.h"

namespace {

TAlertPresenter gPresenter = nullptr;

}  // namespace

TAlert::TAlert(const char* text, int severity, int kind, int wrap) {
    if (gPresenter)
        gPresenter(text ? text : "", severity, kind, wrap);
}

void SetAlertPresenter(TAlertPresenter presenter) { gPresenter = presenter; }
