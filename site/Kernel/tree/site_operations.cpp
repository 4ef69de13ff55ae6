// The site-tree operations: moving and renaming files, folders and anchors on disk with the
// model carried along, and rewriting every file whose links they touch through that file's
// collector.
#include "site/Kernel/tree/site_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/embedding/components/component.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/urls/path_name.h"
#include "platform/win32/cstring.h"
#include "site/Kernel/file_replace.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/tree/site_action.h"
#include "site/Kernel/tree/symbolic_links.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url_handle.h"

inline namespace brevane {

namespace {

// Answers empty text when getcwd fails, as it does for a path longer than the 4096-byte buffer.
std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// The progress step before a referring file; answers whether the work is to stop. An indicator
// that throws its cancel asks the same question: the work never stops between two files'
// rewrites of one change.
bool Stopped(TProgressIndicator* progress, TSiteURL* file) {
    // A quiet run has no indicator and never stops.
    if (!progress)
        return false;
    int goOn;
    try {
        goOn = progress->Advance(file->GetSiteString(0));
    } catch (const TProgressCancel&) {
        goOn = 0;
    }
    // A stop press stops the work only when the user confirms.
    return !goOn && TSiteAction::ConfirmStop();
}

// Gives the new URL the old one's type, media format and title, so a moved or renamed entry keeps
// them before any reload.
void TakeKind(TSiteURL* to, const TSiteURL* from) {
    to->SetTypeOnly(from->GetType());
    to->SetMediaFormat(from->GetMediaFormat());
    to->SetTitleByToken(from->GetTitle());
}

// A new name must name an entry of the same folder.
void CheckNewName(const char* name) {
    // The code is thrown as a long, the form every operation here catches and records.
    if (!name || !*name || std::strchr(name, '/') || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
        throw static_cast<long>(EINVAL);
}

// The text of an entry of a folder: "./" keeps a name with a colon from reading as a scheme.
std::string StepText(const char* name, bool folder) {
    // For a folder named "a:b" the text is "./", then the escaped name, then "/", resolved against
    // the parent.
    return std::string("./") + TURL::EscapeFilename(name) + (folder ? "/" : "");
}

// A move to another file system: a copy, made durable, then the original removed. A copy that
// cannot be made whole goes again and leaves the original as it was.
void MoveAcross(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    // copy_symlinks copies symbolic links as links, not the files they lead to.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    // The copy and then the folder it went into must both sync without failure before the original
    // is removed.
    int failed = error ? error.value() : SyncTree(to);
    if (!failed)
        failed = SyncTree(to.substr(0, to.rfind('/') + 1));
    if (failed) {
        // A copy that failed is removed, so the original stays the only one, and the code is
        // thrown.
        fs::remove_all(to, error);
        throw static_cast<long>(failed);
    }
    // Removing the original can still fail after the copy is in place; that throws too, with both
    // present.
    fs::remove_all(from, error);
    if (error)
        throw static_cast<long>(error.value());
}

// Moves a file or folder to the path, never over an entry already there (a dangling symbolic
// link included); across file systems by copying.
void MovePath(const std::string& from, const std::string& to) {
    struct stat there;
    // lstat rather than stat, so a dangling symbolic link at the target also counts as an entry
    // there.
    if (lstat(to.c_str(), &there) == 0)
        throw static_cast<long>(EEXIST);
    // rename moves within one file system; only EXDEV falls back to copying across.
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return;
    if (errno != EXDEV)
        throw static_cast<long>(errno);
    MoveAcross(from, to);
}

// What the last move or rename could not change.
std::vector<std::string> gUnchanged;
// Both are cleared at the start of each operation and filled by Record; GetUnchangedFiles and
// GetOperationMessage hand them out.
std::string gMessage;

// Record("X:", {{"a.html", EACCES}, {"b.html", EPERM}}) gives "X: a.html (...), b.html (...)",
// each with its strerror text.
void Record(const std::string& what, const std::vector<std::pair<std::string, long>>& files) {
    gUnchanged.clear();
    gMessage = what;
    for (size_t i = 0; i < files.size(); ++i) {
        gUnchanged.push_back(files[i].first);
        gMessage += (i ? ", " : " ") + files[i].first + " (" + std::strerror(static_cast<int>(files[i].second)) + ")";
    }
}

}  // namespace

TSiteURL* CounterpartOf(TSiteURL* url, TSiteURL* source, TSiteURL* target) {
    if (url == source)
        return target;
    std::string text = url->GetRelativeTo(source);
    return TSiteURL::CreateURL(text.c_str(), target);
}

const std::vector<std::string>& GetUnchangedFiles() { return gUnchanged; }

const std::string& GetOperationMessage() { return gMessage; }

namespace {

}  // namespace

// Helpers shared with the site actions.

// A string resource with "^0" (a number) and "^1", "^2" (texts) filled in.
std::string FormatString(unsigned id, unsigned long number, const char* first, const char* second) {
    // Only "^0", "^1" and "^2" are replaced; any other "^" is copied as it is. A null text becomes
    // empty, so "^0 in ^1" with 3 and "a" gives "3 in a".
    CString text;
    text.LoadString(id);
    std::string format = text.GetString(), out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '^' && i + 1 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '2') {
            char which = format[++i];
            out += which == '0'   ? std::to_string(number)
                   : which == '1' ? (first ? first : "")
                                  : (second ? second : "");
        } else {
            out += format[i];
        }
    }
    return out;
}

