/*
 * Implements the shared collector base. Reset and the setters fill a job's fields. TranslateURL
 * then picks the first job that is set, in this order: minimal base, new folder, merge, then
 * replacement or delete. AddLink and AddAnchor record the file's links and anchors in the site
 * tree, while AddLink flags links not written in their shortest form. TranslateURL and
 * RenameAnchorName return text from a function-static string or from the stored replacement text,
 * so an answer lasts only until the next call or the next setup. A fixed table maps node types to
 * installed collectors, and the table owns them.
 */
#include "site/Kernel/tree/url_collector.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/foundation/services/alert.h"
#include "editor/foundation/urls/file_kind.h"
#include "site/Kernel/tree/load_warnings.h"
#include "site/Kernel/tree/site_operations.h"

inline namespace brevane {

namespace {

// What the URL table throws for a text of kMaxURLText bytes or more.
constexpr long kURLTooLong = 7000;

}  // namespace

void TURLCollector::Reset(int relative) {
    // The old replacement text is freed before its pointer is cleared. fRelative is the only field
    // that takes a new value.
    std::free(fReplacementText);
    fFile = fNewFolder = fOldFolder = fOldURL = fNewURL = fMinimalBase = fMergeSource = fMergeTarget =
        nullptr;
    fReplacementText = nullptr;
    fRenameAnchors = fMoving = fNonMinimal = 0;
    fRelative = relative;
}

TURLCollector::~TURLCollector() { std::free(fReplacementText); }

void TURLCollector::SetMove(TSiteURL* oldFolder, TSiteURL* newFolder) {
    // The move is read only inside the new-folder branch of TranslateURL, so SetNewFolder must be
    // part of the same job.
    fMoving = 1;
    fOldFolder = oldFolder;
    fNewFolder = newFolder;
}

void TURLCollector::SetReplacement(TSiteURL* oldURL, TSiteURL* newURL) {
    fOldURL = oldURL;
    fNewURL = newURL;
    std::free(fReplacementText);
    // The text is computed once, here, relative to the current fFile, so SetFile must come first.
    // Example: dir/page.html to new/new.html gives "../new/new.html".
    fReplacementText = strdup(fRelative ? newURL->GetRelativeTo(fFile) : newURL->GetEscapedString(1));
}

void TURLCollector::SetMerge(TSiteURL* source, TSiteURL* target) {
    fMergeSource = source;
    fMergeTarget = target;
}

const char* TURLCollector::TranslateURL(const char* text) {
    // Shared by every call, so an answer is overwritten by the next translation.
    static std::string answer;
    if (fMinimalBase) {
        // Every link is re-parsed against the file and rewritten, so this branch never hands back
        // the argument itself.
        TSiteURL* url = TSiteURL::CreateURL(text, fFile);
        return (answer = url->GetRelativeTo(fMinimalBase)).c_str();
    }
    if (fNewFolder) {
        // A job that is not relative leaves every link of a new-folder job as written.
        if (!fRelative)
            return text;
        if (fMoving) {
            const char* moved = fFile->TranslateMovingURL(text, fOldFolder, fNewFolder);
            // TranslateMovingURL answers the argument itself when the link is unchanged, and that
            // pointer is passed on so callers can tell.
            return moved == text ? text : (answer = moved).c_str();
        }
        TSiteURL* url = TSiteURL::CreateURL(text, fFile);
        // Links to the file or to its own anchors travel with the file, so they stay as written.
        if (url == fFile || url->GetParent() == fFile)
            return text;
        return (answer = url->GetRelativeTo(fNewFolder)).c_str();
    }
    if (fMergeSource) {
        // An empty link names its own page wherever the page goes.
        if (!*text)
            return text;
        // The link is read from the file's place before the change and written for its place
        // after it: a link of a moved page that leaves the moved folder and comes back into it
        // is carried like any other.
        TSiteURL* url = TSiteURL::GetURL(text, fFile);
        // A text that names no URL of the tree (GetURL gives null), or a URL with another service,
        // is left alone.
        if (!url || url->GetService(1) != 'file')
            return text;
        TSiteURL* place = fFile->IsWithin(fMergeSource) ? CounterpartOf(fFile, fMergeSource, fMergeTarget) : fFile;
        TSiteURL* now = url->IsWithin(fMergeSource) ? CounterpartOf(url, fMergeSource, fMergeTarget) : url;
        // Example: "../other.html" from dir/page.html, with neither inside docs/, still matches
        // from the same place, so it stays.
        if (now->Match(text, place))
            return text;
        return (answer = fRelative ? now->GetRelativeTo(place) : now->GetEscapedString(1)).c_str();
    }
    if (fOldURL && fOldURL->Match(text, fFile))
        return fReplacementText;
    return text;
}

const char* TURLCollector::RenameAnchorName(const char* name) {
    static std::string withMark;
    // Renaming applies only when both URLs are anchors of the same page.
    if (!fRenameAnchors || !fOldURL || !fNewURL || fOldURL->GetType() != 'anch' ||
        fNewURL->GetType() != 'anch' || fOldURL->GetParent() != fNewURL->GetParent())
        return name;
    withMark = name[0] == '#' ? name : std::string("#") + name;
    const char* mark = fReplacementText ? std::strchr(fReplacementText, '#') : nullptr;
    // The name, as "#name", is resolved against the file and matched with the old anchor. The
    // answer points into fReplacementText just past its '#', so it lasts until the next
    // SetReplacement or Reset.
    return mark && fOldURL->Match(withMark.c_str(), fFile) ? mark + 1 : name;
}

void TURLCollector::AddLink(const char* text) {
    TSiteURL* url;
    try {
        url = TSiteURL::CreateURL(text, fFile);
    } catch (long code) {
        // A link the URL table cannot hold (a long data: URL, say) is left out; the rest of the
        // page still counts.
        if (code != kURLTooLong)
            throw;
        // The warning names this file, and the link is skipped without touching the tree.
        AddLoadWarning(GetFileName(), kLoadWarningLinkTooLong);
        return;
    }
    url->UpdateModDate();
    fFile->LinkTo(url);
    // Only file links are checked for their shortest spelling.
    if (url->GetService(1) != 'file')
        return;
    std::string relative = url->GetRelativeTo(fFile);
    if (relative == text)
        return;
    // The relative form of a folder ends in '/', so a text matching it without the final slash
    // counts as shortest. Example: text "sub" against "sub/".
    if (url->GetType() == 'dir ' && !relative.empty() &&
        std::strncmp(text, relative.c_str(), relative.size() - 1) == 0)
        return;
    // Set to 1 for any other spelling; only Reset clears it.
    fNonMinimal = 1;
}

void TURLCollector::AddAnchor(const char* name) {
    // The name is normalised to "#name" and created under the file, then attached and marked
    // loaded.
    std::string text = name[0] == '#' ? name : std::string("#") + name;
    TSiteURL* anchor = TSiteURL::CreateURL(text.c_str(), fFile);
    anchor->SetParent(fFile);
    anchor->SetLoaded(1);
}

void TURLCollector::SetTitle(const char* title) { fFile->SetTitle(title); }

int TURLCollector::IsTarget(const char* text) const {
    // Compares by URL identity: GetURL resolves the text against the file.
    return fOldURL && TSiteURL::GetURL(text, fFile) == fOldURL;
}

int TURLCollector::CheckFile() const {
    if (ExistsWithExactCase(GetFileName()))
        return 1;
    // The alert shows the file's site string.
    TAlert(fFile->GetSiteString(0), 0, TAlert::kOKAlert, 1);
    return 0;
}

const char* TURLCollector::GetFileName() const { return fFile->GetAsFilename(1); }

unsigned long TURLCollector::GetFileSize() const { return fFile->GetFileSizeInBytes(); }

void TURLCollector::MarkFrameSet() { fFile->SetMediaFormat('hfst'); }

namespace {

// hasCollector marks the entries that SetURLCollector may fill.
struct TCollectorEntry {
    TURL::ENodeType type;
    bool hasCollector;
    TURLCollector* collector;
};

// The fixed list, in lookup order.
TCollectorEntry gCollectors[] = {
    {'html', true, nullptr},        {'img ', false, nullptr}, {'cgi ', false, nullptr},
    {'data', false, nullptr},       {'dir ', false, nullptr}, {'text', false, nullptr},
    {kUnknownKind, false, nullptr}, {'anch', false, nullptr}, {'mail', false, nullptr},
    {'tlnt', false, nullptr},       {'news', false, nullptr}, {'imap', true, nullptr},
    {'pdf ', true, nullptr},        {'qury', false, nullptr}, {'vdeo', false, nullptr},
    {'snd ', false, nullptr},       {'jvsc', false, nullptr}, {'java', false, nullptr},
};

// A linear scan that returns the first entry of the type.
TCollectorEntry* EntryOf(TURL::ENodeType type) {
    for (TCollectorEntry& entry : gCollectors)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

}  // namespace

TURLCollector* FindURLCollector(TURL::ENodeType type) {
    TCollectorEntry* entry = EntryOf(type);
    return entry ? entry->collector : nullptr;
}

TURLCollector* FindURLCollector(TSiteURL* url) {
    if (url->GetType() == 'anch')
        return url->GetParent() ? FindURLCollector(url->GetParent()->GetType()) : nullptr;
    return FindURLCollector(url->GetType());
}

TURLCollector* SetURLCollector(TURL::ENodeType type, TURLCollector* collector) {
    TCollectorEntry* entry = EntryOf(type);
    if (!entry || !entry->hasCollector)
        return nullptr;
    TURLCollector* old = entry->collector;
    entry->collector = collector;
    return old;
}

void DeleteURLCollectors() {
    for (TCollectorEntry& entry : gCollectors) {
        delete entry.collector;
        // Each slot is cleared after the delete, so later lookups answer null.
        entry.collector = nullptr;
    }
}

}  // namespace brevane
