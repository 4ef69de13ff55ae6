// The site tree: links and references of site URLs, loading a site folder, the pseudo-folders
// and the editor's local aliases.
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/embedding/components/component.h"
#include "platform/win32/cstring.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/site_iterators.h"
#include "site/Kernel/site_settings.h"
#include "site/Kernel/tree/load_warnings.h"
#include "site/Kernel/tree/symbolic_links.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url_table.h"

inline namespace brevane {

TSiteURL::TSiteURL(const TSiteURL& source, TURL* parent)
    : TURL(source, parent), fLinks(source.fLinks), fRefs(source.fRefs), fLoaded(source.fLoaded),
      fNonMinimal(source.fNonMinimal) {}

TSiteURL::~TSiteURL() = default;

TSiteURL& TSiteURL::operator=(const TSiteURL& source) {
    TURL::operator=(source);
    fLinks = source.fLinks;
    fRefs = source.fRefs;
    fLoaded = source.fLoaded;
    return *this;
}

// Equality takes in the base URL and both link arrays, compared in order; fLoaded and fNonMinimal
// play no part.
int TSiteURL::operator==(const TSiteURL& other) const {
    return TURL::operator==(other) && fLinks == other.fLinks && fRefs == other.fRefs;
}

// Setting the flag only marks the URL; clearing it also drops every link and reference this URL
// holds.
void TSiteURL::SetLoaded(int loaded) {
    fLoaded = loaded;
    if (!loaded) {
        // The links' references go with the links, so that reading the file again makes
        // each of them once.
        for (unsigned long i = 0; i < fLinks.GetNumberOfValues(); ++i)
            fLinks[i]->fRefs.Remove(this);
        fLinks.Resize(0);
        fRefs.Resize(0);
    }
}

// The old alias is deleted before the new one is installed, so a null text leaves the URL with no
// alias. The new alias is a parentless TSiteURL built from the text.
void TSiteURL::SetLocalAlias(const char* text) {
    delete GetThisLocalAlias();
    DirectSetLocalAlias(text ? new TSiteURL(text, nullptr) : nullptr);
}

// Empties both arrays of this URL only, then lets the base class prepare its reset.
void TSiteURL::URLResetPrep() {
    fRefs.Resize(0);
    fLinks.Resize(0);
    TURL::URLResetPrep();
}

void TSiteURL::LinkTo(TSiteURL* target) {
    // A file is among a target's references exactly when the target is among its links, so
    // only the file's own few links are searched, never a much-linked page's references.
    for (unsigned long i = 0; i < fLinks.GetNumberOfValues(); ++i)
        if (fLinks[i] == target)
            return;
    // Both sides are added together, which keeps the pairing that the early return above relies
    // on.
    fLinks.Append(target);
    target->fRefs.Append(this);
}

// Removes the pair from both sides, the inverse of LinkTo.
void TSiteURL::UnlinkFrom(TSiteURL* target) {
    fLinks.Remove(target);
    target->fRefs.Remove(this);
}

// Unlike LinkTo, this touches only this URL's links: there is no duplicate check and no reference
// is added to the target.
void TSiteURL::AddLink(TSiteURL* target) { fLinks.Append(target); }

// Every occurrence of oldURL is replaced, and newURL is appended when there was none. For example,
// links [A,B,A] with A replaced by C become [C,B,C], while links [B] become [B,C].
void TSiteURL::ReplaceLink(TSiteURL* oldURL, TSiteURL* newURL) {
    bool found = false;
    for (unsigned long i = 0; i < fLinks.GetNumberOfValues(); ++i)
        if (fLinks[i] == oldURL) {
            fLinks[i] = newURL;
            found = true;
        }
    if (!found)
        fLinks.Append(newURL);
}

// The file on disk is rewritten first, then the in-memory link, and finally the reference moves
// from the old target to the new one.
void TSiteURL::ChangeLink(TSiteURL* oldURL, TSiteURL* newURL) {
    ChangeURLinFile(oldURL, newURL);
    ReplaceLink(oldURL, newURL);
    oldURL->fRefs.Remove(this);
    newURL->fRefs.Append(this);
}

// The count is this URL's references plus, when recursive, each kid's count. Without countSelf,
// references that come from the URL itself are left out at each level. For example, folder F has
// refs [X] and kid K has refs [F,Y]. With countSelf the result is 2+1=3. Without it, K counts 2, F
// subtracts the one F in K's refs to get 1, and adds its own 1, giving 2.
unsigned long TSiteURL::GetNumberOfRefs(int recursive, int countSelf) const {
    unsigned long own = fRefs.GetNumberOfValues(), sum = 0;
    if (recursive)
        for (unsigned long i = 0; i < GetNumberOfKids(); ++i) {
            const TSiteURL* kid = GetSiteKid(i);
            unsigned long count = kid->GetNumberOfRefs(recursive, countSelf);
            if (!countSelf)
                for (unsigned long r = 0; r < kid->fRefs.GetNumberOfValues(); ++r)
                    if (kid->fRefs[r] == this && count)
                        --count;
            sum += count;
        }
    if (countSelf)
        return sum + own;
    for (unsigned long r = 0; r < own; ++r)
        if (fRefs[r] == this)
            --own;
    return sum + own;
}

// A missing URL passes missing to all its kids; otherwise the kids get this URL's own status. A
// missing folder therefore marks everything beneath it as missing and invalidates each mod date.
void TSiteURL::PropagateErrorStatus(int missing) {
    if (missing)
        InvalidateModDate();
    int passOn = missing ? 1 : !IsStatusOK(1);
    if (GetType() == 'dir ')
        for (unsigned long i = 0; i < GetNumberOfKids(); ++i)
            GetSiteKid(i)->PropagateErrorStatus(passOn);
}

// A URL whose status is not OK is skipped together with its whole subtree. A since of 0 collects
// every OK URL; otherwise only those modified after since are collected.
void TSiteURL::RecursiveCollectKids(TZQArray<TSiteURL*>& list, unsigned long since) {
    if (!IsStatusOK(1))
        return;
    if (since == 0 || static_cast<unsigned long>(GetModDate()) > since)
        list.Append(this);
    if (GetType() == 'dir ')
        for (unsigned long i = 0; i < GetNumberOfKids(); ++i)
            GetSiteKid(i)->RecursiveCollectKids(list, since);
}

// The answer points into one static string, so it stays valid only until the next call. A file
// anchor becomes "file#anchor", where the file falls back to the parent's file and then to the
// default page name. A folder gives its last path component, other file URLs their file name, and
// everything else the full string.
const char* TSiteURL::GetSiteString(int anchorOnly) const {
    static std::string area;
    if (DirectGetService() == 'file') {
        if (GetType() == 'anch') {
            std::string anchor = GetAnchor().IsEmpty() ? "" : GetAnchor().GetString();
            if (anchorOnly)
                return (area = anchor).c_str();
            std::string file = !GetFile().IsEmpty() ? GetFile().GetString()
                               : GetParent() && !GetParent()->GetFile().IsEmpty()
                                   ? GetParent()->GetFile().GetString()
                                   : SSiteSettings::GetStringSetting(SSiteSettings::kDefaultPageName);
            return (area = std::string(UnEscape(file.c_str())) + "#" + anchor).c_str();
        }
        if (GetType() == 'dir ' && GetNumberOfPathComponents() > 0) {
            TToken last = GetPathComponent(GetNumberOfPathComponents() - 1);
            if (!last.IsEmpty())
                return (area = UnEscape(last.GetString())).c_str();
        } else if (GetType() != 'dir ' && !GetFile().IsEmpty()) {
            return (area = UnEscape(GetFile().GetString())).c_str();
        }
    }
    return (area = GetAsString(0)).c_str();
}

namespace {

// Folders count as entries too, and a folder is descended into only while depth is below
// kMaxLoadDepth.
unsigned long CountEntries(const std::string& folder, unsigned long depth) {
    unsigned long count = 0;
    TDirectoryIterator entries(folder.c_str());
    int isFolder = 0;
    while (const char* name = entries.Next(isFolder)) {
        ++count;
        if (isFolder && depth < TSiteURL::kMaxLoadDepth)
            count += CountEntries(folder + "/" + name, depth + 1);
    }
    return count;
}

}  // namespace

// A path without a trailing "/" is counted as a single entry. A folder counts itself plus every
// entry beneath it, so a folder holding two files and a subfolder with one file gives 1+3+1=5.
unsigned long TSiteURL::CountHTMLFiles() const {
    std::string path = GetAsFilename(1);
    if (path.empty() || path.back() != '/')
        return 1;
    return 1 + CountEntries(path, 0);
}

// Loading.

namespace {

// Device and inode identify a folder however it was reached, including through a symbolic link.
struct TFolderIdentity {
    dev_t device;
    ino_t inode;
};

// The folders being walked, from the top of the load down: a folder met again below itself
// (through a symbolic link) is not walked a second time.
std::vector<TFolderIdentity> gWalking;
// The real folder of the site being loaded: symbolic links that lead out of it are not followed.
std::string gLoadRoot;

}  // namespace

// The outer walk stack and load root are set aside, so a nested load starts with an empty stack.
// Both are restored on a normal return and on an exception; the exception path also covers pushes
// that LoadFolder never popped.
void TSiteURL::LoadLinksByDirectory(long& count, int& foundLocked, TCompoundProgressIndicator* progress,
                                    int force) {
    if (fLoaded && !force)
        return;
    std::vector<TFolderIdentity> outer;
    outer.swap(gWalking);
    std::string outerRoot = gLoadRoot;
    // The root is recomputed only for a folder that lies outside the current root, so a subfolder
    // load keeps the enclosing site's root.
    if (GetType() == 'dir ' && (gLoadRoot.empty() || !LiesIn(RealPath(GetAsFilename(1)), gLoadRoot)))
        gLoadRoot = SiteRootFor(GetAsFilename(1));
    try {
        if (GetType() == 'dir ')
            LoadFolder(count, foundLocked, progress, 0);
        else
            LoadFile(count, foundLocked, progress);
    } catch (...) {
        gWalking.swap(outer);
        gLoadRoot = outerRoot;
        throw;
    }
    gWalking.swap(outer);
    gLoadRoot = outerRoot;
}

// foundLocked is only ever set, never cleared, so the first locked item decides it for the whole
// load.
void TSiteURL::Count(long& count, int& foundLocked, TCompoundProgressIndicator* progress) {
    ++count;
    if (progress)
        progress->SetProgress(count, GetAsFilename(0));
    if (!foundLocked && !CanBeModified(0))
        foundLocked = 1;
}

void TSiteURL::LoadFolder(long& count, int& foundLocked, TCompoundProgressIndicator* progress,
                          unsigned long depth) {
    // Counting comes before the depth check, so a folder that is too deep is still counted before
    // kTooDeep is thrown.
    Count(count, foundLocked, progress);
    if (depth > kMaxLoadDepth)
        throw kTooDeep;
    std::string path = GetAsFilename(1);
    struct stat info;
    bool known = stat(path.c_str(), &info) == 0;
    // When stat fails, nothing is pushed, so there is no loop check for this folder and nothing is
    // popped at the end.
    if (known) {
        for (const TFolderIdentity& walking : gWalking)
            if (walking.device == info.st_dev && walking.inode == info.st_ino) {
                AddLoadWarning(path.c_str(), kLoadWarningFolderLoop);
                // The folder is marked loaded so that later walks skip it as well.
                fLoaded = 1;
                return;
            }
        gWalking.push_back({info.st_dev, info.st_ino});
    }
    TDirectoryIterator entries(path.c_str());
    int isFolder = 0;
    while (const char* name = entries.Next(isFolder)) {
        std::string text = EscapeFilename(name);
        if (isFolder)
            text += '/';
        TSiteURL* entry = CreateURL(text.c_str(), this);
        entry->UpdateModDate();
        if (!isFolder)
            entry->SetTypeFromFile(0);
        // Entries that are already loaded are neither read again nor walked again.
        if (entry->fLoaded)
            continue;
        if (entries.IsLink()) {
            // This avoids a doubled slash when the folder path already ends in "/".
            std::string linkPath = path + (path.back() == '/' ? "" : "/") + name;
            std::string real = RealPath(linkPath);
            // An out-of-site link is only rejected when its real path resolved and a load root is
            // known.
            if (!real.empty() && !gLoadRoot.empty() && !LiesIn(real, gLoadRoot)) {
                // What lies behind belongs to no site here: it is neither read nor written.
                AddLoadWarning(linkPath.c_str(), kLoadWarningOutsideSite);
                // Such entries are listed once each under the local pseudo-folder and marked
                // loaded, so no walk enters them.
                CreateURL(kLocalFolder, nullptr)->fLinks.AppendIfUnique(entry);
                entry->fLoaded = 1;
                continue;
            }
            // A link that stays inside the site is noted and then walked like any other entry.
            NoteSymbolicLink(linkPath);
        }
        if (isFolder)
            entry->LoadFolder(count, foundLocked, progress, depth + 1);
        else
            entry->LoadFile(count, foundLocked, progress);
    }
    if (known)
        gWalking.pop_back();
    fLoaded = 1;
}

void TSiteURL::LoadFile(long& count, int& foundLocked, TCompoundProgressIndicator* progress) {
    Count(count, foundLocked, progress);
    ReadLinks(progress);
    // The file is marked loaded even when ReadLinks read nothing or failed, so it is not retried
    // until SetLoaded(0).
    fLoaded = 1;
}

void TSiteURL::ReadLinks(TCompoundProgressIndicator* progress) {
    TURLCollector* collector = FindURLCollector(this);
    // A file type that has no collector yields no links and no warning.
    if (!collector)
        return;
    // A pipe or a device would never end (or never begin) a read.
    struct stat info;
    // When stat itself fails, the read is still attempted, and any error is left to the collector.
    if (stat(GetAsFilename(1), &info) == 0 && !S_ISREG(info.st_mode)) {
        AddLoadWarning(GetAsFilename(1), kLoadWarningNotAFile);
        return;
    }
    // The collector is reset and bound to this file before collecting, since it is looked up by
    // URL and may hold state from a previous file.
    collector->Reset(1);
    collector->SetFile(this);
    try {
        collector->CollectURLs(progress);
        fNonMinimal = collector->GetNonMinimal();
    } catch (long) {
        AddLoadWarning(GetAsFilename(1), kLoadWarningUnreadable);
        InvalidateModDate();
    }
}

// Pseudo-folders.

namespace {

// The four pseudo-folders are looked up afresh for each use; a lookup can give null, which Has and
// the callers skip.
struct TPseudoFolders {
    TSiteURL* folders[4];

    TPseudoFolders() {
        const char* names[] = {TSiteURL::kMissingFolder, TSiteURL::kExternalFolder, TSiteURL::kLocalFolder,
                               TSiteURL::kWarningFolder};
        for (int i = 0; i < 4; ++i)
            folders[i] = TSiteURL::GetURL(names[i], nullptr);
    }
    bool Has(const TURL* url) const {
        for (TSiteURL* folder : folders)
            if (folder && folder == url)
                return true;
        return false;
    }
};

// This is a snapshot of the table, so callers can discard URLs while iterating over it.
std::vector<TSiteURL*> TableURLs() {
    std::vector<TSiteURL*> all;
    TURLTable* table = TURL::GetURLTable();
    unsigned long cursor = 0;
    while (auto* url = static_cast<TSiteURL*>(table->GetNextRecord(cursor)))
        all.push_back(url);
    return all;
}

// Counts references to the URL and to everything beneath it, self-references included.
bool HasRefsBelow(const TSiteURL* url) { return url->GetNumberOfRefs(1, 1) > 0; }

// This is true only when neither URL contains the other; a root lying inside url gives false.
bool OutsideWithoutContaining(const TURL* url, const TURL* root) {
    return !url->IsWithin(root) && !root->IsWithin(url);
}

}  // namespace

// The URL is unhooked from its targets and from the pseudo-folders' lists before it is deleted.
// The pointer is invalid afterwards, so callers must not touch it again.
void TSiteURL::Discard() {
    for (unsigned long i = 0; i < fLinks.GetNumberOfValues(); ++i)
        fLinks[i]->fRefs.Remove(this);
    fLinks.Resize(0);
    TPseudoFolders pseudo;
    for (TSiteURL* folder : pseudo.folders)
        if (folder && folder != this)
            folder->fLinks.Remove(this);
    if (GetRefCount() > 0)
        TURLHandle::DeleteTableEntry(this);
    TakeOutOfTable();
    delete this;
}

void TSiteURL::Purge(const std::function<bool(TSiteURL*)>& candidate) {
    // Leaves first: a URL goes only once its kids went, so no URL loses the parent its text
    // depends on.
    for (bool found = true; found;) {
        // Passes repeat until one discards nothing. candidate is only asked about URLs that have
        // no handles, no kids and no references and are not pseudo-folders.
        found = false;
        TPseudoFolders pseudo;
        for (TSiteURL* url : TableURLs())
            if (!pseudo.Has(url) && url->GetRefCount() < 1 && url->GetNumberOfKids() == 0 &&
                url->fRefs.GetNumberOfValues() == 0 && candidate(url)) {
                url->Discard();
                found = true;
            }
    }
}

// The steps are: refresh the status of every considered URL, spread it down from the top-level
// URLs, title the missing ones with their full text, purge the unreferenced missing ones, and
// finally rebuild the missing folder's list.
TSiteURL* TSiteURL::FindMissingFiles() {
    TSiteURL* missing = CreateURL(kMissingFolder, nullptr);
    TPseudoFolders pseudo;
    int outsideCount = SSiteSettings::GetBooleanSetting(SSiteSettings::kMissingLocalExternsAreErrors);
    auto considered = [&](TSiteURL* url) {
        return !pseudo.Has(url) && !pseudo.Has(url->GetParent()) && url->GetService(1) == 'file' &&
               url->GetType() != 'qury';
    };
    // Each status is read once here, before propagation can change it.
    std::vector<TSiteURL*> urls;
    for (TSiteURL* url : TableURLs())
        if (considered(url)) {
            url->GetStatus(1);
            urls.push_back(url);
        }
    for (TSiteURL* url : urls)
        if (!url->GetSiteParent())
            url->PropagateErrorStatus(!url->IsStatusOK(1));
    for (TSiteURL* url : urls)
        if (!url->IsStatusOK(1) ||
            (url->GetType() == 'anch' && url->GetParent() && !url->GetParent()->IsStatusOK(1)))
            url->SetTitle(url->GetAsString(1));
    // Purging before the list is rebuilt keeps discarded URLs out of it.
    Purge([&](TSiteURL* url) { return considered(url) && !url->IsStatusOK(1); });

    missing->fLinks.Resize(0);
    for (TSiteURL* url : TableURLs()) {
        if (!considered(url) || url->IsStatusOK(1) || !HasRefsBelow(url))
            continue;
        bool within = url->IsWithin(this);
        if (!within && !outsideCount)
            continue;
        TURL* parent = url->GetParent();
        bool qualifies = parent && parent->IsStatusOK(1);
        // A missing URL outside this site whose parent is not OK still qualifies when the setting
        // is on, the URL is not "../" itself, and every ancestor reads "../". For example, "x"
        // under "../" under "../" qualifies.
        if (!qualifies && outsideCount && !within && std::strcmp(url->GetAsString(0), "../") != 0) {
            qualifies = true;
            for (TURL* above = parent; above && qualifies; above = above->GetParent())
                qualifies = std::strcmp(above->GetAsString(0), "../") == 0;
        }
        if (qualifies)
            missing->fLinks.Append(url);
    }
    return missing;
}

TSiteURL* TSiteURL::FindExternalURLs() {
    TSiteURL* external = CreateURL(kExternalFolder, nullptr);
    external->fLinks.Resize(0);
    int outsideCount = SSiteSettings::GetBooleanSetting(SSiteSettings::kMissingLocalExternsAreErrors);
    TPseudoFolders pseudo;
    // This purges unreferenced non-file URLs and file URLs lying outside this site (but not a URL
    // inside the pseudo-folders).
    Purge([&](TSiteURL* url) {
        return !pseudo.Has(url->GetParent()) &&
               (url->GetService(1) != 'file' || OutsideWithoutContaining(url, this));
    });
    for (TSiteURL* url : TableURLs()) {
        if (url->GetParent() || pseudo.Has(url) || !HasRefsBelow(url))
            continue;
        // With the setting on, an outside file URL is listed here only while its status is OK; a
        // missing one is left to the missing folder.
        if (url->DirectGetService() != 'file' ||
            (OutsideWithoutContaining(url, this) && (!outsideCount || url->IsStatusOK(1))))
            external->fLinks.Append(url);
    }
    return external;
}

TSiteURL* TSiteURL::FindWarningURLs() {
    TSiteURL* warning = CreateURL(kWarningFolder, nullptr);
    warning->fLinks.Resize(0);
    for (TSiteURL* url : TableURLs())
        if (url->fNonMinimal)
            warning->fLinks.Append(url);
    // Null means there is nothing to show, although the folder's list has still been emptied.
    return warning->fLinks.GetNumberOfValues() ? warning : nullptr;
}

// Local folders and remote URLs.

namespace {

enum { kTessaryAliasCount = 0, kTessaryAlias = 1 };

// The editor's aliases, asked afresh; stops at the first pair for which take answers true.
template <class F>
void ForEachAlias(F take) {
    // The count is asked of the component on every call; no alias list is kept.
    long count = static_cast<long>(CallComponent("Tessary", kTessaryAliasCount));
    for (long i = 0; i < count; ++i) {
        CString local, remote;
        CallComponent("Tessary", kTessaryAlias, i, reinterpret_cast<intptr_t>(&local),
                      reinterpret_cast<intptr_t>(&remote));
        if (take(std::string(local.GetString()), std::string(remote.GetString())))
            return;
    }
}

// An empty start never matches, so an empty alias prefix cannot capture every text.
bool Begins(const std::string& text, const std::string& start) {
    return !start.empty() && text.compare(0, start.size(), start) == 0;
}

}  // namespace

// Answers the remote prefix of the first alias that the text begins with, or null when none
// matches. The prefix lives in a static string until the next call.
const char* TSiteURL::GetRemoteURLString(const char* text) {
    static std::string area;
    const char* answer = nullptr;
    ForEachAlias([&](const std::string&, const std::string& remote) {
        if (!Begins(text, remote))
            return false;
        answer = (area = remote).c_str();
        return true;
    });
    return answer;
}

// Only the first matching alias is applied. With local "L/" and remote "R/", "R/a.html" becomes
// "L/a.html"; text that matches no alias comes back unchanged, in a static string.
const char* TSiteURL::MapRemoteToLocal(const char* text) {
    static std::string area;
    area = text;
    ForEachAlias([&](const std::string& local, const std::string& remote) {
        if (!Begins(area, remote))
            return false;
        area = local + area.substr(remote.size());
        return true;
    });
    return area.c_str();
}

// This is the reverse of MapRemoteToLocal: with the same alias, "L/a.html" becomes "R/a.html".
const char* TSiteURL::MapLocalToRemote(const char* text) {
    static std::string area;
    area = text;
    ForEachAlias([&](const std::string& local, const std::string& remote) {
        if (!Begins(area, local))
            return false;
        area = remote + area.substr(local.size());
        return true;
    });
    return area.c_str();
}

}  // namespace brevane
