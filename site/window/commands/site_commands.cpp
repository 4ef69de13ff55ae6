/*
 * Carries out the site window's file commands (copy, cut, paste, move, rename, delete, unlink,
 * repair, new page and new folder) along with the tests that enable them. The can-tests check each
 * URL's display kind and type. The actions first check that the site folder is still there, refuse
 * when a page involved is open in the editor, run a kernel action, and on success tell every site
 * view what changed. A file-level clipboard holds URL handles and a cut flag. PutOnClipboard tells
 * the views as cut items come and go, and PasteInto copies or moves from the clipboard. New pages
 * and folders take the first free numbered name in their folder.
 */
#include "site/window/commands/site_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/component_call.h"
#include "platform/win32/input.h"
#include "site/Kernel/actions/copy_actions.h"
#include "site/Kernel/actions/delete_actions.h"
#include "site/Kernel/actions/move_actions.h"
#include "site/Kernel/actions/repair_actions.h"
#include "site/Kernel/site_url.h"
#include "site/window/commands/new_page_writer.h"
#include "site/window/component/site_session.h"
#include "site/window/component/site_view.h"
#include "site/window/component/upload_component.h"

namespace {
enum {
    kNewFolderName = 364,
    kNewPageName = 365,
    kOneLockedString = 471,
    kManyLockedString = 472,
    kBlankNameString = 481,
    kOpenDocumentString = 547
};
enum { kEditorDocumentOpen = 23 };

// gClipboardCut is nonzero when the items were cut, so that a paste moves them rather than
// copying.
TZQArray<TURLHandle> gClipboard;
int gClipboardCut = 0;

void Beep() { MessageBeep(0x30); }

CString LoadText(unsigned id) {
    CString text;
    text.LoadString(id);
    return text;
}

TSiteURL* Site(const TURLHandle& handle) { return static_cast<TSiteURL*>(handle.GetURL()); }

bool IsPseudoFolder(TURL* url) {
    return IsURLNamed(url, kLocalFolder) || IsURLNamed(url, kExternalFolder) ||
           IsURLNamed(url, kMissingLinksFolder);
}

TZQArray<TSiteURL*> SiteURLs(const TZQArray<TURLHandle>& urls) {
    TZQArray<TSiteURL*> list;
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i)
        list.Append(Site(urls[i]));
    return list;
}

template <typename Test>
bool Every(const TZQArray<TURLHandle>& urls, Test test) {
    if (urls.GetNumberOfValues() == 0)
        return false;
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i)
        if (!urls[i].GetURL() || !test(urls[i].GetURL()))
            return false;
    return true;
}

// The first file at the URL or below it (a folder's files with it) that the editor has open,
// NULL when none: a folder cannot go while one of its pages is open.
TURL* OpenDocumentAtOrBelow(TURL* url) {
    // The editor answers nonzero when a document with the URL's escaped text is open. The URL
    // itself is tested before its kids, and kids of type 'anch' are skipped.
    CString text(url->GetEscapedString(1));
    if (CallEditor(kEditorDocumentOpen, reinterpret_cast<intptr_t>(&text)))
        return url;
    for (unsigned long i = 0; i < url->GetNumberOfKids(); ++i)
        if (url->GetKid(i)->GetType() != 'anch')
            if (TURL* open = OpenDocumentAtOrBelow(url->GetKid(i)))
                return open;
    return nullptr;
}

// Refuses, with string 547, when a document of the URLs is open in the editor.
bool RefusedForOpenDocument(const TZQArray<TURLHandle>& urls) {
    // Only the first open document found is named. The alert object is just constructed, and
    // nothing more is done with it.
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i)
        if (TURL* open = OpenDocumentAtOrBelow(urls[i].GetURL())) {
            CString message = FormatString(kOpenDocumentString, open->GetAsFilename(1));
            TAlert alert(message, 0, TAlert::kOKAlert, 0);
            return true;
        }
    return false;
}