// Acts only when the process's current folder is the folder being moved, the folder has a parent
// and second is given. It then steps up to the parent so the folder can be moved, and keeps
// second's path to enter afterwards. A failing chdir clears that path, so the destructor does
// nothing.
TFolderGuard::TFolderGuard(TURL* folder, TURL* second) {
    if (!folder || folder->GetType() != 'dir ' || !folder->GetParent() || !second)
        return;
    std::string path = WithoutTrailingSlash(folder->GetAsFilename(1));
    if (CurrentFolder() != path)
        return;
    fAfter = WithoutTrailingSlash(second->GetAsFilename(1));
    if (chdir(WithoutTrailingSlash(folder->GetParent()->GetAsFilename(1)).c_str()) != 0)
        fAfter.clear();
}

TFolderGuard::~TFolderGuard() {
    // A folder that cannot be entered leaves the current folder where the guard put it.
    if (!fAfter.empty() && chdir(fAfter.c_str()) != 0)
        fAfter.clear();
}

void MoveOnDisk(TURL* url, TURL* folder) {
    std::string from = WithoutTrailingSlash(url->GetAsFilename(1));
    // The destination is the folder's path plus the source's last step: /s/a moved into /t/ goes
    // to /t/a.
    std::string to = std::string(folder->GetAsFilename(1)) + from.substr(from.rfind('/') + 1);
    // The guard is made before the move and destroyed after it, also when MovePath throws.
    TFolderGuard guard(url, folder);
    MovePath(from, to);
}

void RenameOnDisk(TURL* url, TURL* newURL) {
    std::string from = WithoutTrailingSlash(url->GetAsFilename(1));
    std::string to = WithoutTrailingSlash(newURL->GetAsFilename(1));
    TFolderGuard guard(url, newURL);
    MovePath(from, to);
}

int ExistsWithExactCase(const char* path) {
    // Answers 1 only when the path exists and its full path matches the true-case path letter for
    // letter; GetTrueCasePath's array is freed here.
    if (!path || access(path, F_OK) != 0)
        return 0;
    TPathName name(path);
    std::string full = name.GetFullPath();
    char* trueCase = GetTrueCasePath(path);
    bool same = trueCase && full == trueCase;
    delete[] trueCase;
    return same;
}

int ConfirmLinkChange(unsigned long count, const char* firstName, const char* secondName, int pages) {
    // The string id is chosen by whether there are pages, whether there is a second name, and
    // whether that name ends in a slash.
    unsigned id = !pages                                                            ? 562
                  : !secondName                                                     ? 444
                  : secondName[0] && secondName[std::strlen(secondName) - 1] == '/' ? 442
                                                                                    : 443;
    CString none;
    none.LoadString(447);
    // Names are quoted; a null first name takes the text of string 447, and the second loses its
    // trailing slash.
    std::string first = "\"" + std::string(firstName ? firstName : none.GetString()) + "\"";
    std::string second = secondName ? "\"" + WithoutTrailingSlash(secondName) + "\"" : "";
    // The middle string is chosen by whether count is 1.
    std::string text = FormatString(id, count, first.c_str(), second.c_str()) +
                       FormatString(count == 1 ? 448 : 449, count, nullptr, nullptr) + "\n\n" +
                       FormatString(452, 0, nullptr, nullptr);
    return TAlert(text.c_str(), 1, TAlert::kOKCancelAlert, 1).GetAnswer() == TAlert::kOK;
}

