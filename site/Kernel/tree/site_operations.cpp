// The site-tree operations: moving and renaming files, folders and anchors on disk with the
// model carried along, and rewriting every file whose links they touch through that file's
// collector.
#include "site/Kernel/tree/site_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/embedding/components/component.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/urls/path_name.h"
#include "platform/win32/cstring.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/tree/site_action.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url_handle.h"

inline namespace brevane {

namespace {

std::string WithoutTrailingSlash(std::string path) {
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// A string resource with "^0" (a number) and "^1", "^2" (texts) filled in.
std::string Message(unsigned id, unsigned long number, const char* first, const char* second) {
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

// The progress step before a referring file; answers whether the work is to stop.
bool Stopped(TProgressIndicator* progress, TSiteURL* file) {
    return progress && !progress->Advance(file->GetSiteString(0)) && TSiteAction::ConfirmStop();
}

TSiteURL* Counterpart(TSiteURL* url, TSiteURL* source, TSiteURL* target) {
    if (url == source)
        return target;
    std::string text = url->GetRelativeTo(source);
    return TSiteURL::CreateURL(text.c_str(), target);
}

void TakeKind(TSiteURL* to, const TSiteURL* from) {
    to->SetTypeOnly(from->GetType());
    to->SetMediaFormat(from->GetMediaFormat());
    to->SetTitleByToken(from->GetTitle());
}

// A new name must name an entry of the same folder.
void CheckNewName(const char* name) {
    if (!name || !*name || std::strchr(name, '/') || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
        throw static_cast<long>(EINVAL);
}

// The text of an entry of a folder: "./" keeps a name with a colon from reading as a scheme.
std::string StepText(const char* name, bool folder) {
    return std::string("./") + TURL::EscapeFilename(name) + (folder ? "/" : "");
}

// Moves a file or folder to the path, never over an entry already there (a dangling symbolic
// link included).
void MovePath(const std::string& from, const std::string& to) {
    struct stat there;
    if (lstat(to.c_str(), &there) == 0)
        throw static_cast<long>(EEXIST);
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw static_cast<long>(errno);
}

}  // namespace

// Helpers shared with the site actions.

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
    std::string to = std::string(folder->GetAsFilename(1)) + from.substr(from.rfind('/') + 1);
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
    unsigned id = !pages                                                            ? 562
                  : !secondName                                                     ? 444
                  : secondName[0] && secondName[std::strlen(secondName) - 1] == '/' ? 442
                                                                                    : 443;
    CString none;
    none.LoadString(447);
    std::string first = "\"" + std::string(firstName ? firstName : none.GetString()) + "\"";
    std::string second = secondName ? "\"" + WithoutTrailingSlash(secondName) + "\"" : "";
    std::string text = Message(id, count, first.c_str(), second.c_str()) +
                       Message(count == 1 ? 448 : 449, count, nullptr, nullptr) + "\n\n" +
                       Message(452, 0, nullptr, nullptr);
    return TAlert(text.c_str(), 1, TAlert::kOKCancelAlert, 1).GetAnswer() == TAlert::kOK;
}

int CheckSourceExists(TSiteURL* url) {
    url->UpdateModDate();
    if (url->IsStatusOK(1))
        return 1;
    std::string text = Message(475, 0, url->GetSiteString(0), nullptr);
    TAlert(text.c_str(), 1, TAlert::kOKAlert, 1);
    CString urlText(url->GetAsString(1));
    CallComponent("Vandrel", 6, 'fpRF', reinterpret_cast<intptr_t>(&urlText));
    return 0;
}

// The operations.

void TSiteURL::ChangeURLinFile(const TSiteURL* oldURL, const TSiteURL* newURL) {
    TURLCollector* collector = FindURLCollector(this);
    if (!collector)
        return;
    collector->Reset(1);
    collector->SetFile(this);
    collector->SetReplacement(const_cast<TSiteURL*>(oldURL), const_cast<TSiteURL*>(newURL));
    collector->FixupURLs(0);
    UpdateModDate();
}

void TSiteURL::MergeURLsInFile(TSiteURL* source, TSiteURL* target) {
    TURLCollector* collector = FindURLCollector(this);
    if (!collector)
        return;
    collector->Reset(1);
    collector->SetFile(this);
    collector->SetMerge(source, target);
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
    if (fLoaded || target->fLoaded)
        fLoaded = target->fLoaded = 1;
    if (GetType() != target->GetType())
        return;
    std::vector<TSiteURL*> kids;
    for (unsigned long i = 0; i < GetNumberOfKids(); ++i)
        kids.push_back(GetSiteKid(i));
    for (TSiteURL* kid : kids) {
        if (kid == stop)
            continue;
        TSiteURL* counterpart = Counterpart(kid, this, target);
        TakeKind(counterpart, kid);
        kid->DuplicateTree(counterpart, stop);
    }
}

void TSiteURL::FixLinks(TSiteURL* root, TSiteURL* target, TSiteURL* stop) {
    if (GetType() != target->GetType())
        return;
    for (unsigned long i = 0; i < fLinks.GetNumberOfValues(); ++i) {
        TSiteURL* link = fLinks[i];
        TSiteURL* carried = link->IsWithin(root) ? Counterpart(link, this, target) : link;
        target->LinkTo(carried);
        link->fRefs.Remove(this);
    }
    fLinks.Resize(0);
    std::vector<TSiteURL*> kids;
    for (unsigned long i = 0; i < GetNumberOfKids(); ++i)
        kids.push_back(GetSiteKid(i));
    for (TSiteURL* kid : kids)
        if (kid != stop)
            kid->FixLinks(root, Counterpart(kid, this, target), stop);
}

void TSiteURL::CollectLinksInside(TSiteURL* node, TSiteURL* stop, std::vector<TSiteURL*>& files) {
    for (unsigned long i = 0; i < node->fLinks.GetNumberOfValues(); ++i)
        if (node->fLinks[i]->IsWithin(this)) {
            files.push_back(node);
            break;
        }
    for (unsigned long i = 0; i < node->GetNumberOfKids(); ++i)
        if (node->GetSiteKid(i) != stop && node->GetSiteKid(i)->GetType() != 'anch')
            CollectLinksInside(node->GetSiteKid(i), stop, files);
}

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
        if (link->GetService(1) == 'file' && !link->IsWithin(this)) {
            list.AppendIfUnique(node);
            break;
        }
    }
    for (unsigned long i = 0; i < node->GetNumberOfKids(); ++i)
        CollectRefsToOutside(list, node->GetSiteKid(i));
}

namespace {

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
    std::vector<TSiteURL*> kids;
    for (unsigned long i = 0; i < GetNumberOfKids(); ++i)
        kids.push_back(GetSiteKid(i));
    for (TSiteURL* kid : kids)
        kid->RemoveUnused(stop);
    if (GetNumberOfKids() || GetRefCount() > 0 || fRefs.GetNumberOfValues() || fLinks.GetNumberOfValues())
        return 0;
    Discard();
    return 1;
}

TURL::EStatus TSiteURL::MergeURLs(TSiteURL* target, TProgressIndicator* progress, int replaceHandles) {
    DuplicateTree(target, target);
    if (DirectGetService() == 'file')
        UpdateModDate();
    if (target->DirectGetService() == 'file')
        target->UpdateModDate();
    // Files of the moved material whose links lead into it may name it on the way: a page's
    // links to itself, a folder's pages' links that climb out of it and back in, or that start
    // at the root. They change with it.
    std::vector<TSiteURL*> naming;
    if (GetType() != 'anch')
        CollectLinksInside(this, target, naming);
    FixLinks(this, target, target);
    bool cancelled = false, someUnchanged = false;
    for (TSiteURL* file : naming)
        try {
            TSiteURL* moved = Counterpart(file, this, target);
            if (!moved->CanBeModified(1))
                throw static_cast<long>(EACCES);
            moved->MergeURLsInFile(this, target);
        } catch (long) {
            someUnchanged = true;
        }

    TZQArray<TSiteURL*> outside;
    CollectOutsideRefs(outside, this, target);
    for (unsigned long f = 0; f < outside.GetNumberOfValues(); ++f) {
        TSiteURL* file = outside[f];
        if (cancelled || (cancelled = Stopped(progress, file)))
            break;
        try {
            if (!file->CanBeModified(1))
                throw static_cast<long>(EACCES);
            file->MergeURLsInFile(this, target);
        } catch (long) {
            someUnchanged = true;
            continue;
        }
        std::vector<TSiteURL*> inside;
        for (unsigned long i = 0; i < file->fLinks.GetNumberOfValues(); ++i)
            if (file->fLinks[i]->IsWithin(this))
                inside.push_back(file->fLinks[i]);
        for (TSiteURL* link : inside) {
            TSiteURL* counterpart = Counterpart(link, this, target);
            counterpart->fLoaded = link->fLoaded;
            bool already = false;
            for (unsigned long i = 0; i < file->fLinks.GetNumberOfValues(); ++i)
                already = already || file->fLinks[i] == counterpart;
            if (already)
                file->fLinks.Remove(link);
            else
                file->ReplaceLink(link, counterpart);
            link->fRefs.Remove(file);
            counterpart->fRefs.AppendIfUnique(file);
        }
    }
    if (replaceHandles)
        ReplaceHandles(this, target, target);
    if (RemoveUnused(target))
        return kOK;
    return cancelled ? kCancelled : someUnchanged ? kSomeReferrersUnchanged : kOK;
}

TURL::EStatus TSiteURL::MoveFileA(TURL* folder, TProgressIndicator* progress) {
    return MoveDirectory(folder, progress);
}

TURL::EStatus TSiteURL::MoveDirectory(TURL* folder, TProgressIndicator* progress) {
    TSiteURL* oldParent = GetSiteParent();
    std::string name = GetRelativeTo(oldParent);
    TSiteURL* moved = CreateURL(name.c_str(), folder);
    TakeKind(moved, this);
    try {
        MoveOnDisk(this, folder);
    } catch (long) {
        return kMissing;
    }
    EStatus answer = MergeURLs(moved, progress, 1);
    bool cancelled = answer == kCancelled;

    TZQArray<TSiteURL*> files;
    moved->CollectRefsToOutside(files, moved);
    auto* newFolder = static_cast<TSiteURL*>(folder);
    for (unsigned long f = 0; f < files.GetNumberOfValues(); ++f) {
        TSiteURL* file = files[f];
        if (!cancelled)
            cancelled = Stopped(progress, file);
        if (!cancelled && file->CanBeModified(1)) {
            TURLCollector* collector = FindURLCollector(file);
            if (!collector)
                continue;
            try {
                collector->Reset(1);
                collector->SetFile(file);
                collector->SetMove(oldParent, newFolder);
                collector->FixupURLs(0);
                file->UpdateModDate();
                continue;
            } catch (long) {}
        }
        // The file stays as it is: its links are taken as it now reads them.
        std::string whereItWas = file->GetRelativeTo(newFolder);
        TSiteURL* oldPlace = CreateURL(whereItWas.c_str(), oldParent);
        std::vector<TSiteURL*> outsideLinks;
        for (unsigned long i = 0; i < file->fLinks.GetNumberOfValues(); ++i)
            if (!file->fLinks[i]->IsWithin(moved))
                outsideLinks.push_back(file->fLinks[i]);
        for (TSiteURL* link : outsideLinks) {
            std::string text = link->GetRelativeTo(oldPlace);
            TSiteURL* read = CreateURL(text.c_str(), file);
            if (read == link)
                continue;
            file->ReplaceLink(link, read);
            read->fRefs.AppendIfUnique(file);
            link->fRefs.Remove(file);
        }
        // The old place was made only to read the texts by.
        for (TSiteURL* url = oldPlace; url && url != oldParent;) {
            TSiteURL* above = url->GetSiteParent();
            if (!url->RemoveUnused(nullptr))
                break;
            url = above;
        }
        if (answer != kCancelled)
            answer = kSomeReferrersUnchanged;
    }
    return cancelled ? kCancelled : answer;
}

TURL::EStatus TSiteURL::RenameFile(const char* newName, TProgressIndicator* progress) {
    CheckNewName(newName);
    TSiteURL* renamed = CreateURL(StepText(newName, false).c_str(), GetParent());
    TakeKind(renamed, this);
    RenameOnDisk(this, renamed);
    return MergeURLs(renamed, progress, 1);
}

TURL::EStatus TSiteURL::RenameDirectory(const char* newName, TProgressIndicator* progress) {
    CheckNewName(newName);
    TSiteURL* renamed = CreateURL(StepText(newName, true).c_str(), GetParent());
    TakeKind(renamed, this);
    RenameOnDisk(this, renamed);
    return MergeURLs(renamed, progress, 1);
}

TURL::EStatus TSiteURL::RenameAnchor(const char* newName, TProgressIndicator* progress) {
    TSiteURL* document = GetSiteParent();
    // Only an anchor the page defines (a NAME or an ID it holds) can be renamed in it: links to
    // any other would be rewritten to a name that nothing defines either.
    if (!document || !GetLoaded() || !newName || !*newName)
        return kMissing;
    std::string text = std::string("#") + newName;
    TSiteURL* renamed = CreateURL(text.c_str(), document);
    if (renamed == this)
        return kOK;
    renamed->SetTitleByToken(GetTitle());
    if (TURLCollector* collector = document ? FindURLCollector(document) : nullptr) {
        collector->Reset(1);
        collector->SetFile(document);
        collector->SetRenameAnchors(1);
        collector->SetReplacement(this, renamed);
        collector->FixupURLs(0);
        document->UpdateModDate();
    }
    EStatus answer = MergeURLs(renamed, progress, 1);
    if (answer != kOK && document)
        document->fLoaded = 0;
    return answer;
}

TURL::EStatus TSiteURL::ChangeURL(TURL* oldURL, TProgressIndicator* progress) {
    auto* old = static_cast<TSiteURL*>(oldURL);
    if (!old->fRefs.GetNumberOfValues())
        return kOK;
    return ForEachReferrer(old->fRefs, progress, [&](TSiteURL* file) {
        file->ChangeURLinFile(old, this);
        for (unsigned long i = 0; i < file->fLinks.GetNumberOfValues(); ++i)
            if (file->fLinks[i] == old) {
                file->fLinks[i] = this;
                break;
            }
        fRefs.AppendIfUnique(file);
        old->fRefs.Remove(file);
    });
}

TURL::EStatus TSiteURL::UnlinkURL(TProgressIndicator* progress) {
    return ForEachReferrer(fRefs, progress, [&](TSiteURL* file) {
        file->DeleteURLinFile(this);
        file->UnlinkFrom(this);
    });
}

void TSiteURL::UnloadURL() {
    for (unsigned long i = 0; i < fLinks.GetNumberOfValues(); ++i)
        fLinks[i]->fRefs.Remove(this);
    fLinks.Resize(0);
    fLoaded = 0;
    for (unsigned long i = 0; i < GetNumberOfKids(); ++i)
        GetSiteKid(i)->fLoaded = 0;
}

const char* TSiteURL::TranslateMovingURL(const char* text, TURL* base, TURL* stop) {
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
    return ForEachReferrer(site->fLinks, progress, [](TSiteURL* file) {
        TURLCollector* collector = FindURLCollector(file);
        if (!collector)
            throw static_cast<long>(ENOTSUP);
        collector->Reset(1);
        collector->SetFile(file);
        collector->SetMinimalBase(file);
        collector->FixupURLs(0);
        file->fNonMinimal = 0;
        file->UpdateModDate();
    });
}

TURL::EStatus TSiteURL::ForEachReferrer(TZQArray<TSiteURL*> files, TProgressIndicator* progress,
                                        const std::function<void(TSiteURL*)>& change) {
    EStatus answer = kOK;
    for (unsigned long f = 0; f < files.GetNumberOfValues(); ++f) {
        TSiteURL* file = files[f];
        if (Stopped(progress, file))
            return kCancelled;
        try {
            if (!file->CanBeModified(1))
                throw static_cast<long>(EACCES);
            change(file);
        } catch (long) {
            answer = kSomeReferrersUnchanged;
        }
    }
    return answer;
}

}  // namespace brevane