// Gives the folder's path with exactly one trailing slash, so that a name can be appended.
std::string FolderPath(const TURLHandle& folder) {
    std::string path = folder.GetAsFilename(1);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// With folder "/s/", base "Name" and end ".html", n = 1 gives "/s/Name.html" and n = 3 gives
// "/s/Name (3).html".
std::string Candidate(const std::string& folder, const CString& base, long n, const char* end) {
    std::string path = folder + base.GetString();
    if (n > 1)
        path += " (" + std::to_string(n) + ")";
    return path + end;
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Makes the site URL for the new path, reads its links from disk, then tells the views about the
// one new handle. The views also get the window where renaming may begin.
TURLHandle AddNewItem(const std::string& path, bool folder, int missingLinksCurrent, CWnd* renameIn) {
    TSiteURL* url = MakeSiteURL(FileURLText(path, folder).c_str());
    long count = 0;
    int locked = 0;
    url->LoadLinksByDirectory(count, locked, nullptr, 0);
    TURLHandle handle(url);
    TZQArray<TURLHandle> added;
    added.Append(handle);
    TellSiteViews([&](MSiteView* view) { view->URLsAdded(missingLinksCurrent, added, renameIn); });
    return handle;
}
}  // namespace

bool CanCopyURLs(const TZQArray<TURLHandle>& urls) {
    // Only in-site and outside-file URLs can be copied, and never URLs of type 'anch'.
    return Every(urls, [](TURL* url) {
        int kind = GetDisplayKind(url);
        return (kind == kInSite || kind == kOutsideFile) && url->GetType() != 'anch';
    });
}

bool CanCutURLs(const TZQArray<TURLHandle>& urls) {
    // A cut also needs each URL to pass CanBeModified(0).
    return CanCopyURLs(urls) && Every(urls, [](TURL* url) { return url->CanBeModified(0) != 0; });
}

bool CanDeleteURLs(const TZQArray<TURLHandle>& urls) {
    // Pseudo-folders and the site root are never deleted. Outside files may be deleted, but
    // outside folders of type 'dir ' may not.
    return Every(urls, [](TURL* url) {
        int kind = GetDisplayKind(url);
        return !IsPseudoFolder(url) && url != SiteRootURL() && (kind == kInSite || kind == kOutsideFile) &&
               !(kind == kOutsideFile && url->GetType() == 'dir ') && url->GetType() != 'anch';
    });
}

bool MayDragURLs(const TZQArray<TURLHandle>& urls) {
    // Pseudo-folders and missing links never drag. Outside files drag only when they are not
    // folders and their status is OK.
    return Every(urls, [](TURL* url) {
        int kind = GetDisplayKind(url);
        return !IsPseudoFolder(url) && kind != kMissingLink &&
               !(kind == kOutsideFile && (url->GetType() == 'dir ' || !url->IsStatusOK(1)));
    });
}

bool HasReferences(const TZQArray<TURLHandle>& urls) {
    // Adds up the reference counts, skipping handles with no URL.
    unsigned long refs = 0;
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i)
        if (urls[i].GetURL())
            refs += Site(urls[i])->GetNumberOfRefs(0, 1);
    return refs != 0;
}

bool CanPasteURLs(const TZQArray<TURLHandle>& urls, const TURLHandle& target) {
    TURL* folder = target.GetURL();
    // The target must be a 'dir ' folder inside the open site that is not shown as an outside
    // file.
    if (!folder || !IsSiteOpen() || GetDisplayKind(folder) == kOutsideFile || folder->GetType() != 'dir ' ||
        !folder->IsWithin(SiteRootURL()))
        return false;
    return Every(urls, [&](TURL* url) {
        // Each item must be a non-'anch' URL with the 'file' service, and the target must not lie
        // within an item, which would put a folder inside itself.
        return url->GetService(0) == 'file' && url->GetType() != 'anch' && !folder->IsWithin(url);
    });
}

bool CanPasteInto(const TURLHandle& target) { return CanPasteURLs(gClipboard, target); }

// cut is written only when the URL is found, and is left as it was otherwise.
bool IsURLOnClipboard(const TURLHandle& url, int& cut) {
    for (unsigned long i = 0; i < gClipboard.GetNumberOfValues(); ++i)
        if (gClipboard[i] == url) {
            cut = gClipboardCut;
            return true;
        }
    return false;
}

void PutOnClipboard(const TZQArray<TURLHandle>& urls, int cut) {
    // The views are told about the old cut items before the clipboard is replaced, and about the
    // new ones after. Both sets are told only when they were cut.
    if (gClipboardCut)
        TellSiteViews([](MSiteView* view) { view->ShowURLsCut(gClipboard, 1); });
    gClipboard = urls;
    gClipboardCut = cut;
    if (gClipboardCut)
        TellSiteViews([](MSiteView* view) { view->ShowURLsCut(gClipboard, 0); });
}

void ForgetClipboard() {
    // No views are told here.
    gClipboard = TZQArray<TURLHandle>();
    gClipboardCut = 0;
}

const TZQArray<TURLHandle>& GetClipboardURLs() { return gClipboard; }
int IsClipboardCut() { return gClipboardCut; }