int CheckSourceExists(TSiteURL* url) {
    // The modification date is refreshed first, so the status reflects the disk now. A missing
    // source is reported to the user, the Vandrel component gets its text, and the answer is 0.
    url->UpdateModDate();
    if (url->IsStatusOK(1))
        return 1;
    std::string text = FormatString(475, 0, url->GetSiteString(0), nullptr);
    TAlert(text.c_str(), 1, TAlert::kOKAlert, 1);
    CString urlText(url->GetAsString(1));
    CallComponent("Vandrel", 6, 'fpRF', reinterpret_cast<intptr_t>(&urlText));
    return 0;
}

// The operations.

void TSiteURL::ChangeURLinFile(const TSiteURL* oldURL, const TSiteURL* newURL) {
    TURLCollector* collector = FindURLCollector(this);
    // A file of a kind with no collector is left unwritten and its date is not refreshed.
    if (!collector)
        return;
    collector->Reset(1);
    collector->SetFile(this);
    collector->SetReplacement(const_cast<TSiteURL*>(oldURL), const_cast<TSiteURL*>(newURL));
    collector->FixupURLs(0);
    UpdateModDate();
}

void TSiteURL::DeleteURLinFile(const TSiteURL* url) {
    TURLCollector* collector = FindURLCollector(this);
    if (!collector)
        return;
    collector->Reset(1);
    collector->SetFile(this);
    collector->SetTarget(const_cast<TSiteURL*>(url));
    collector->DeleteURLs(0);
    UpdateModDate();
}

void TSiteURL::DuplicateTree(TSiteURL* target, TSiteURL* stop) {
    // Loaded state is shared: if either URL is loaded, both become loaded. Counterparts are made
    // only while the types match, so a page never gets kids under a folder or the reverse.
    if (fLoaded || target->fLoaded)
        fLoaded = target->fLoaded = 1;
    if (GetType() != target->GetType())
        return;
    // The kids are listed before the walk, so the walk does not depend on URLs made while it runs.
    std::vector<TSiteURL*> kids;
    for (unsigned long i = 0; i < GetNumberOfKids(); ++i)
        kids.push_back(GetSiteKid(i));
    for (TSiteURL* kid : kids) {
        // The stop is the target itself, skipped so a target below the source is not copied into
        // itself.
        if (kid == stop)
            continue;
        TSiteURL* counterpart = CounterpartOf(kid, this, target);
        TakeKind(counterpart, kid);
        kid->DuplicateTree(counterpart, stop);
    }
}

// Hands each page's outgoing links to its counterpart. A link below root goes to the link's own
// counterpart, while one outside stays as it is. The page's entry leaves each link's referrers,
// and the target's entry is added once per distinct link.
void TSiteURL::FixLinks(TSiteURL* root, TSiteURL* target, TSiteURL* stop) {
    if (GetType() != target->GetType())
        return;
    // A set of the target's links keeps the carrying linear in the links of a page.
    std::unordered_set<TSiteURL*> has;
    for (unsigned long i = 0; i < target->fLinks.GetNumberOfValues(); ++i)
        has.insert(target->fLinks[i]);
    for (unsigned long i = 0; i < fLinks.GetNumberOfValues(); ++i) {
        TSiteURL* link = fLinks[i];
        TSiteURL* carried = link->IsWithin(root) ? CounterpartOf(link, this, target) : link;
        if (has.insert(carried).second) {
            target->fLinks.Append(carried);
            carried->fRefs.Append(target);
        }
        link->fRefs.Remove(this);
    }
    // This page holds no links afterwards; its counterpart holds them.
    fLinks.Resize(0);
    std::vector<TSiteURL*> kids;
    for (unsigned long i = 0; i < GetNumberOfKids(); ++i)
        kids.push_back(GetSiteKid(i));
    for (TSiteURL* kid : kids)
        if (kid != stop)
            kid->FixLinks(root, CounterpartOf(kid, this, target), stop);
}

