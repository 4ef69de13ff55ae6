/*
 * Copies files and folders into a folder of the site, and gathers local files outside the site
 * into it. Do wraps DoProgress in a progress display, or none when quiet. For each source, Copy
 * makes the disk copy, makes it writable, reads it into the model, refreshes its dates and runs
 * Fixup, which re-points links that leave the copy to what the source reached. Copy sets fCopy and
 * fSource, and GetRelativeMatch measures from them throughout Fixup's recursion. The gather
 * collects gatherable files from the URL table and copies them through a quiet copy action. It
 * then merges each file into its copy, and finally collects what is still outside.
 */
#include "site/Kernel/actions/copy_actions.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/foundation/services/alert.h"
#include "platform/mfc/cursor.h"
#include "platform/win32/cstring.h"
#include "site/Kernel/file_replace.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/site_settings.h"
#include "site/Kernel/tree/site_operations.h"
#include "site/Kernel/url_table.h"

inline namespace brevane {

namespace {

enum { kNotGathered = 9, kFolderLocked = 546, kSomeNotCopied = 561 };

// Quiet only silences the alert; callers still record the reason in fFailure.
void ShowError(int quiet, const std::string& text) {
    if (!quiet)
        TAlert(text.c_str(), 2, TAlert::kOKAlert, 1);
}

// A copy of a read-only source can be written: the user's write permission is added to the
// copy and to everything in it.
void MakeWritable(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    auto add = [](const fs::path& one) {
        struct stat info;
        // Symbolic links are skipped, since chmod follows them. Only entries lacking the user's
        // write bit change; for example, 0444 becomes 0644, with the other permission and special
        // bits kept by the 07777 mask.
        if (lstat(one.c_str(), &info) == 0 && !S_ISLNK(info.st_mode) && !(info.st_mode & S_IWUSR))
            chmod(one.c_str(), (info.st_mode & 07777) | S_IWUSR);
    };
    add(path);
    // symlink_status keeps a source that is a link to a folder from being walked. A failing status
    // or iteration step ends the walk through error instead of throwing.
    if (fs::is_directory(fs::symlink_status(path, error)))
        for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error))
            add(it->path());
}

// Runs the progress display of a copying action's Do: none when quiet.
template <typename Run>
int WithDisplay(int quiet, Run run) {
    // Stays null when quiet, so run and every TTaskProgress under it get nullptr.
    std::unique_ptr<TCompoundProgressIndicator> progress;
    if (!quiet)
        progress = std::make_unique<TCompoundProgressIndicator>("", 1, TProgressIndicator::kCancelAnswers, nullptr, 60);
    return run(progress.get());
}

}  // namespace

TSiteCopyAction::TSiteCopyAction(const TZQArray<TSiteURL*>& sources, TSiteURL* folder)
    : TSiteAction(nullptr), fSources(sources), fTarget(folder) {}

int TSiteCopyAction::Do(int quiet) {
    // Stored before DoProgress, because ShowError reads fQuiet there and in Copy's failure path.
    fQuiet = quiet;
    return WithDisplay(quiet, [&](TCompoundProgressIndicator* progress) { return DoProgress(progress, 0); });
}

void TSiteCopyAction::GetCopies(TZQArray<TSiteURL*>& copies, int* stopped) const {
    copies = fCopies;
    if (stopped)
        *stopped = fStopped;
}

int TSiteCopyAction::DoProgress(TCompoundProgressIndicator* progress, int noSummary) {
    CWaitCursor wait;
    // Cleared so that GetFailure tells only of this run.
    fFailure.clear();
    // Asked of the disk now: the folder may have become read-only since the site was read.
    if (!fTarget->CanDirectoryContentsBeModified(1)) {
        ShowError(fQuiet, FormatString(kFolderLocked, 0, nullptr, nullptr));
        // With the folder locked nothing is tried; the reason names the folder and EACCES, and the
        // answer is 0.
        fFailure = std::string(fTarget->GetAsFilename(1)) + ": " + std::strerror(EACCES);
        return 0;
    }
    TTaskProgress task(progress, static_cast<long>(fSources.GetNumberOfValues()));
    bool failed = false;
    // The loop stops at the first source that fails, so fCopies always holds copies of a leading
    // run of fSources in order. The gather relies on that pairing. A cancelled step stops only
    // when ConfirmStop agrees.
    for (unsigned long i = 0; i < fSources.GetNumberOfValues(); ++i) {
        TSiteURL* copy = Copy(fSources[i], progress);
        if (!copy) {
            failed = true;
            break;
        }
        fCopies.Append(copy);
        if (!task.Advance(nullptr) && ConfirmStop()) {
            fStopped = 1;
            break;
        }
    }
    // The summary gives how many were copied out of how many sources, then the reason. It is left
    // out with noSummary, so a gather alerts once.
    if (failed && !noSummary) {
        std::string sources = std::to_string(fSources.GetNumberOfValues());
        ShowError(fQuiet, FormatString(kSomeNotCopied, fCopies.GetNumberOfValues(), sources.c_str(), nullptr) +
                              "\n\n" + fFailure);
    }
    // A run counts as done when any copy exists, even if a later source failed or the user
    // stopped.
    return fCopies.GetNumberOfValues() > 0;
}

