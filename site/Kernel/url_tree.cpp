// The URL tree: reduction of a parsed URL into a chain of one-step URLs, parent folders,
// reparenting and local aliases.
#include "site/Kernel/url_private.h"

#include <string>
#include <vector>

#include "editor/foundation/urls/url_scheme.h"
#include "site/Kernel/url_table.h"

inline namespace brevane {

namespace {

// On while the reduction makes the URLs of its steps, which are reduced no further.
bool gReducing = false;

// Saves the flag and restores it on exit, so a guard nested in another leaves the outer setting in
// place; copying is deleted so the restore runs once.
class TReducingGuard {
public:
    TReducingGuard() : fSaved(gReducing) { gReducing = true; }
    ~TReducingGuard() { gReducing = fSaved; }
    TReducingGuard(const TReducingGuard&) = delete;
    TReducingGuard& operator=(const TReducingGuard&) = delete;

private:
    bool fSaved;
};

// A step's text: "./" keeps a name with a colon from reading as a scheme.
std::string StepText(const TToken& component, bool folder) {
    // A null component text counts as empty; "a:b" as a folder step gives "./a:b/".
    return std::string("./") + (component.GetString() ? component.GetString() : "") + (folder ? "/" : "");
}

}  // namespace

// Splits a URL with several path components. The leading ones become a folder URL, and this URL
// keeps only its last component as a relative child of it, so an absolute "/a/b/c" gets the folder
// "/a/b/" and keeps "c".
TURL* TURL::ParentDirectory() {
    unsigned long count = fPath.GetNumberOfValues();
    // Above a root there is nothing: RFC 3986 drops the ".." steps that would climb there, so
    // that a link with more of them than it needs names the same file from any place.
    if (count == 0)
        return fParent ? fParent : !fRelative ? this : InternalCreateURL("../", nullptr);
    // A lone component of a bare absolute path sits in the root folder, made here as "/".
    if (count == 1 && !fParent && !fRelative && fHost.IsEmpty()) {
        TReducingGuard guard;
        return InternalCreateURL("/", nullptr);
    }
    // A single component under a parent already has that parent as its folder; with no parent this
    // returns null.
    if (count == 1)
        return fParent;
    std::string text = fRelative ? "" : "/";
    for (unsigned long i = 0; i + 1 < count; ++i)
        text += std::string(fPath[i].GetString() ? fPath[i].GetString() : "") + "/";
    TToken last = fPath[count - 1];
    fPath.Resize(1);
    fPath[0] = last;
    TURL* oldParent = fParent;
    TURL* folder;
    {
        TReducingGuard guard;
        // The folder stays under the old parent only when this URL was relative. The guard keeps
        // ReduceURL from reducing the new folder URL.
        folder = InternalCreateURL(text.c_str(), fRelative ? oldParent : nullptr);
    }
    fRelative = 1;
    SetParent(folder);
    // Path and parent both changed, so the hash is computed again.
    ComputeHashValue();
    return folder;
}

// Reduction runs in stages: split off the server, move under the parent's folder, turn each path
// step into its own URL, split a page from its anchor, and mark a parentless relative file path
// absolute. Returns whether anything changed, and recomputes the hash only then.
int TURL::ReduceURL() {
    if (gReducing || fService == 'tlnt')
        return 0;
    bool changed = false;
    auto make = [this](const std::string& text, TURL* parent) {
        TReducingGuard guard;
        return InternalCreateURL(text.c_str(), parent);
    };

    // Host and port move into a server URL made from scheme, host and port, with "file" used when
    // the service has no name.
    if (!fHost.IsEmpty() && (fPath.GetNumberOfValues() || !fFile.IsEmpty() || !fAnchor.IsEmpty())) {
        const TToken* scheme = GetServiceName(fService);
        std::string text = std::string(scheme && scheme->GetString() ? scheme->GetString() : "file") + "://" +
                           fHost.GetString() + (fPort.IsEmpty() ? "" : std::string(":") + fPort.GetString());
        TURL* server = make(text, nullptr);
        if (!server)
            return 0;
        if (fService == 'news' || fService == 'snws')
            server->SetTypeOnly('dir ');
        fHost = TToken();
        fPort = TToken();
        fRelative = 1;
        SetParent(server);
        changed = true;
    }

    // A URL under a non-folder parent moves to that parent's folder once the parent is reduced; if
    // that is not a folder either, one more step up is taken.
    if (fParent && fParent->fType != 'dir ' && (fPath.GetNumberOfValues() || !fFile.IsEmpty())) {
        fParent->ReduceURL();
        TURL* folder = fParent->fParent;
        if (folder && folder->fType != 'dir ' && folder->fParent)
            folder = folder->fParent;
        SetParent(folder);
        changed = true;
    }

    bool folder = fType == 'dir ';
    unsigned long count = fPath.GetNumberOfValues();
    // A folder keeps its last component as its own name, so one step fewer is made.
    unsigned long steps = folder && count ? count - 1 : count;
    if (steps) {
        TURL* current = fParent;
        bool dotRoot = false;
        const TToken& parentStep = GetParentToken();
        for (unsigned long i = 0; i < steps; ++i) {
            const TToken& component = fPath[i];
            TURL* next;
            // ".." climbs through ParentDirectory while it can; past the top it makes "../" steps,
            // each later one chained onto the one before.
            if (component == parentStep) {
                next = current && !dotRoot ? current->ParentDirectory() : nullptr;
                if (!next) {
                    next = make("../", dotRoot ? current : nullptr);
                    dotRoot = true;
                }
            } else if (i == 0 && !fRelative) {
                next = make(std::string("/") + component.GetString() + "/", nullptr);
                fRelative = 1;
            } else {
                next = make(StepText(component, true), current);
            }
            // A step that cannot be made leaves this URL's path as it was.
            if (!next)
                return changed;
            current = next;
        }
        TToken kept = folder ? fPath[count - 1] : TToken();
        fPath.Resize(folder ? 1 : 0);
        if (folder)
            fPath[0] = kept;
        SetParent(current);
        changed = true;
    }

    // A file with an anchor becomes a page URL, and this URL turns into an anchor inside it.
    if (!fFile.IsEmpty() && !fAnchor.IsEmpty()) {
        if (TURL* page = make(StepText(fFile, false), fParent)) {
            SetParent(page);
            fFile = TToken();
            fType = 'anch';
            fMediaFormat = '\?\?\?\?';
            changed = true;
        }
    }

    // A relative file path with no parent that does not start with ".." is marked absolute.
    if (!fFile.IsEmpty() && !fParent && fPath.GetNumberOfValues() && fPath[0] != GetParentToken() && fRelative) {
        fRelative = 0;
        changed = true;
    }
    if (changed)
        ComputeHashValue();
    return changed;
}

// For every table URL inside this one, the ancestor just below this one moves to the new parent;
// if its chain does not pass through this one, the chain's root moves. Moves wait until the walk
// ends, since SetParent files a table URL anew, and a top found twice is skipped after its first
// move.
void TURL::Reparent(TURL* parent) {
    TURLTable* table = GetURLTable();
    std::vector<TURL*> moving;
    unsigned long cursor = 0;
    while (auto* url = static_cast<TURL*>(table->GetNextRecord(cursor))) {
        if (url == this || !url->IsWithin(this))
            continue;
        TURL* top = url;
        while (top->fParent && top->fParent != this)
            top = top->fParent;
        moving.push_back(top);
    }
    for (TURL* top : moving)
        if (top->fParent != parent)
            top->SetParent(parent);
}

void TURL::Refile(TURL* parent) {
    TURLTable* table = GetURLTable();
    // Only this URL's own record is taken out under its old key. If another URL already holds the
    // new key, this one stays out of the table with fInTable false.
    if (table->Find(this, fTableKey) == this)
        table->OrphanRecord();
    fInTable = false;
    SetParent(parent);
    if (!table->Find(this, GetTableKey())) {
        fTableKey = GetTableKey();
        table->AdoptRecord(this);
        fInTable = true;
    }
}

// A null text just removes the alias. Each alias is also listed with its owner in fgLocalAliases
// so RemoveAllLocalAliases can free them all.
void TURL::SetLocalAlias(const char* text) {
    RemoveLocalAlias();
    if (!text)
        return;
    fLocalAlias = new TURL(text, nullptr);
    fgLocalAliases.Append(TURLAlias{fLocalAlias, this});
}

void TURL::RemoveLocalAlias() {
    if (!fLocalAlias)
        return;
    fgLocalAliases.Remove(TURLAlias{fLocalAlias, this});
    delete fLocalAlias;
    fLocalAlias = nullptr;
}

void TURL::RemoveAllLocalAliases() {
    for (unsigned long i = 0; i < fgLocalAliases.GetNumberOfValues(); ++i) {
        delete fgLocalAliases[i].alias;
        // The owner's pointer is cleared so a later RemoveLocalAlias on it does nothing.
        fgLocalAliases[i].owner->fLocalAlias = nullptr;
    }
    fgLocalAliases.Resize(0);
}

}  // namespace brevane