void TSiteURL::CollectPages(TSiteURL* node, TSiteURL* stop, std::vector<TSiteURL*>& files) {
    // A page is any URL with links that is not an anchor; the walk does not enter anchors or the
    // stop.
    if (node->fLinks.GetNumberOfValues() && node->GetType() != 'anch')
        files.push_back(node);
    for (unsigned long i = 0; i < node->GetNumberOfKids(); ++i)
        if (node->GetSiteKid(i) != stop && node->GetSiteKid(i)->GetType() != 'anch')
            CollectPages(node->GetSiteKid(i), stop, files);
}

// Lists each file that links into the subtree from outside it, or from inside stop, once each.
// These are the files a change must rewrite besides the moved pages.
void TSiteURL::CollectOutsideRefs(TZQArray<TSiteURL*>& list, TSiteURL* node, TSiteURL* stop) {
    for (unsigned long i = 0; i < node->fRefs.GetNumberOfValues(); ++i) {
        TSiteURL* ref = node->fRefs[i];
        if (!ref->IsWithin(this) || (stop && ref->IsWithin(stop)))
            list.AppendIfUnique(ref);
    }
    for (unsigned long i = 0; i < node->GetNumberOfKids(); ++i)
        if (node->GetSiteKid(i) != stop)
            CollectOutsideRefs(list, node->GetSiteKid(i), stop);
}

void TSiteURL::CollectRefsToOutside(TZQArray<TSiteURL*>& list, TSiteURL* node) {
    for (unsigned long i = 0; i < node->fLinks.GetNumberOfValues(); ++i) {
        TSiteURL* link = node->fLinks[i];
        // A node is listed once, as soon as one of its links is a file: URL outside this URL; the
        // walk goes through every kid.
        if (link->GetService(1) == 'file' && !link->IsWithin(this)) {
            list.AppendIfUnique(node);
            break;
        }
    }
    for (unsigned long i = 0; i < node->GetNumberOfKids(); ++i)
        CollectRefsToOutside(list, node->GetSiteKid(i));
}

namespace {

// Handles held on source, when its count is above zero, are moved to target in the handle table.
// The walk follows kids only while types match, and only to counterparts that already exist, since
// GetURL makes nothing.
void ReplaceHandles(TSiteURL* source, TSiteURL* target, TSiteURL* stop) {
    if (source->GetRefCount() > 0)
        TURLHandle::ReplaceTableEntry(source, target);
    if (source->GetType() != target->GetType())
        return;
    for (unsigned long i = 0; i < source->GetNumberOfKids(); ++i) {
        TSiteURL* kid = source->GetSiteKid(i);
        if (kid != stop)
            if (TSiteURL* counterpart =
                    TSiteURL::GetURL(std::string(kid->GetRelativeTo(source)).c_str(), target))
                ReplaceHandles(kid, counterpart, stop);
    }
}

}  // namespace

int TSiteURL::RemoveUnused(TSiteURL* stop) {
    if (this == stop)
        return 0;
    // The last kid first: each leaves the end of the kids' list, where its removal looks first.
    std::vector<TSiteURL*> kids;
    for (unsigned long i = 0; i < GetNumberOfKids(); ++i)
        kids.push_back(GetSiteKid(i));
    for (auto kid = kids.rbegin(); kid != kids.rend(); ++kid)
        (*kid)->RemoveUnused(stop);
    // A URL is discarded only with no kids, no handles, no referrers and no links; the answer says
    // whether it was. The stop and all below it are kept.
    if (GetNumberOfKids() || GetRefCount() > 0 || fRefs.GetNumberOfValues() || fLinks.GetNumberOfValues())
        return 0;
    Discard();
    return 1;
}