void PasteInto(const TURLHandle& target) {
    // A copy leaves the clipboard as it is, so the same items can be pasted again and again.
    TZQArray<TURLHandle> urls = gClipboard;
    if (!gClipboardCut) {
        CopyURLs(urls, target);
        return;
    }
    // A move that failed leaves the cut items on the clipboard, to be pasted again.
    if (MoveURLs(urls, target))
        PutOnClipboard(TZQArray<TURLHandle>(), 0);
}

bool MoveURLs(const TZQArray<TURLHandle>& urls, const TURLHandle& target) {
    if (CheckSiteFolderGone())
        return false;
    if (!CanPasteURLs(urls, target)) {
        Beep();
        return false;
    }
    TZQArray<TSiteURL*> sources = SiteURLs(urls);
    // When every source already sits in the target folder, the move does nothing and only beeps.
    bool allThere = true;
    for (unsigned long i = 0; i < sources.GetNumberOfValues(); ++i)
        allThere = allThere && sources[i]->GetParent() == target.GetURL();
    if (allThere) {
        Beep();
        return false;
    }
    if (RefusedForOpenDocument(urls))
        return false;
    // Files whose links are not yet loaded have them read from disk before the move.
    for (unsigned long i = 0; i < sources.GetNumberOfValues(); ++i)
        if (sources[i]->IsFile(0) && !sources[i]->GetLoaded()) {
            long count = 0;
            int locked = 0;
            sources[i]->LoadLinksByDirectory(count, locked, nullptr, 0);
        }
    TSiteMoveAction action(sources, Site(target));
    if (!action.Do(0))
        return false;
    TZQArray<TURLHandle> moved;
    action.GetMovedURLs(moved);
    if (moved.GetNumberOfValues() == 0)
        return false;
    TellSiteViews([&](MSiteView* view) { view->URLsMoved(moved, target); });
    // Answers true only when every URL moved. After a partial move the views have still been told,
    // but the answer is false, so PasteInto keeps the clipboard.
    return moved.GetNumberOfValues() == urls.GetNumberOfValues();
}

bool CopyURLs(const TZQArray<TURLHandle>& urls, const TURLHandle& target) {
    if (CheckSiteFolderGone())
        return false;
    if (!CanPasteURLs(urls, target)) {
        Beep();
        return false;
    }
    TSiteCopyAction action(SiteURLs(urls), Site(target));
    if (!action.Do(0))
        return false;
    TZQArray<TSiteURL*> copies;
    action.GetCopies(copies, nullptr);
    TZQArray<TURLHandle> handles;
    for (unsigned long i = 0; i < copies.GetNumberOfValues(); ++i)
        handles.Append(TURLHandle(copies[i]));
    // The copies are announced as new URLs. The answer is true however many copies were made.
    TellSiteViews([&](MSiteView* view) { view->URLsAdded(0, handles, nullptr); });
    return true;
}

bool RenameURL(const TURLHandle& url, const CString& newText) {
    if (CheckSiteFolderGone() || !url.GetURL())
        return false;
    int kind = GetDisplayKind(url);
    if (kind == kInSite || kind == kOutsideFile) {
        std::string text = newText.GetString();
        // A name with a leading or trailing space is refused with an alert. Empty text is not
        // caught by this test.
        if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) {
            TAlert alert(LoadText(kBlankNameString), 0, TAlert::kOKAlert, 0);
            return false;
        }
        // A copy of the text is made so that the action receives writable characters.
        std::string name = text;
        TSiteRenameAction action(Site(url), name.data());
        if (!action.Do(0))
            return false;
        // When the site root itself is renamed and an upload server is set, the uploader is given
        // the new folder path without its trailing slash.
        if (url.GetURL() == SiteRootURL() && GetUploadServer() != TUploader::kNoServer) {
            std::string folder = SiteRootURL()->GetAsFilename(1);
            if (!folder.empty())
                folder.pop_back();
            TUploader::RootRenamed(GetUploadServer(), folder.c_str());
        }
        TellSiteViews([&](MSiteView* view) { view->URLRenamed(url); });
        return true;
    }
    // For an external URL, a rename retargets its links to the new URL through the repair action.
    if (kind == kExternal) {
        TURLHandle replacement(MakeSiteURL(newText));
        TSiteRepairAction action(Site(url), Site(replacement), 1);
        if (!action.Do(0))
            return false;
        TellSiteViews([&](MSiteView* view) { view->URLRetargeted(url, replacement); });
        return true;
    }
    return false;
}

