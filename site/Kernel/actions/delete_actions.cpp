/*
 * Deletes site files and folders and unlinks URLs from the pages that refer to them. The delete
 * constructor drops each URL that lies within another listed one. Its Do asks once, moves each
 * file to the trash, tells the editor and strips the links of the URL's whole subtree. The unlink
 * constructor drops anchors whose page is also listed. Its Do counts the referring pages,
 * confirms, then unlinks each URL and its anchors under a cancellable progress indicator. Both
 * collect failures in fFailures, show them in one alert after the work, and answer 1 only when
 * there were none.
 */
#include "site/Kernel/actions/delete_actions.h"

#include <sys/stat.h>

#include <memory>
#include <string>

#include "editor/foundation/services/alert.h"
#include "platform/mfc/cursor.h"
#include "site/Kernel/actions/trash.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/site_settings.h"
#include "site/Kernel/tree/site_operations.h"

inline namespace brevane {

namespace {

enum { kTheSelection = 447, kDeleteQuestion = 486, kUnlinkingTitle = 4890, kNotTrashed = 4891, kNotUnlinked = 4892 };

// Shows one alert: the formatted heading, then one failure per line. An empty list shows nothing,
// so callers can pass fFailures without checking it.
void ReportFailures(unsigned id, const std::vector<std::string>& failures) {
    if (failures.empty())
        return;
    std::string text = FormatString(id, 0, nullptr, nullptr);
    for (const std::string& failure : failures)
        text += "\n" + failure;
    TAlert(text.c_str(), 2, TAlert::kOKAlert, 1);
}

}  // namespace

TSiteDeleteAction::TSiteDeleteAction(const TZQArray<TSiteURL*>& urls) : TSiteAction(nullptr) {
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i) {
        bool within = false;
        // A URL is dropped when a distinct entry of the list contains it. With docs/ and
        // docs/guide.html both listed, only docs/ is kept and the guide goes with it. The i and
        // pointer tests keep an entry, or a duplicate of it, from counting as its own container;
        // AppendIfUnique then merges duplicates.
        for (unsigned long j = 0; j < urls.GetNumberOfValues() && !within; ++j)
            within = j != i && urls[j] != urls[i] && urls[i]->IsWithin(urls[j]);
        if (!within)
            fURLs.AppendIfUnique(urls[i]);
    }
}

// Kids are handled first, so every descendant loses its links before the URL itself. The while
// loop keeps taking link 0 and ends only once UnlinkFrom has emptied the list.
void TSiteDeleteAction::UnlinkTree(TSiteURL* url) {
    for (unsigned long i = 0; i < url->GetNumberOfKids(); ++i)
        UnlinkTree(url->GetSiteKid(i));
    while (url->GetNumberOfLinks())
        url->UnlinkFrom(url->GetLink(0));
    url->UpdateModDate();
}

int TSiteDeleteAction::Do(int) {
    // Cleared on each run, so GetFailures describes only the last Do.
    fFailures.clear();
    if (!fURLs.GetNumberOfValues())
        return 1;
    // A single URL is named by the last component of its file name; several share a generic
    // phrase.
    std::string name = fURLs.GetNumberOfValues() == 1 ? LastComponent(fURLs[0]->GetAsFilename(1))
                                                      : FormatString(kTheSelection, 0, nullptr, nullptr);
    std::string question = FormatString(kDeleteQuestion, 0, name.c_str(), nullptr);
    if (TAlert(question.c_str(), 1, TAlert::kYesNoAlert, 1).GetAnswer() != TAlert::kYes)
        return 0;
    {
        CWaitCursor wait;
        for (unsigned long i = 0; i < fURLs.GetNumberOfValues(); ++i) {
            TSiteURL* url = fURLs[i];
            // Anchors are skipped: they are neither trashed, unlinked nor announced.
            if (url->GetType() == 'anch')
                continue;
            if (url->IsFile(0)) {
                std::string path = url->GetAsFilename(1);
                struct stat info;
                // lstat looks at the path itself, not a link's target. When nothing is there, the
                // trash step is skipped and the URL is still announced and unlinked, so a model
                // entry whose file is gone can be cleared.
                if (lstat(path.c_str(), &info) == 0) {
                    std::string why;
                    if (MoveToTrash(path, nullptr, &why) != 0) {
                        // Still on disk: it stays in the model, and the editor is not told.
                        fFailures.push_back(why);
                        continue;
                    }
                }
                SVQMessage::SendUpdate(SVQMessage::kDeleted, url, nullptr, nullptr);
            }
            // URLs for which IsFile(0) is false never touch the disk and only lose their links.
            UnlinkTree(url);
        }
    }
    ReportFailures(kNotTrashed, fFailures);
    // 1 only when every file reached the trash.
    return fFailures.empty();
}