// Brings the model in line after the disk has changed: the tree is copied to the target, links are
// carried over, the moved pages' dates are refreshed, and each outside file's links are pointed at
// counterparts.
TURL::EStatus TSiteURL::CarryModel(TSiteURL* target, const TZQArray<TSiteURL*>& outside, int replaceHandles) {
    std::vector<TSiteURL*> moved;
    // The pages are listed before FixLinks, which empties their links. An anchor lists none, as
    // only its page is rewritten.
    if (GetType() != 'anch')
        CollectPages(this, target, moved);
    DuplicateTree(target, target);
    if (DirectGetService() == 'file')
        UpdateModDate();
    if (target->DirectGetService() == 'file')
        target->UpdateModDate();
    FixLinks(this, target, target);
    for (TSiteURL* page : moved)
        CounterpartOf(page, this, target)->UpdateModDate();

    // Each referring file's links in one pass; the references they leave are taken out of each
    // link's list once, whatever the number of files that leave it.
    std::unordered_map<TSiteURL*, std::unordered_set<TSiteURL*>> leaving;
    for (unsigned long f = 0; f < outside.GetNumberOfValues(); ++f) {
        TSiteURL* file = outside[f];
        std::unordered_set<TSiteURL*> before, kept;
        for (unsigned long i = 0; i < file->fLinks.GetNumberOfValues(); ++i)
            before.insert(file->fLinks[i]);
        TZQArray<TSiteURL*> links;
        for (unsigned long i = 0; i < file->fLinks.GetNumberOfValues(); ++i) {
            TSiteURL* link = file->fLinks[i];
            TSiteURL* now = link;
            // A link into the moved subtree now names its counterpart, which takes the old link's
            // loaded state; the old link notes this file as leaving it.
            if (link->IsWithin(this)) {
                now = CounterpartOf(link, this, target);
                now->fLoaded = link->fLoaded;
                leaving[link].insert(file);
            }
            // Two links that name one URL after the mapping are kept once, the first in order.
            if (!kept.insert(now).second)
                continue;
            links.Append(now);
            // A file that already linked to the counterpart is already among its referrers, so it
            // is not added twice.
            if (now != link && !before.count(now))
                now->fRefs.Append(file);
        }
        file->fLinks.Swap(links);
        file->UpdateModDate();
    }
    // Each left link's referrer list is rebuilt once without the files that left it, rather than
    // one removal per file.
    for (auto& [link, files] : leaving) {
        TZQArray<TSiteURL*> refs;
        for (unsigned long i = 0; i < link->fRefs.GetNumberOfValues(); ++i)
            if (!files.count(link->fRefs[i]))
                refs.Append(link->fRefs[i]);
        link->fRefs.Swap(refs);
    }
    if (replaceHandles)
        ReplaceHandles(this, target, target);
    // Whatever under the source is no longer used is discarded; the target and all below it stay.
    RemoveUnused(target);
    return kOK;
}