char* TSiteCopyAction::CreateDiskCopy(TSiteURL* source, TCompoundProgressIndicator* progress) {
    CString made;
    // Cleared so that a failure which sets no errno is reported as EIO rather than as an older
    // error.
    errno = 0;
    if (!CopyIntoFolder(CString(source->GetAsFilename(1)), CString(fTarget->GetAsFilename(1)), made, progress)) {
        int error = errno ? errno : EIO;
        // Each name apart: both live in one buffer.
        fFailure = std::string(source->GetAsFilename(1)) + " could not be copied into ";
        fFailure += std::string(fTarget->GetAsFilename(1)) + ": " + std::strerror(error);
        return nullptr;
    }
    // Returned as a new[] buffer owned by the caller; Copy holds it in a unique_ptr<char[]>.
    char* path = new char[made.GetLength() + 1];
    std::memcpy(path, made.GetString(), static_cast<size_t>(made.GetLength()) + 1);
    return path;
}

TSiteURL* TSiteCopyAction::Copy(TSiteURL* source, TCompoundProgressIndicator* progress) {
    // The four steps are the disk copy, loading, refreshing dates, and the fixup.
    TTaskProgress task(progress, 4);
    std::unique_ptr<char[]> path(CreateDiskCopy(source, progress));
    if (!path)
        return nullptr;
    task.Advance(nullptr);
    MakeWritable(path.get());
    std::string text = std::string("file://") + TURL::EscapeSeparatedFilename(path.get(), '/');
    // The URL is made from the escaped path with no parent URL.
    TSiteURL* copy = TSiteURL::CreateURL(text.c_str(), nullptr);
    copy->UpdateModDate();
    long count = 0;
    int locked = 0;
    copy->LoadLinksByDirectory(count, locked, nullptr, 1);
    task.Advance(nullptr);
    // Breadth-first over the copied tree, so every nested kid gets its modification date
    // refreshed, not only the top.
    std::deque<TSiteURL*> waiting{copy};
    while (!waiting.empty()) {
        TSiteURL* url = waiting.front();
        waiting.pop_front();
        url->UpdateModDate();
        for (unsigned long i = 0; i < url->GetNumberOfKids(); ++i)
            waiting.push_back(url->GetSiteKid(i));
    }
    task.Advance(nullptr);
    // Fixup's recursion and GetRelativeMatch measure every path from this top copy and source
    // pair, so both must be set first.
    fCopy = copy;
    fSource = source;
    Fixup(copy, source);
    task.Advance(nullptr);
    return copy;
}

TSiteURL* TSiteCopyAction::GetRelativeMatch(TSiteURL* url, TSiteURL* source, int kids) {
    // The url is taken relative to the top copy and compared as text with each candidate taken
    // relative to the top source. The first equal one wins, so a link leaving the copy finds the
    // source link that left it the same way.
    const std::string text = url->GetRelativeTo(fCopy);
    unsigned long count = kids ? source->GetNumberOfKids() : source->GetNumberOfLinks();
    for (unsigned long i = 0; i < count; ++i) {
        TSiteURL* candidate = kids ? source->GetSiteKid(i) : source->GetLink(i);
        if (text == candidate->GetRelativeTo(fSource))
            return candidate;
    }
    return nullptr;
}

void TSiteCopyAction::Fixup(TSiteURL* copy, TSiteURL* source) {
    // An unloaded source is loaded only for this fixup and unloaded again at the end, which leaves
    // the model as it was.
    bool unload = !source->GetLoaded();
    if (unload) {
        source->UpdateModDate();
        long count = 0;
        int locked = 0;
        source->LoadLinksByDirectory(count, locked, nullptr, 0);
    }
    unsigned long links = copy->GetNumberOfLinks();
    // Bounded by both the starting count and the current one, so a list that shrinks under
    // ChangeLink is never read past its end.
    for (unsigned long i = 0; i < links && i < copy->GetNumberOfLinks(); ++i) {
        TSiteURL* link = copy->GetLink(i);
        // Links that stay within the copy already reach copied material.
        if (link->IsWithin(fCopy))
            continue;
        TSiteURL* match = GetRelativeMatch(link, source, 0);
        if (match && match != link)
            copy->ChangeLink(link, match);
    }
    // A folder's kids are paired with the source's by relative position; a kid with no counterpart
    // keeps its links.
    if (copy->GetType() == 'dir ')
        for (unsigned long i = 0; i < copy->GetNumberOfKids(); ++i) {
            TSiteURL* kid = copy->GetSiteKid(i);
            if (TSiteURL* original = GetRelativeMatch(kid, source, 1))
                Fixup(kid, original);
        }
    if (unload)
        source->UnloadURL();
}

TSiteGatherAction::TSiteGatherAction(TSiteURL* root, TSiteURL* folder)
    : TSiteAction(nullptr), fRoot(root), fFolder(folder) {}