TSiteUnlinkAction::TSiteUnlinkAction(const TZQArray<TSiteURL*>& urls) : TSiteAction(nullptr) {
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i) {
        TSiteURL* url = urls[i];
        bool pageListed = false;
        if (url->GetType() == 'anch')
            for (unsigned long j = 0; j < urls.GetNumberOfValues() && !pageListed; ++j)
                pageListed = urls[j] == url->GetSiteParent();
        if (!pageListed)
            fURLs.AppendIfUnique(url);
    }
}

int TSiteUnlinkAction::Do(int) {
    fFailures.clear();
    // The URLs whose links go: each URL and, but for a folder, its anchors.
    auto targetsOf = [](TSiteURL* url) {
        std::vector<TSiteURL*> targets{url};
        // For a folder, only the folder itself is a target; its kids keep their links.
        if (url->GetType() != 'dir ')
            for (unsigned long k = 0; k < url->GetNumberOfKids(); ++k)
                targets.push_back(url->GetSiteKid(k));
        return targets;
    };
    // This first pass only gathers the distinct referring pages, whose count is confirmed with the
    // user.
    TZQArray<TSiteURL*> pages;
    for (unsigned long i = 0; i < fURLs.GetNumberOfValues(); ++i)
        for (TSiteURL* target : targetsOf(fURLs[i]))
            for (unsigned long r = 0; r < target->GetNumberOfRefs(0, 1); ++r)
                pages.AppendIfUnique(target->GetRef(r));
    // With no referring page there is nothing to unlink, and Do succeeds without asking.
    if (!pages.GetNumberOfValues())
        return 1;
    std::string name = fURLs.GetNumberOfValues() == 1 ? fURLs[0]->GetSiteString(0) : "";
    if (!ConfirmLinkChange(pages.GetNumberOfValues(), fURLs.GetNumberOfValues() == 1 ? name.c_str() : nullptr,
                           nullptr, 1))
        return 0;
    bool stopped = false;
    {
        std::string title = FormatString(kUnlinkingTitle, 0, nullptr, nullptr);
        // One step per listed URL. Each step is a task sized by the references of its targets: a
        // page with 3 references and two anchors with 1 each gives 5.
        TCompoundProgressIndicator progress(title.c_str(), static_cast<long>(fURLs.GetNumberOfValues()),
                                            TProgressIndicator::kCancelAnswers, nullptr, 60);
        CWaitCursor wait;
        // After a cancel, stopped ends both loops; targets already unlinked stay unlinked.
        for (unsigned long i = 0; i < fURLs.GetNumberOfValues() && !stopped; ++i) {
            TSiteURL* url = fURLs[i];
            std::vector<TSiteURL*> targets = targetsOf(url);
            unsigned long references = 0;
            for (TSiteURL* target : targets)
                references += target->GetNumberOfRefs(0, 1);
            progress.BeginTask(static_cast<long>(references));
            for (size_t t = 0; t < targets.size() && !stopped; ++t) {
                TURL::EStatus answer = targets[t]->UnlinkURL(&progress);
                if (answer == TURL::kCancelled) {
                    stopped = true;
                } else if (answer != TURL::kOK) {
                    // Every page that links to it keeps its links: nothing changed for it.
                    for (const std::string& page : GetUnchangedFiles())
                        fFailures.push_back(page + ": " + targets[t]->GetSiteString(0));
                } else if (t == 0) {
                    // Only the listed URL itself, at index 0, produces a notice, and only when its
                    // own unlink succeeded.
                    SVQMessage::SendUpdate(SVQMessage::kUnlinked, url, nullptr, nullptr);
                }
            }
            progress.EndTask();
            progress.Advance(nullptr);
        }
    }
    if (!fFailures.empty()) {
        // The message goes into a copy after a blank line, so fFailures keeps only "page: target"
        // entries.
        std::vector<std::string> shown = fFailures;
        if (!GetOperationMessage().empty())
            shown.push_back("\n" + GetOperationMessage());
        ReportFailures(kNotUnlinked, shown);
    }
    // A cancel answers 0 even when nothing failed.
    return !stopped && fFailures.empty();
}

}  // namespace brevane