// The all-or-nothing course of a move, rename, merge or anchor rename. It lists the files to
// rewrite, stages each rewrite, runs the change on disk, commits the staged files and only then
// carries the model. A failure before the commit leaves the disk as it was and removes what the
// operation made in the model.
TURL::EStatus TSiteURL::Relocate(TSiteURL* target, TProgressIndicator* progress, int replaceHandles,
                                 const std::function<void()>& change, const std::function<void()>& undo,
                                 const std::string& fromPath, const std::string& toPath) {
    gUnchanged.clear();
    gMessage.clear();
    // Only a change on disk is refused this way; a merge, which has no change, may target a URL
    // below itself.
    if (target != this && target->IsWithin(this) && change) {
        Record("A folder cannot go into itself; nothing was changed:", {{GetSiteString(0), EINVAL}});
        throw static_cast<long>(EINVAL);
    }
    // For an anchor, the page holding it is rewritten first, with the anchor's definition renamed.
    TSiteURL* document = GetType() == 'anch' ? GetSiteParent() : nullptr;
    TZQArray<TSiteURL*> outside;
    CollectOutsideRefs(outside, this, target);
    std::vector<TSiteURL*> files;
    std::unordered_set<TSiteURL*> listed;
    // listed keeps each file once: the anchor's page first, then outside referrers, then moved
    // pages.
    if (document && listed.insert(document).second)
        files.push_back(document);
    for (unsigned long i = 0; i < outside.GetNumberOfValues(); ++i)
        if (listed.insert(outside[i]).second)
            files.push_back(outside[i]);
    std::vector<TSiteURL*> moved;
    if (!document)
        CollectPages(this, target, moved);
    for (TSiteURL* page : moved)
        if (listed.insert(page).second)
            files.push_back(page);

    // Nothing the operation made stays in the model when it changes nothing.
    auto forget = [&] {
        if (target != this)
            target->RemoveUnused(nullptr);
    };
    std::vector<std::pair<std::string, long>> failures;
    TStagedReplacements staged;
    TRealFolders realFolders;
    for (TSiteURL* file : files) {
        // A stop here answers kCancelled before the change on disk or any commit.
        if (Stopped(progress, file)) {
            forget();
            return kCancelled;
        }
        std::string path = file->GetAsFilename(1);
        // A page reached by two names is one file, written once, under its real name and for
        // its real place, which a symbolic link that moves does not move; nothing outside the
        // site is written. What is not a link is staged under its own name.
        struct stat info;
        const bool found = lstat(path.c_str(), &info) == 0;
        if ((found && S_ISLNK(info.st_mode)) || staged.HasFile(path))
            continue;
        // An existing path must lie in the loaded site by its real folders; a missing one is
        // judged by its text. Either failure is EPERM, and any failure cancels the whole change.
        if (!(found ? realFolders.LiesInLoadedSite(path) : IsInsideLoadedSite(path))) {
            failures.push_back({file->GetSiteString(0), EPERM});
            continue;
        }
        TURLCollector* collector = FindURLCollector(file);
        // A file with no collector is left as it is and counts as no failure.
        if (!collector)
            continue;
        try {
            collector->Reset(1);
            collector->SetFile(file);
            // Only the anchor's page gets SetRenameAnchors and the replacement; every file gets
            // the merge of source onto target.
            if (file == document) {
                collector->SetRenameAnchors(1);
                collector->SetReplacement(this, target);
            }
            collector->SetMerge(this, target);
            collector->FixupURLs(0);
            // The check follows the rewrite, so only a file the rewrite staged must be writable.
            if (staged.HasFile(path) && !file->CanBeModified(1))
                throw static_cast<long>(EACCES);
        } catch (long code) {
            failures.push_back({file->GetSiteString(0), code});
        }
    }
    // Symbolic links of the site that the change would leave leading elsewhere get a new text
    // for the same file, put in place with the pages.
    if (change && failures.empty())
        for (const TLinkRepair& repair : LinksToRepair(fromPath, toPath)) {
            // The new link is made beside the old one, under a name carrying the process id, and
            // staged with the pages; failing to make it fails the change.
            std::string temp = repair.link + ".vql" + std::to_string(getpid());
            if (symlink(repair.text.c_str(), temp.c_str()) != 0)
                failures.push_back({repair.link, errno});
            else
                staged.Add(repair.link, temp);
        }
    // Nothing on disk has changed yet, so kMissing is answered with the list of failed files.
    if (!failures.empty()) {
        forget();
        Record("Nothing was changed, as these files could not be changed:", failures);
        return kMissing;
    }
    if (change) {
        try {
            // The change on disk runs only after every rewrite is staged; if it throws, the code
            // goes on to the caller after the message.
            change();
        } catch (long code) {
            forget();
            Record("Nothing was changed, as the move on disk failed:", {{GetSiteString(0), code}});
            throw;
        }
    }
    // The staging is told of the move from fromPath to toPath before it commits.
    staged.Moved(fromPath, toPath);
    std::string failed;
    try {
        staged.Commit(&failed);
    } catch (long code) {
        // A failed commit takes the move on disk back and tells the staging of the return. If that
        // undo throws, the disk stays moved and kSomeReferrersUnchanged is answered.
        try {
            if (undo) {
                undo();
                staged.Moved(toPath, fromPath);
            }
        } catch (long) {
            forget();
            Record("The move on disk could not be taken back after a file could not be changed:",
                   {{failed, code}});
            return kSomeReferrersUnchanged;
        }
        forget();
        Record("Nothing was changed, as these files could not be changed:", {{failed, code}});
        return kMissing;
    }
    // The model changes only once the disk has.
    return CarryModel(target, outside, replaceHandles);
}

TURL::EStatus TSiteURL::MergeURLs(TSiteURL* target, TProgressIndicator* progress, int replaceHandles) {
    // The target was there before: a merge that changes nothing leaves it in the model.
    TURLHandle keep(target);
    // A merge has no change on disk and no undo, so only link rewrites happen.
    return Relocate(target, progress, replaceHandles, nullptr, nullptr, "", "");
}

TURL::EStatus TSiteURL::MoveFileA(TURL* folder, TProgressIndicator* progress) {
    return MoveDirectory(folder, progress);
}

