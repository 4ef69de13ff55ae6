/*
 * Moves site files and folders into a folder, and renames files, folders and anchors, keeping the
 * pages that refer to them linked. Each Do first checks the whole request and collects the files
 * whose links will change. It then hands RunLinkChange a TLinkChange whose operation lambda makes
 * the site-tree call and tells the editor once the call succeeds. The lambdas capture locals by
 * reference, so they are only used during RunLinkChange. Alerts are silenced by quiet, except the
 * final report of a failed rename.
 */
#include "site/Kernel/actions/move_actions.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "editor/foundation/services/alert.h"
#include "site/Kernel/site_settings.h"
#include "site/Kernel/tree/site_operations.h"

inline namespace brevane {

namespace {

enum {
    kNameNotChanged = 11,
    kNotMoved = 12,
    kBadCharacter = 283,
    kOtherExtension = 284,
    kNoExtension = 285,
    kNameTaken = 286,
    kCannotBeChanged = 291,
    kNotAName = 4893,
};

// Shows an OK alert unless quiet; severity defaults to 1, and failures pass 2.
void Warn(int quiet, const std::string& text, int severity = 1) {
    if (!quiet)
        TAlert(text.c_str(), severity, TAlert::kOKAlert, 1);
}

// The extension from the last ".", or empty.
std::string ExtensionOf(const std::string& name) {
    // The last dot decides: "a.tar.gz" gives ".gz", and "README" gives an empty string.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Case-insensitive, so ".HTM" and ".html" both count as page extensions.
bool IsPageExtension(const std::string& extension) {
    return !strcasecmp(extension.c_str(), ".htm") || !strcasecmp(extension.c_str(), ".html");
}

// The error text of a failed operation with what it recorded.
std::string WithReason(const std::string& text) {
    // Appends, after a blank line, the message recorded by the last site-tree operation when there
    // is one.
    return GetOperationMessage().empty() ? text : text + "\n\n" + GetOperationMessage();
}

}  // namespace

// The single form keeps the source as the subject; the list form leaves the subject null, and Do
// then uses fSources.
TSiteMoveAction::TSiteMoveAction(TSiteURL* source, TSiteURL* folder) : TSiteAction(source), fTarget(folder) {}

TSiteMoveAction::TSiteMoveAction(const TZQArray<TSiteURL*>& sources, TSiteURL* folder)
    : TSiteAction(nullptr), fSources(sources), fTarget(folder) {}

int TSiteMoveAction::Do(int quiet) {
    auto* target = static_cast<TSiteURL*>(fTarget);
    TZQArray<TSiteURL*> items;
    if (fSubject)
        items.Append(fSubject);
    else
        items = fSources;
    // Every item is checked before anything moves.
    TZQArray<TSiteURL*> files;
    for (unsigned long i = 0; i < items.GetNumberOfValues(); ++i) {
        TSiteURL* item = items[i];
        // Any failed check ends Do with 0 for the whole list, before anything has moved.
        if (!CheckSourceExists(item) || !CheckSourceExists(target))
            return 0;
        if (!item->CanBeModified(1) || !target->CanDirectoryContentsBeModified(1)) {
            Warn(quiet, FormatString(kCannotBeChanged, 0, nullptr, nullptr));
            return 0;
        }
        // An item already in the folder ends the whole request with 0 and no alert.
        if (item->GetSiteParent() == target)
            return 0;
        // One name at a time: both live in one buffer.
        std::string path = target->GetAsFilename(1);
        path += LastComponent(item->GetAsFilename(1));
        if (ExistsWithExactCase(path.c_str())) {
            Warn(quiet, FormatString(kNameTaken, 0, nullptr, nullptr));
            return 0;
        }
        // Both collectors add into one list, whose size is the count the user is asked about.
        item->CollectOutsideRefs(files, item, nullptr);
        item->CollectRefsToOutside(files, item);
    }
    std::string firstName = items.GetNumberOfValues() == 1 ? items[0]->GetSiteString(0) : "";
    std::string folderText = target->GetAsString(0);
    TLinkChange change;
    change.count = files.GetNumberOfValues();
    // A single item is named; with several the name is null, while the folder's text is always
    // given.
    change.firstName = items.GetNumberOfValues() == 1 ? firstName.c_str() : nullptr;
    change.secondName = folderText.c_str();
    change.askOnlyWhenSet = true;
    change.reportsItsFailures = true;
    change.operation = [&](TProgressIndicator* progress) {
        // status stays kOK unless some move left referrers unchanged. That is remembered but does
        // not stop the loop.
        TURL::EStatus status = TURL::kOK;
        for (unsigned long i = 0; i < items.GetNumberOfValues(); ++i) {
            TSiteURL* item = items[i];
            TURL::ENodeType type = item->GetType();
            if (type == 'anch')
                continue;
            // The handle is taken before the move, and it joins fMoved only if the move succeeds.
            TURLHandle handle(item);
            // Both texts are read before the move, because the notice and the error name the item
            // as it was.
            std::string oldText = item->GetEscapedString(1);
            std::string name = item->GetAsFilename(1);
            TURL::EStatus answer =
                type == 'dir ' ? item->MoveDirectory(fTarget, progress) : item->MoveFileA(fTarget, progress);
            if (answer != TURL::kOK && answer != TURL::kSomeReferrersUnchanged) {
                // The item stays where it was, and so do those after it.
                Warn(quiet, WithReason(FormatString(kNotMoved, 0, name.c_str(), nullptr)), 2);
                // A cancel is passed up as kCancelled. Any other failure answers the status so
                // far: kSomeReferrersUnchanged if an earlier item set it, else kOK.
                return answer == TURL::kCancelled ? answer : status;
            }
            fMoved.Append(handle);
            SVQMessage::SendUpdate(type == 'dir ' ? SVQMessage::kMovedFolder : SVQMessage::kMovedFile,
                                   oldText.c_str(), fTarget, nullptr);
            if (answer == TURL::kSomeReferrersUnchanged)
                status = answer;
        }
        return status;
    };
    // Do answers whatever RunLinkChange answers.
    return RunLinkChange(quiet, change);
}

// The type is read once here. With a null URL it is 0, and Do returns 0 before using it.
TSiteRenameAction::TSiteRenameAction(TSiteURL* url, char* newName)
    : TSiteAction(url), fNewName(newName), fType(url ? url->GetType() : TURL::ENodeType(0)) {}

// "a.html" gives 1; a null pointer, "", "a/b", "." and ".." give 0.
int TSiteRenameAction::NamesAnEntry(const char* name) {
    return name && *name && !std::strchr(name, '/') && std::strcmp(name, ".") && std::strcmp(name, "..");
}

int TSiteRenameAction::Do(int quiet) {
    TSiteURL* url = fSubject;
    if (!url || !fNewName)
        return 0;
    const std::string newName = fNewName;
    // Renaming to the current name answers 0 without an alert.
    if (newName == url->GetSiteString(1))
        return 0;
    if (!CheckSourceExists(url))
        return 0;
    const bool anchor = fType == 'anch', folder = fType == 'dir ';
    // A file's or folder's new name builds a path: it must name an entry of the same folder,
    // quiet or not.
    if (!anchor && fType != 'qury' && !NamesAnEntry(newName.c_str())) {
        // A slash gets the bad-character message naming "/"; other rejects, such as "..", are
        // quoted whole.
        Warn(quiet,
             newName.find('/') != std::string::npos ? FormatString(kBadCharacter, 0, "/", nullptr)
                                                    : FormatString(kNotAName, 0, ("\"" + newName + "\"").c_str(), nullptr),
             2);
        return 0;
    }
    if (anchor) {
        TURL* page = url->GetParent();
        // Only another anchor of the same page whose status is OK blocks the name; other kids do
        // not.
        for (unsigned long i = 0; page && i < page->GetNumberOfKids(); ++i) {
            auto* kid = static_cast<TSiteURL*>(page->GetKid(i));
            if (kid != url && kid->GetType() == 'anch' && newName == kid->GetSiteString(1) && kid->IsStatusOK(0)) {
                Warn(quiet, FormatString(kNameTaken, 0, nullptr, nullptr));
                return 0;
            }
        }
    } else {
        // The trailing slash of a folder is dropped so that rfind finds the parent's separator:
        // "/s/docs/" renamed "pages" gives "/s/pages".
        std::string old = WithoutTrailingSlash(url->GetAsFilename(1));
        std::string path = old.substr(0, old.rfind('/') + 1) + newName;
        // A change of case only, such as guide.html to Guide.html, may find its own file;
        // strcasecmp equality lets it through.
        if (ExistsWithExactCase(path.c_str()) && strcasecmp(path.c_str(), old.c_str()) != 0) {
            Warn(quiet, FormatString(kNameTaken, 0, nullptr, nullptr));
            return 0;
        }
    }
    const std::string oldName = url->GetSiteString(1);
    if (!anchor && !folder && !quiet) {
        std::string was = ExtensionOf(oldName), now = ExtensionOf(newName);
        // There is no question when the old name had no extension, when only case changes, or for
        // .htm to .html. pic.gif to pic.png asks with both extensions; pic.gif to pic uses the
        // no-extension text.
        if (!was.empty() && strcasecmp(was.c_str(), now.c_str()) != 0 && !(IsPageExtension(was) && IsPageExtension(now))) {
            std::string text = FormatString(now.empty() ? kNoExtension : kOtherExtension, 0, was.c_str(), now.c_str());
            if (TAlert(text.c_str(), 1, TAlert::kOKCancelAlert, 1).GetAnswer() != TAlert::kOK)
                return 0;
        }
    }
    // Like the extension question, this character check runs only when not quiet.
    if (!anchor && fType != 'qury' && !quiet)
        for (char c : std::string("#\\/:*?\"<>|"))
            if (newName.find(c) != std::string::npos) {
                std::string shown(1, c);
                Warn(quiet, FormatString(kBadCharacter, 0, shown.c_str(), nullptr), 2);
                return 0;
            }

    TZQArray<TSiteURL*> files;
    // Only pages outside the URL that refer to it are counted for the question.
    url->CollectOutsideRefs(files, url, nullptr);
    // The editor is told with the old text, which the URL may no longer have afterwards.
    const std::string oldText = url->GetEscapedString(1);
    TLinkChange change;
    change.count = files.GetNumberOfValues();
    change.firstName = oldName.c_str();
    change.secondName = newName.c_str();
    change.askOnlyWhenSet = true;
    change.reportsItsFailures = true;
    change.operation = [&](TProgressIndicator* progress) {
        TURL::EStatus answer = anchor   ? url->RenameAnchor(newName.c_str(), progress)
                               : folder ? url->RenameDirectory(newName.c_str(), progress)
                                        : url->RenameFile(newName.c_str(), progress);
        // The notice is sent once the rename itself is made, even if some referrers kept the old
        // link.
        if (answer == TURL::kOK || answer == TURL::kSomeReferrersUnchanged)
            SVQMessage::SendUpdate(anchor   ? SVQMessage::kRenamedAnchor
                                   : folder ? SVQMessage::kRenamedFolder
                                            : SVQMessage::kRenamedFile,
                                   oldText.c_str(), nullptr, newName.c_str());
        return answer;
    };
    bool failed = false;
    try {
        // A declined question answers 0 with no failure alert.
        if (!RunLinkChange(quiet, change))
            return 0;
        // A completed run can still have failed; the last status tells, with
        // kSomeReferrersUnchanged counted as done.
        failed = GetLastStatus() != TURL::kOK && GetLastStatus() != TURL::kSomeReferrersUnchanged;
    } catch (long) {
        failed = true;
    }
    if (failed) {
        // Also when quiet: the caller asked for a name the URL does not have.
        TAlert(WithReason(FormatString(kNameNotChanged, 0, nullptr, nullptr)).c_str(), 2, TAlert::kOKAlert, 1);
        return 0;
    }
    return 1;
}

}  // namespace brevane
