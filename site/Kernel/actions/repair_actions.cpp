/*
 * Points a site's pages at another URL instead of the one they use now. It either merges a broken
 * URL into a chosen one or replaces a URL with the URL named by a text. Each Do checks its input,
 * fills a TLinkChange with the count, names, notice and site-tree operation, and passes it to
 * Relink. Relink wraps the operation so that, right after it runs, the files it left unchanged and
 * its message are copied into the action for the caller to read.
 */
#include "site/Kernel/actions/repair_actions.h"

#include <string>

#include "editor/foundation/services/alert.h"
#include "platform/mfc/cursor.h"
#include "site/Kernel/site_settings.h"
#include "site/Kernel/tree/site_operations.h"

inline namespace brevane {

namespace {

enum {
    kReplacedByItself = 287,
    kNotInSite = 288,
    kImageByOther = 289,
    kBrokenLinkPagesUnchanged = 290,
    kNothingToReplace = 293,
};
enum { kWarning = 1, kInformation = 2 };

// 1 only for OK; any other answer gives 0.
int Ask(unsigned id, int severity) { return TAlert(id, severity, TAlert::kOKCancelAlert, 1).GetAnswer() == TAlert::kOK; }
void Tell(unsigned id) { TAlert(id, kInformation, TAlert::kOKAlert, 1); }

}  // namespace

int TSiteRelinkAction::Relink(int quiet, TLinkChange& change) {
    // Cleared first, so a run that never reaches the operation leaves both empty.
    fUnchanged.clear();
    fMessage.clear();
    // The operation is copied out before change.operation is replaced. The wrapper calls this
    // copy; calling change.operation would call the wrapper itself.
    auto operation = change.operation;
    change.operation = [&](TProgressIndicator* progress) {
        TURL::EStatus answer = operation(progress);
        fUnchanged = brevane::GetUnchangedFiles();
        fMessage = GetOperationMessage();
        return answer;
    };
    return RunLinkChange(quiet, change);
}

int TSiteRepairAction::Do(int quiet) {
    CWaitCursor wait;
    TSiteURL* broken = fSubject;
    // A replacing URL within the broken one is refused with the same message as replacement by
    // itself.
    if (!broken || !fReplacing || fReplacing == broken || fReplacing->IsWithin(broken)) {
        if (!quiet)
            Tell(kReplacedByItself);
        return 0;
    }
    const std::string replacing = fReplacing->GetAsString(0);
    const std::string brokenName = broken->GetSiteString(0);
    TZQArray<TSiteURL*> outside;
    broken->CollectOutsideRefs(outside, broken, nullptr);
    TLinkChange change;
    change.count = outside.GetNumberOfValues();
    change.firstName = brokenName.c_str();
    change.secondName = replacing.c_str();
    change.pages = 0;
    change.warning = kBrokenLinkPagesUnchanged;
    // fNotice chooses which update code the editor receives.
    change.notify = [&] {
        SVQMessage::SendUpdate(fNotice ? SVQMessage::kReplaceLink : SVQMessage::kRepairLink, fReplacing, broken,
                               nullptr);
    };
    change.operation = [&](TProgressIndicator* progress) { return broken->MergeURLs(fReplacing, progress, 0); };
    return Relink(quiet, change);
}

int TSiteReplaceAction::Do(int quiet) {
    CWaitCursor wait;
    TSiteURL* old = fSubject;
    if (!old || !fReplacing)
        return 0;
    // Looks the text up among known URLs. When absent, the user is asked unless quiet, and the URL
    // is created and given a modification date.
    TSiteURL* replacing = TSiteURL::GetURL(fReplacing, nullptr);
    if (!replacing) {
        if (!quiet && !Ask(kNotInSite, kWarning))
            return 0;
        replacing = TSiteURL::CreateURL(fReplacing, nullptr);
        replacing->UpdateModDate();
    }
    if (!quiet && old->GetType() == 'img ' && replacing->GetType() != 'img ' && !Ask(kImageByOther, kWarning))
        return 0;
    // Compared after the lookup, so a text naming the old URL itself is caught here; when quiet
    // that counts as success.
    if (replacing == old) {
        if (quiet)
            return 1;
        Tell(kReplacedByItself);
        return 0;
    }
    unsigned long refs = old->GetNumberOfRefs(0, 1);
    // With no references there is nothing to rewrite, which counts as success.
    if (!refs) {
        if (!quiet)
            Tell(kNothingToReplace);
        return 1;
    }
    const std::string oldName = old->GetSiteString(0);
    const std::string newName = replacing->GetSiteString(0);
    TLinkChange change;
    change.count = refs;
    change.firstName = oldName.c_str();
    change.secondName = newName.c_str();
    change.pages = 0;
    change.notify = [&] { SVQMessage::SendUpdate(SVQMessage::kReplaceLink, replacing, old, nullptr); };
    change.operation = [&](TProgressIndicator* progress) { return replacing->ChangeURL(old, progress); };
    return Relink(quiet, change);
}

}  // namespace brevane
