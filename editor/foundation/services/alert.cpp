#include "editor/foundation/services/alert.h"

namespace {

TAlertPresenter gPresenter = nullptr;

}  // namespace

TAlert::TAlert(const char* text, int severity, int kind, int wrap)
    : fAnswer(gPresenter ? gPresenter(text ? text : "", severity, kind, wrap) : kNoAnswer) {}

void SetAlertPresenter(TAlertPresenter presenter) { gPresenter = presenter; }
