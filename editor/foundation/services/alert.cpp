#include "editor/foundation/services/alert.h"

#include <string>

#include "platform/win32/cstring.h"

namespace {

TAlertPresenter gPresenter = nullptr;
TAlertAnswerer gAnswerer = nullptr;

std::string ResourceText(unsigned id) {
    CString text;
    text.LoadString(id);
    return text.GetString();
}

bool Asks(int kind) { return kind >= TAlert::kOKCancelAlert && kind <= TAlert::kOKCancelSecondDefaultAlert; }

}  // namespace

TAlert::TAlert(const char* text, int severity, int kind, int wrap) : fAnswer(kNoAnswer) {
    if (!text)
        text = "";
    if (gAnswerer) {
        fAnswer = gAnswerer(text, severity, kind, wrap);
    } else if (gPresenter) {
        gPresenter(text, severity, kind, wrap);
        fAnswer = Asks(kind) ? kNoAnswer : kOK;
    }
}

TAlert::TAlert(unsigned id, int severity, int kind, int wrap)
    : TAlert(ResourceText(id).c_str(), severity, kind, wrap) {}

void SetAlertPresenter(TAlertPresenter presenter) {
    gPresenter = presenter;
    gAnswerer = nullptr;
}

void SetAlertPresenter(TAlertAnswerer presenter) {
    gAnswerer = presenter;
    gPresenter = nullptr;
}

void SetAlertPresenter(std::nullptr_t) {
    gPresenter = nullptr;
    gAnswerer = nullptr;
}
