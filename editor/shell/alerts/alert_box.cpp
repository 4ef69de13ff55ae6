/*
 * Presents every TAlert as a modal box once InstallAlertBoxes registers ShowAlertBox. The Yes/No
 * kind goes to the program's own dialog. Every other kind goes to a platform message box whose
 * style AlertBoxStyle builds from the kind's low 16 bits and the severity, after WrapAlertText
 * breaks long lines when asked. AlertAnswer turns the platform's button result into the answer a
 * TAlert keeps.
 */
#include "editor/shell/alerts/alert_box.h"

#include <string>

#include "editor/foundation/services/alert.h"
#include "platform/mfc/message_box.h"

namespace {

constexpr int kWrapColumn = 61;

}  // namespace

void InstallAlertBoxes() { SetAlertPresenter(&ShowAlertBox); }

UINT AlertBoxStyle(int severity, int kind)
{
    UINT style;
    switch (kind & 0xFFFF) {
    case TAlert::kOKCancelAlert: style = MB_OKCANCEL; break;
    case TAlert::kYesNoCancelAlert: style = MB_YESNOCANCEL; break;
    case TAlert::kOKCancelSecondDefaultAlert: style = MB_OKCANCEL | MB_DEFBUTTON2; break;
    default: style = MB_OK; break;
    }
    switch (severity) {
    case 0: return style | MB_ICONHAND;
    case 1: return style | MB_ICONEXCLAMATION;
    default: return style | MB_ICONASTERISK;
    }
}

int AlertAnswer(int result)
{
    switch (result) {
    case IDOK: return TAlert::kOK;
    case IDYES: return TAlert::kYes;
    case IDNO: return TAlert::kNo;
    default: return TAlert::kNoAnswer;
    }
}

CString WrapAlertText(const char* text)
{
    std::string wrapped = text ? text : "";
    // The first character is column 1, so a blank right after 60 other characters sits at column
    // 61 and breaks.
    int column = 1;
    for (char& c : wrapped) {
        if (c == '\n') {
            // Set to 0 rather than 1 because the increment below makes the next character column
            // 1.
            column = 0;
        } else if ((c == ' ' || c == '\t') && column >= kWrapColumn) {
            c = '\n';
            column = 0;
        }
        ++column;
    }
    return CString(wrapped.c_str(), int(wrapped.size()));
}

int ShowAlertBox(const char* text, int severity, int kind, int wrap)
{
    if ((kind & 0xFFFF) == TAlert::kYesNoAlert) {
        CYesNoDialog dialog(text, severity);
        // The dialog's OK counts as Yes and every other result, Escape included, as No, so this
        // kind never answers kNoAnswer.
        return AlertAnswer(dialog.DoModal() == IDOK ? IDYES : IDNO);
    }
    // Without wrapping, a null text shows as an empty box text.
    const CString shown = wrap ? WrapAlertText(text) : CString(text ? text : "");
    return AlertAnswer(AfxMessageBox(shown, AlertBoxStyle(severity, kind)));
}