TURL::EStatus TSiteURL::MoveDirectory(TURL* folder, TProgressIndicator* progress) {
    TSiteURL* oldParent = GetSiteParent();
    // The name is this URL's text relative to its parent, such as "x.html" or "dir/", made again
    // under the folder.
    std::string name = GetRelativeTo(oldParent);
    TSiteURL* moved = CreateURL(name.c_str(), folder);
    TakeKind(moved, this);
    std::string from = WithoutTrailingSlash(GetAsFilename(1));
    std::string to = WithoutTrailingSlash(moved->GetAsFilename(1));
    try {
        return Relocate(
            moved, progress, 1, [&] { MoveOnDisk(this, folder); }, [&] { RenameOnDisk(moved, this); }, from, to);
    } catch (long) {
        return kMissing;
    }
}

TURL::EStatus TSiteURL::RenameFile(const char* newName, TProgressIndicator* progress) {
    return RenameEntry(newName, false, progress);
}

TURL::EStatus TSiteURL::RenameDirectory(const char* newName, TProgressIndicator* progress) {
    return RenameEntry(newName, true, progress);
}

TURL::EStatus TSiteURL::RenameEntry(const char* newName, bool folder, TProgressIndicator* progress) {
    // A bad name is recorded and its code thrown on to the caller.
    try {
        CheckNewName(newName);
    } catch (long code) {
        Record("Nothing was changed, as the new name is not the name of an entry of a folder:",
               {{newName ? newName : "", code}});
        throw;
    }
    // The new URL is the step text made against the same parent.
    TSiteURL* renamed = CreateURL(StepText(newName, folder).c_str(), GetParent());
    TakeKind(renamed, this);
    std::string from = WithoutTrailingSlash(GetAsFilename(1));
    std::string to = WithoutTrailingSlash(renamed->GetAsFilename(1));
    return Relocate(
        renamed, progress, 1, [&] { RenameOnDisk(this, renamed); }, [&] { RenameOnDisk(renamed, this); }, from, to);
}

TURL::EStatus TSiteURL::RenameAnchor(const char* newName, TProgressIndicator* progress) {
    TSiteURL* document = GetSiteParent();
    // Only an anchor the page defines (a NAME or an ID it holds) can be renamed in it: links to
    // any other would be rewritten to a name that nothing defines either.
    if (!document || !GetLoaded() || !newName || !*newName)
        return kMissing;
    std::string text = std::string("#") + newName;
    TSiteURL* renamed = CreateURL(text.c_str(), document);
    // The same name renames nothing.
    if (renamed == this)
        return kOK;
    renamed->SetTitleByToken(GetTitle());
    EStatus answer = Relocate(renamed, progress, 1, nullptr, nullptr, "", "");
    // After a failed rename the page is marked not loaded.
    if (answer != kOK && document)
        document->fLoaded = 0;
    return answer;
}

TURL::EStatus TSiteURL::ChangeURL(TURL* oldURL, TProgressIndicator* progress) {
    auto* old = static_cast<TSiteURL*>(oldURL);
    // With no referrers there is nothing to rewrite.
    if (!old->fRefs.GetNumberOfValues())
        return kOK;
    return ForEachReferrer(
        old->fRefs, progress, [&](TSiteURL* file) { file->ChangeURLinFile(old, this); },
        [&](TSiteURL* file) {
            // Only the first link to old in each file is switched to this URL, and the file moves
            // from old's referrers to this one's.
            for (unsigned long i = 0; i < file->fLinks.GetNumberOfValues(); ++i)
                if (file->fLinks[i] == old) {
                    file->fLinks[i] = this;
                    break;
                }
            fRefs.AppendIfUnique(file);
            old->fRefs.Remove(file);
        });
}

// Deletes the links to this URL from each referring file, all or nothing, then drops them from the
// model with UnlinkFrom.
TURL::EStatus TSiteURL::UnlinkURL(TProgressIndicator* progress) {
    return ForEachReferrer(
        fRefs, progress, [&](TSiteURL* file) { file->DeleteURLinFile(this); },
        [&](TSiteURL* file) { file->UnlinkFrom(this); });
}

