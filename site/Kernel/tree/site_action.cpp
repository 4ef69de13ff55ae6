/*
 * Runs the common course of site actions that rewrite links. It asks for confirmation, shows
 * progress, makes the links of the warning URL's pages minimal, sends the notice, runs the
 * operation and warns when files stayed unchanged. It also asks the user whether to stop after a
 * stop press.
 */
#include "site/Kernel/tree/site_action.h"

#include <memory>

#include "editor/embedding/components/component.h"
#include "editor/foundation/services/alert.h"
#include "platform/mfc/cursor.h"
#include "platform/win32/cstring.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/site_settings.h"
#include "site/Kernel/tree/site_operations.h"

inline namespace brevane {

namespace {

enum { kStopQuestion = 6, kChangingLinksTitle = 127, kSomeFilesUnchanged = 292 };
enum { kStatusBarGoOn = 8 };

// Loads the string resource with the given id.
std::string Text(unsigned id) {
    CString text;
    text.LoadString(id);
    return text.GetString();
}

}  // namespace

// Any answer but Yes sends kStatusBarGoOn to the progress bar and answers 0.
int TSiteAction::ConfirmStop() {
    if (TAlert(Text(kStopQuestion).c_str(), 1, TAlert::kYesNoAlert, 1).GetAnswer() == TAlert::kYes)
        return 1;
    CallComponent("ProgressStatusBar", kStatusBarGoOn);
    return 0;
}

int TSiteAction::RunLinkChange(int quiet, const TLinkChange& change) {
    TSiteURL* warning = TSiteURL::FindWarningURLs();
    // The count shown and given to the progress display includes the links of the warning URL.
    unsigned long count = change.count + (warning ? warning->GetNumberOfLinks() : 0);
    bool ask = !change.askOnlyWhenSet || SSiteSettings::GetBooleanSetting(SSiteSettings::kConfirmMoveRename);
    if (count && !quiet && ask &&
        !ConfirmLinkChange(count, change.firstName, change.secondName, change.pages))
        return 0;
    std::unique_ptr<TProgressIndicator> progress;
    if (!quiet)
        progress =
            std::make_unique<TProgressIndicator>(Text(kChangingLinksTitle).c_str(), static_cast<long>(count),
                                                 TProgressIndicator::kCancelAnswers, nullptr, 60);
    // A cancelled minimizing stops the action before the notice or the operation run.
    if (warning && TSiteURL::MinimizeLinks(warning, progress.get()) == TURL::kCancelled) {
        fLastStatus = TURL::kCancelled;
        return 0;
    }
    // The wait cursor from here to the end of the action, also when the operation throws.
    CWaitCursor wait;
    if (change.notify)
        change.notify();
    fLastStatus = change.operation(progress.get());
    // The progress display goes away before any warning is shown.
    progress.reset();
    // The warning names the files that could not be changed, and says that nothing was.
    bool unchanged = fLastStatus == TURL::kSomeReferrersUnchanged ||
                     (!change.reportsItsFailures && !GetOperationMessage().empty());
    if (unchanged && !quiet) {
        std::string text = Text(change.warning ? change.warning : kSomeFilesUnchanged);
        if (!GetOperationMessage().empty())
            text += "\n\n" + GetOperationMessage();
        TAlert(text.c_str(), 1, TAlert::kOKAlert, 1);
    }
    // Any status but kCancelled counts as done, kMissing included.
    return fLastStatus != TURL::kCancelled;
}

}  // namespace brevane