int TSiteGatherAction::HasInternalReferences(TSiteURL* root, TSiteURL* url) {
    // True when a page inside root refers to url or to any of its descendants, searched
    // depth-first.
    for (unsigned long i = 0; i < url->GetNumberOfRefs(0, 1); ++i)
        if (url->GetRef(i)->IsWithin(root))
            return 1;
    for (unsigned long i = 0; i < url->GetNumberOfKids(); ++i)
        if (HasInternalReferences(root, url->GetSiteKid(i)))
            return 1;
    return 0;
}

int TSiteGatherAction::IsGatherable(TSiteURL* root, TSiteURL* url) {
    TURL::ENodeType type = url->GetType();
    // The recursive reference search is placed last, so it runs only for files that pass every
    // other test.
    return !url->IsWithin(root) && url->IsStatusOK(0) && type != 'qury' && type != 'anch' && type != 'dir ' &&
           url->GetService(1) == 'file' && HasInternalReferences(root, url);
}

void TSiteGatherAction::CollectGatherableLocalExternals(TSiteURL* root, TZQArray<TSiteURL*>& list) {
    TURLTable* table = TURL::GetURLTable();
    unsigned long index = 0;
    // Walks every record of the URL table; records that are not TSiteURL fail the dynamic_cast and
    // are skipped.
    while (void* record = table->GetNextRecord(index))
        if (auto* url = dynamic_cast<TSiteURL*>(static_cast<TURL*>(record)))
            if (IsGatherable(root, url))
                list.Append(url);
}

long TSiteGatherAction::CountGatherableLocalExternals(TSiteURL* root) {
    TZQArray<TSiteURL*> list;
    CollectGatherableLocalExternals(root, list);
    return static_cast<long>(list.GetNumberOfValues());
}

int TSiteGatherAction::Do(int quiet) {
    fQuiet = quiet;
    return WithDisplay(quiet, [&](TCompoundProgressIndicator* progress) { return DoProgress(progress, nullptr); });
}

int TSiteGatherAction::DoProgress(TCompoundProgressIndicator* progress, const TZQArray<TSiteURL*>* list) {
    CWaitCursor wait;
    fFailure.clear();
    TTaskProgress task(progress, 2);
    TZQArray<TSiteURL*> initial;
    // Collected even when a list is given, so it can be subtracted from the new externals at the
    // end.
    CollectGatherableLocalExternals(fRoot, initial);
    const TZQArray<TSiteURL*>& externals = list ? *list : initial;
    // noSummary is set so that only the gather alerts, with its own count.
    TSiteCopyAction copying(externals, fFolder);
    copying.fQuiet = fQuiet;
    copying.DoProgress(progress, 1);
    TZQArray<TSiteURL*> copies;
    int stopped = 0;
    copying.GetCopies(copies, &stopped);
    // After a stop, no merge is done and the copies made stay in the site.
    if (stopped) {
        fNewExternals.Resize(0);
        return 0;
    }
    task.Advance(nullptr);
    {
        TTaskProgress each(progress, static_cast<long>(copies.GetNumberOfValues()));
        for (unsigned long i = 0; i < copies.GetNumberOfValues(); ++i) {
            // copies[i] is the copy of externals[i], since copying stops at the first failure. The
            // replacement is announced before MergeURLs moves the file's users onto the copy.
            SVQMessage::SendUpdate(SVQMessage::kReplaceLink, copies[i], externals[i], nullptr);
            TURL::EStatus answer = externals[i]->MergeURLs(copies[i], nullptr, 1);
            if (answer != TURL::kOK) {
                // The pages keep using the file outside; the copy stays in the site.
                fFailure = GetOperationMessage();
                // The count includes this copy and the ones after it, none of which were merged.
                ShowError(fQuiet, FormatString(kNotGathered, copies.GetNumberOfValues() - i, nullptr, nullptr) +
                                      "\n\n" + fFailure);
                fNewExternals.Resize(0);
                return 0;
            }
            if (!each.Advance(nullptr) && ConfirmStop()) {
                fNewExternals.Resize(0);
                return 0;
            }
        }
    }
    task.Advance(nullptr);
    // A copy failure is reported only after the copies that were made have been merged.
    if (copies.GetNumberOfValues() < externals.GetNumberOfValues()) {
        fFailure = copying.GetFailure();
        unsigned long missing = externals.GetNumberOfValues() - copies.GetNumberOfValues();
        ShowError(fQuiet, FormatString(kNotGathered, missing, nullptr, nullptr) + "\n\n" + fFailure);
        fNewExternals.Resize(0);
        return 0;
    }
    fNewExternals.Resize(0);
    // Files still gatherable after the merge are collected. With a list given, the ones gatherable
    // before are dropped, leaving those that appeared during the gather.
    CollectGatherableLocalExternals(fRoot, fNewExternals);
    if (list)
        for (unsigned long i = 0; i < initial.GetNumberOfValues(); ++i)
            fNewExternals.Remove(initial[i]);
    return 1;
}

}  // namespace brevane