void TSiteURL::UnloadURL() {
    // Forgets this page's links in both directions and marks it and its kids unloaded; no file is
    // touched.
    for (unsigned long i = 0; i < fLinks.GetNumberOfValues(); ++i)
        fLinks[i]->fRefs.Remove(this);
    fLinks.Resize(0);
    fLoaded = 0;
    for (unsigned long i = 0; i < GetNumberOfKids(); ++i)
        GetSiteKid(i)->fLoaded = 0;
}

// Strips the leading ".." steps of a file: link that climb from this URL to stop's level, resolves
// the rest against base and answers it relative to this URL. A link that climbs to some other
// level, or leads to no known URL, comes back unchanged.
const char* TSiteURL::TranslateMovingURL(const char* text, TURL* base, TURL* stop) {
    // The answer lives in a static string, so the next call overwrites it.
    static std::string answer;
    TSiteURL link(text, nullptr);
    if (link.GetService(1) != 'file')
        return text;
    const TToken& up = GetParentToken();
    TURL* current = this;
    unsigned long count = 0, components = link.GetNumberOfPathComponents();
    while (count < components && link.GetPathComponent(count) == up && current->GetParent() &&
           current->GetParent() != stop) {
        current = current->GetParent();
        ++count;
    }
    // The ".." steps must stop exactly where the parent reached is stop; otherwise the link does
    // not leave the moving part.
    if (current->GetParent() != stop)
        return text;
    for (unsigned long i = count; i < components; ++i)
        link.SetPathComponent(i - count, link.GetPathComponent(i));
    link.ResizePath(components - count);
    std::string remaining = link.GetAsString(1);
    TSiteURL* found = GetURL(remaining.c_str(), base);
    if (!found)
        return text;
    return (answer = found->GetRelativeTo(this)).c_str();
}

TURL::EStatus TSiteURL::MinimizeLinks(TSiteURL* site, TProgressIndicator* progress) {
    // Rewrites each page linked from site with minimal links against itself, all or nothing. A
    // page with no collector fails with ENOTSUP, and each rewritten page's fNonMinimal is cleared
    // afterwards.
    return ForEachReferrer(
        site->fLinks, progress,
        [](TSiteURL* file) {
            TURLCollector* collector = FindURLCollector(file);
            if (!collector)
                throw static_cast<long>(ENOTSUP);
            collector->Reset(1);
            collector->SetFile(file);
            collector->SetMinimalBase(file);
            collector->FixupURLs(0);
        },
        [](TSiteURL* file) { file->fNonMinimal = 0; });
}

// The list is taken by value, so follow can change the list it came from, as ChangeURL does with
// old's referrers, without upsetting the walk.
TURL::EStatus TSiteURL::ForEachReferrer(TZQArray<TSiteURL*> files, TProgressIndicator* progress,
                                        const std::function<void(TSiteURL*)>& rewrite,
                                        const std::function<void(TSiteURL*)>& follow) {
    // All or nothing, as a move: every file is written beside itself, then all go in place.
    gUnchanged.clear();
    gMessage.clear();
    std::vector<std::pair<std::string, long>> failures;
    TStagedReplacements staged;
    for (unsigned long f = 0; f < files.GetNumberOfValues(); ++f) {
        TSiteURL* file = files[f];
        // A stop answers kCancelled before the commit.
        if (Stopped(progress, file))
            return kCancelled;
        try {
            // Each file must be writable and inside the loaded site. A failing file is recorded
            // and the rest still go on, so every failure is listed together.
            if (!file->CanBeModified(1))
                throw static_cast<long>(EACCES);
            if (!IsInsideLoadedSite(file->GetAsFilename(1)))
                throw static_cast<long>(EPERM);
            rewrite(file);
        } catch (long code) {
            failures.push_back({file->GetSiteString(0), code});
        }
    }
    std::string failed;
    if (failures.empty()) {
        try {
            staged.Commit(&failed);
        } catch (long code) {
            failures.push_back({failed, code});
        }
    }
    if (!failures.empty()) {
        Record("Nothing was changed, as these files could not be changed:", failures);
        return kSomeReferrersUnchanged;
    }
    // The model follows only after every file is in place, and each file's date is refreshed.
    for (unsigned long f = 0; f < files.GetNumberOfValues(); ++f) {
        follow(files[f]);
        files[f]->UpdateModDate();
    }
    return kOK;
}

}  // namespace brevane
