/*
 * Keeps the single URL table that turns equal URL texts into one object: a URL is looked up by its
 * table key and Match, then either adopted or deleted in favour of the one found. LookupOrMake
 * serves creation, while FindWithoutMaking searches with a stack probe and never adds to the
 * table. Both first turn an empty reference into the URL it names. The table and the shared parent
 * token are made on first use and freed by ResetURLTable and Done, and DumpURLTable writes every
 * record in two passes.
 */
#include "site/Kernel/url_table.h"

#include <cstdio>
#include <map>
#include <memory>

#include "editor/foundation/urls/url_scheme.h"
#include "site/Kernel/site_url.h"

inline namespace brevane {

namespace {

TURLTable* gURLTable = nullptr;
TToken* gParentToken = nullptr;

TURL* FindEqual(TURL* url) { return static_cast<TURL*>(TURL::GetURLTable()->Find(url, url->GetTableKey())); }

// Takes a temporary URL out of the tree again.
void Detach(TURL* url) { url->SetParent(nullptr); }

}  // namespace

int TURLComparator::Compare(const void* key, unsigned long hash, void* record) {
    const TURL* url = static_cast<const TURL*>(key);
    const TURL* other = static_cast<const TURL*>(record);
    // 0 means a match: the record's filed key must equal the key asked for and the URLs must
    // Match; any other case answers 1.
    return other->fTableKey == hash && url->Match(*other) ? 0 : 1;
}

int TURLComparator::GetKey(void* record, const void*& key, unsigned long& hash) {
    key = record;
    // Answers the key the URL was filed under rather than a fresh GetTableKey, so a record is
    // found where it sits.
    hash = static_cast<TURL*>(record)->fTableKey;
    return 1;
}

void TURLComparator::DeleteRecord(void* record) {
    auto* url = static_cast<TURL*>(record);
    // Cleared before the delete, so the URL no longer counts as filed while it is destroyed.
    url->fInTable = false;
    delete url;
}

TURLTable* TURL::GetURLTable() {
    // Both globals are made together on first use.
    if (!gParentToken)
        gParentToken = new TToken("..");
    if (!gURLTable)
        gURLTable = new TURLTable;
    return gURLTable;
}

const TToken& TURL::GetParentToken() {
    static const TToken kNone;
    // Calling it makes the table and the token when there is no token yet.
    if (!gParentToken)
        GetURLTable();
    return gParentToken ? *gParentToken : kNone;
}

// Owns url and answers either url, now filed, or the URL it stands for after deleting url, so
// callers must use only the answer.
TURL* TURL::LookupOrMake(TURL* url) {
    if (TURL* target = EmptyReferenceTarget(url)) {
        Detach(url);
        delete url;
        return target;
    }
    // Each local alias, except one whose owner is url itself, is tried as a base for rewriting url
    // onto its owner; the first that applies stops the loop.
    for (unsigned long i = 0; i < fgLocalAliases.GetNumberOfValues(); ++i)
        if (fgLocalAliases[i].owner != url && url->RemapBaseURL(fgLocalAliases[i].alias, fgLocalAliases[i].owner))
            break;
    TURL* found = FindEqual(url);
    // A URL that ReduceURL changed is searched once more in its new form.
    if (!found && url->ReduceURL())
        found = FindEqual(url);
    if (!found) {
        // The reduction may have filed its steps since the last search: search once more for
        // the slot to adopt into.
        FindEqual(url);
        // The key is stored before adoption because GetKey and Compare read fTableKey.
        url->fTableKey = url->GetTableKey();
        GetURLTable()->AdoptRecord(url);
        url->fInTable = true;
        return url;
    }
    // Detached before the delete, so the discarded duplicate is no longer attached to its parent.
    Detach(url);
    delete url;
    return found;
}

TURL* TURL::EmptyReferenceTarget(const TURL* url) {
    // Only a relative URL with a parent and no path, file, anchor, query or host qualifies.
    if (!url->fRelative || !url->fParent || url->fPath.GetNumberOfValues() || !url->fFile.IsEmpty() ||
        !url->fAnchor.IsEmpty() || !url->fQuery.IsEmpty() || !url->fHost.IsEmpty())
        return nullptr;
    TURL* target = url->fParent;
    // For "#" under page P the answer is P. For "./" under an anchor A of P, the loop climbs while
    // the target is not 'dir ' and is a relative, pathless step with a parent, going A -> P ->
    // folder D and stopping at D.
    if (!url->fNamesFolder)
        return target;
    // "./" under a page is the page's folder (under an anchor, its page's).
    while (target->fType != 'dir ' && target->fParent && target->fRelative && !target->fPath.GetNumberOfValues())
        target = target->fParent;
    return target;
}

TSiteURL* TSiteURL::CreateURL(const char* text, TURL* parent) {
    // A new URL is made on every call, and LookupOrMake may delete it and answer an existing one.
    return static_cast<TSiteURL*>(LookupOrMake(new TSiteURL(text, parent)));
}

namespace {

template <class T>
T* FindWithoutMaking(const char* text, TURL* parent) {
    // Without a table nothing is made and null is answered.
    if (!gURLTable)
        return nullptr;
    // The probe subclass reaches the protected constructor and ReduceURL; it lives on the stack
    // and is detached before it goes out of scope.
    struct TProbe : T {
        TProbe(const char* t, TURL* p) : T(t, p) {}
        using T::ReduceURL;
    };
    TProbe probe(text, parent);
    if (TURL* target = TURL::EmptyReferenceTarget(&probe)) {
        Detach(&probe);
        // dynamic_cast gives null when the named URL is not a T.
        return dynamic_cast<T*>(target);
    }
    // The same search as LookupOrMake, minus alias remapping and adoption.
    TURL* found = FindEqual(&probe);
    if (!found && probe.ReduceURL())
        found = FindEqual(&probe);
    Detach(&probe);
    return static_cast<T*>(found);
}

}  // namespace

TURL* TURL::GetURL(const char* text, TURL* parent) { return FindWithoutMaking<TURL>(text, parent); }

TSiteURL* TSiteURL::GetURL(const char* text, TURL* parent) { return FindWithoutMaking<TSiteURL>(text, parent); }

void TURL::TakeOutOfTable() {
    // Orphans only when the search lands on this very object rather than an equal one; fInTable is
    // cleared either way.
    if (fInTable && gURLTable && gURLTable->Find(this, fTableKey) == this)
        gURLTable->OrphanRecord();
    fInTable = false;
}

void TURL::ResetURLTable() {
    if (!gURLTable)
        return;
    unsigned long cursor = 0;
    // Every record gets URLResetPrep before the table is deleted, and the next GetURLTable makes a
    // fresh table.
    while (auto* url = static_cast<TURL*>(gURLTable->GetNextRecord(cursor)))
        url->URLResetPrep();
    RemoveAllLocalAliases();
    delete gURLTable;
    gURLTable = nullptr;
}

void TURL::Done() {
    ResetURLTable();
    // After this, GetParentToken makes the token again.
    delete gParentToken;
    gParentToken = nullptr;
}

void TURL::PrintTableStats() {
    if (gURLTable)
        gURLTable->PrintStats();
}

void TURL::DumpURLTable(const char* path) {
    // A null path writes to stdout, which is never closed.
    FILE* out = path ? std::fopen(path, "w") : stdout;
    if (!out)
        return;
    // Numbers are kept by address across calls and start at 1 in first-seen order, so 0 is free to
    // end each section.
    static std::map<const TURL*, int> numbers;
    static int lastNumber = 0;
    auto number = [](const TURL* url) {
        int& n = numbers[url];
        return n ? n : (n = ++lastNumber);
    };
    static const char* const kStatusNames[] = {"Unknown", "OK", "Missing", "Unreachable"};
    std::fputs("!table\n", out);
    unsigned long cursor = 0;
    while (gURLTable) {
        auto* url = static_cast<TURL*>(gURLTable->GetNextRecord(cursor));
        if (!url)
            break;
        std::fprintf(out, "%d: \"%s\"", number(url), url->GetAsString(1));
        // -1 is the count TURLHandle raises straight to 1, and it is not printed.
        if (url->GetRefCount() != -1)
            std::fprintf(out, " [%ld]", url->GetRefCount());
        int status;
        // A status read that throws is shown as unreachable, so one bad file does not end the
        // dump.
        try {
            status = url->GetStatus();
        } catch (...) {
            status = kUnreachable;
        }
        if (status != kOK)
            std::fprintf(out, " err=%s", status >= 0 && status < 4 ? kStatusNames[status] : "????");
        if (!url->CanBeModified(0))
            std::fputs(" locked", out);
        if (url->GetLoaded())
            std::fputs(" loaded", out);
        std::fputs("\n", out);
    }
    std::fputs("0\n", out);
    cursor = 0;
    // The second pass lists each record's host, service, port, parent and kids under the same
    // numbers.
    while (gURLTable) {
        auto* url = static_cast<TURL*>(gURLTable->GetNextRecord(cursor));
        if (!url)
            break;
        std::fprintf(out, "%d: \"%s\"\n", number(url), url->GetAsString(0));
        if (!url->GetHost(0).IsEmpty())
            std::fprintf(out, "  host: %s\n", url->GetHost(0).GetString());
        if (url->DirectGetService() != 'file')
            if (const TToken* name = GetServiceName(url->DirectGetService()))
                std::fprintf(out, "  service: %s\n", name->GetString());
        if (url->GetPortNum())
            std::fprintf(out, "  port: %ld\n", url->GetPortNum());
        if (url->GetParent())
            std::fprintf(out, "  parent: %d\n", number(url->GetParent()));
        std::fputs("  kids: ", out);
        for (unsigned long i = 0; i < url->GetNumberOfKids(); ++i)
            std::fprintf(out, "%d ", number(url->GetKid(i)));
        // The links and refs lines are always written empty.
        std::fputs("\n  links: \n  refs: \n", out);
    }
    std::fputs("0\n", out);
    if (path)
        std::fclose(out);
}

}  // namespace brevane