bool DeleteURLs(const TZQArray<TURLHandle>& urls) {
    if (CheckSiteFolderGone())
        return false;
    // The site root can never be deleted; trying it only beeps.
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i)
        if (urls[i].GetURL() == SiteRootURL()) {
            Beep();
            return false;
        }
    unsigned long locked = 0;
    TURL* lastLocked = nullptr;
    // Counts the URLs that fail CanBeModified(1), remembering the last one so it can be named in
    // the question.
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i)
        if (!urls[i].GetURL()->CanBeModified(1)) {
            ++locked;
            lastLocked = urls[i].GetURL();
        }
    // Open documents are checked before the question about locked items is asked.
    if (RefusedForOpenDocument(urls))
        return false;
    if (locked) {
        CString question;
        // One locked item is named in the question. Several get a general question instead.
        if (locked == 1)
            question = FormatString(kOneLockedString, lastLocked->GetAsString(0));
        else
            question = LoadText(kManyLockedString);
        TAlert ask(question, 0, TAlert::kOKCancelAlert, 0);
        if (ask.GetAnswer() != TAlert::kOK)
            return false;
    }
    TSiteDeleteAction action(SiteURLs(urls));
    if (!action.Do(0))
        return false;
    // noUnload is 1, so the deleted URLs are not unloaded here. The views are still told.
    AfterDelete(urls, 1);
    return true;
}

void AfterDelete(const TZQArray<TURLHandle>& urls, int noUnload) {
    // With noUnload zero, each URL is unloaded before the views hear of the delete.
    if (!noUnload)
        for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i)
            if (urls[i].GetURL())
                Site(urls[i])->UnloadURL();
    TellSiteViews([&](MSiteView* view) { view->URLsDeleted(urls); });
}

bool UnlinkURLs(const TZQArray<TURLHandle>& urls) {
    if (CheckSiteFolderGone())
        return false;
    TSiteUnlinkAction action(SiteURLs(urls));
    if (!action.Do(0))
        return false;
    TellSiteViews([&](MSiteView* view) { view->URLsUnlinked(urls); });
    return true;
}

bool RepairURL(const TURLHandle& old, const TURLHandle& replacement) {
    if (CheckSiteFolderGone())
        return false;
    TSiteRepairAction action(Site(old), Site(replacement), 0);
    if (!action.Do(0))
        return false;
    TellSiteViews([&](MSiteView* view) { view->URLReplaced(old, replacement); });
    return true;
}

TURLHandle NewPage(const TURLHandle& folder, CWnd* renameIn, int templateIndex) {
    if (CheckSiteFolderGone() || !folder.GetURL())
        return TURLHandle();
    TNewPageDefaults defaults = TNewPageDefaults::FromEditor();
    std::string base = FolderPath(folder);
    CString name = LoadText(kNewPageName);
    std::string path;
    // path starts empty, so at least one candidate is made. n then grows until no file exists at
    // the candidate. For example, if "Name.html" exists, the next try is "Name (2).html".
    for (long n = 1; path.empty() || Exists(path); ++n)
        path = Candidate(base, name, n, defaults.suffix);
    // A templateIndex of -1 writes a blank page. Any other value asks the ExtensionsManager
    // component to make the page from that template.
    if (templateIndex == -1) {
        NewPageWriter writer(path.c_str(), defaults);
        if (!writer.Write())
            return TURLHandle();
    } else {
        CString target(path.c_str());
        if (!CallComponent("ExtensionsManager", 6, 0, templateIndex, reinterpret_cast<intptr_t>(&target)))
            return TURLHandle();
    }
    // The second flag passed to AddNewItem is 1 for a blank page and 0 for a page made from a
    // template.
    return AddNewItem(path, false, templateIndex == -1 ? 1 : 0, renameIn);
}

TURLHandle NewFolder(const TURLHandle& folder, CWnd* renameIn) {
    if (CheckSiteFolderGone() || !folder.GetURL())
        return TURLHandle();
    std::string base = FolderPath(folder);
    CString name = LoadText(kNewFolderName);
    std::string path;
    // Candidates end in "/", and pop_back removes it before mkdir.
    for (long n = 1; path.empty() || Exists(path + "."); ++n)
        path = Candidate(base, name, n, "/");
    path.pop_back();
    // mkdir's 0777 is reduced by the process umask.
    if (mkdir(path.c_str(), 0777) != 0)
        return TURLHandle();
    return AddNewItem(path, true, 1, renameIn);
}

// Removes every trailing dot, so "name.." becomes "name" and text made only of dots becomes empty.
void TrimTrailingDots(CString& text) {
    std::string trimmed = text.GetString();
    while (!trimmed.empty() && trimmed.back() == '.')
        trimmed.pop_back();
    text = trimmed.c_str();
}
