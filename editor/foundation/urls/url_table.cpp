/*
 * Keeps the URL table, where each URL is filed once under its table hash, and the ways to find,
 * make, file and drop URLs. LookupOrMake moves a new URL onto a local alias, answers an equal
 * filed URL, searching again after ReduceURL, and adopts the new one only when none is found; an
 * unneeded URL is detached from its parent and deleted. GetURL runs the same search on a temporary
 * URL and files nothing. Flags that TSwitch sets for one scope steer InternParentURL, which the
 * reduction calls for the parent URLs it needs.
 */
#include "editor/foundation/urls/url_table.h"

#include <cstdio>
#include <unordered_map>

#include "editor/foundation/urls/url_scheme.h"

namespace {

TURLTable* gURLTable = nullptr;
TToken* gParentToken = nullptr;
// Off while the reduction makes its own parent URLs, which need no reduction again.
bool gReduceOff = false;
// On while GetURL reduces a temporary URL: parents are looked up, never made.
bool gLookupOnly = false;
// Set when a lookup-only search finds no parent; GetURL clears it before each reduction.
bool gLookupMiss = false;

class TSwitch {
public:
    // The old value comes back in the destructor, so nested switches and thrown exceptions restore
    // the earlier state.
    TSwitch(bool& flag, bool value) : fFlag(flag), fSaved(flag) { flag = value; }
    ~TSwitch() { fFlag = fSaved; }

private:
    bool& fFlag;
    bool fSaved;
};

TURL* FindEqual(TURL* url)
{
    // Uses the stored table hash, so the URL's hash must already be computed.
    return static_cast<TURL*>(gURLTable->Find(url, url->GetTableHash()));
}

void Discard(TURL* url)
{
    // Detached first, so its parent's kids list does not keep a deleted URL.
    url->SetParent(nullptr);
    delete url;
}

// A URL that lies within a local folder standing for a server URL becomes that server URL.
void RebaseOntoAlias(TURL* url)
{
    const TZQArray<TURL::TURLAlias>& aliases = TURL::GetLocalAliases();
    for (unsigned long i = 0; i < aliases.GetNumberOfValues(); ++i) {
        const TURL::TURLAlias& pair = aliases[i];
        // The first alias whose folder contains the URL wins; the alias's own server URL is
        // skipped.
        if (pair.url != url && url->IsWithin(pair.alias)) {
            url->RemapBaseURL(pair.alias, pair.url);
            return;
        }
    }
}

}  // namespace

int TURLComparator::Compare(const void* key, unsigned long hash, void* record)
{
    const TURL* url = static_cast<const TURL*>(key);
    const TURL* other = static_cast<const TURL*>(record);
    // Any nonzero answer means not equal; the hash test spares a full Match.
    if (other->GetTableHash() != hash)
        return 1;
    return url->Match(*other) ? 0 : 1;
}

int TURLComparator::GetKey(void* record, const void*& key, unsigned long& hash)
{
    key = record;
    hash = static_cast<TURL*>(record)->GetTableHash();
    return 1;
}

void TURLComparator::DeleteRecord(void* record)
{
    delete static_cast<TURL*>(record);
}

TURL* InternParentURL(TURL* fresh, bool reduce)
{
    fresh->ComputeHashValue();
    if (gLookupOnly) {
        TURL* found = FindEqual(fresh);
        // In lookup-only mode the fresh URL is always deleted; a miss answers null and sets the
        // flag.
        Discard(fresh);
        if (!found)
            gLookupMiss = true;
        return found;
    }
    // A reduce of false turns reduction off for this call, so the parent is not reduced again
    // inside LookupOrMake.
    TSwitch off(gReduceOff, !reduce);
    return TURL::LookupOrMake(fresh);
}

bool LookupMissed()
{
    return gLookupOnly && gLookupMiss;
}

bool IsInURLTable(const TURL* url)
{
    // True only when the filed URL is this very object, not merely an equal one.
    return gURLTable && FindEqual(const_cast<TURL*>(url)) == url;
}

TURL* FindInURLTable(TURL* url) { return gURLTable ? FindEqual(url) : nullptr; }

void TakeOutOfURLTable(TURL* url)
{
    // Only this very object is taken out; an equal but different filed URL stays.
    if (gURLTable && FindEqual(url) == url)
        gURLTable->OrphanRecord();
}

bool PutIntoURLTable(TURL* url)
{
    // A duplicate answers false and is not adopted, so the caller still owns it.
    if (FindEqual(url))
        return false;
    gURLTable->AdoptRecord(url);
    return true;
}

TURLTable* TURL::GetURLTable()
{
    if (!gURLTable) {
        gURLTable = new TURLTable;
        GetParentToken();
    }
    return gURLTable;
}

const TToken& TURL::GetParentToken()
{
    if (!gParentToken)
        gParentToken = new TToken("..");
    return *gParentToken;
}

TURL* TURL::CreateURL(const char* text, TURL* parent)
{
    return LookupOrMake(new TURL(text, parent));
}

TURL* TURL::InternalCreateURL(const char* text, TURL* parent)
{
    return CreateURL(text, parent);
}

TURL* TURL::LookupOrMake(TURL* url)
{
    RebaseOntoAlias(url);
    GetURLTable();
    TURL* found = FindEqual(url);
    // Reduction runs only when no equal URL is filed and it is not switched off.
    if (!found && !gReduceOff && url->ReduceURL())
        found = FindEqual(url);
    // A folder named ".." below a folder is that folder's parent directory.
    if (!found && url->IsParentStep())
        found = url->GetParent()->ParentDirectory();
    if (found) {
        // The caller's new URL is deleted and the filed one answered, so callers must use the
        // answer: creating the same text twice gives one URL.
        Discard(url);
        return found;
    }
    // The reduction may have entered parent URLs: search again right before adopting.
    FindEqual(url);
    gURLTable->AdoptRecord(url);
    return url;
}

TURL* TURL::GetURL(const char* text, TURL* parent)
{
    // No table answers null; a lookup never creates the table.
    if (!gURLTable)
        return nullptr;
    TURL* temp;
    try {
        temp = new TURL(text, parent);
    } catch (long) {
        // A text whose URL cannot be built finds nothing.
        return nullptr;
    }
    RebaseOntoAlias(temp);
    TURL* found = FindEqual(temp);
    if (!found) {
        TSwitch lookup(gLookupOnly, true);
        gLookupMiss = false;
        // If any parent was missing, the reduced URL cannot be filed, so there is no second
        // search.
        if (temp->ReduceURL() && !gLookupMiss)
            found = FindEqual(temp);
    }
    Discard(temp);
    return found;
}

void TURL::ResetURLTable()
{
    if (!gURLTable)
        return;
    // Every kids list is emptied at once: leaving parents one by one would search each list
    // once per kid.
    unsigned long index = 0;
    while (TURL* url = static_cast<TURL*>(gURLTable->GetNextRecord(index))) {
        // Only kids whose parent is this URL lose their listed mark.
        for (unsigned long i = 0; i < url->fKids.GetNumberOfValues(); ++i) {
            if (url->fKids[i]->fParent == url)
                url->fKids[i]->fListed = false;
        }
        url->fKids.Resize(0);
    }
    index = 0;
    while (TURL* url = static_cast<TURL*>(gURLTable->GetNextRecord(index)))
        url->URLResetPrep();
    delete gURLTable;
    gURLTable = nullptr;
}

void TURL::Done()
{
    ResetURLTable();
    delete gParentToken;
    gParentToken = nullptr;
}

void TURL::PrintTableStats()
{
    if (gURLTable)
        gURLTable->PrintStats();
}

void TURL::DumpURLTable(const char* path)
{
    // Static, so a URL keeps its number across dumps; the first one met gets 1, and 0 stands for
    // no parent.
    static std::unordered_map<const TURL*, int> numbers;
    auto number = [](const TURL* url) {
        auto [at, added] = numbers.try_emplace(url, static_cast<int>(numbers.size()) + 1);
        return at->second;
    };
    // A null path writes to standard output; a file that cannot be opened writes nothing.
    FILE* out = path ? fopen(path, "w") : stdout;
    if (!out)
        return;
    fprintf(out, "!table\n");
    unsigned long index = 0;
    TURLTable* table = GetURLTable();
    while (TURL* url = static_cast<TURL*>(table->GetNextRecord(index))) {
        fprintf(out, "%d: \"%s\"", number(url), url->GetEscapedString(1));
        // A count of -1, never held, is not printed.
        if (url->fRefCount != -1)
            fprintf(out, " [%d]", url->fRefCount);
        EStatus status = url->GetStatus(0);
        if (status != kStatusOK)
            fprintf(out, " err=%s", GetStatusName(status));
        fprintf(out, "\n");
    }
    fprintf(out, "0\n");
    index = 0;
    while (TURL* url = static_cast<TURL*>(table->GetNextRecord(index))) {
        fprintf(out, "%d: \"%s\"\n", number(url), url->GetEscapedString(0));
        fprintf(out, "  host: %s\n", url->fHost.IsEmpty() ? "" : url->fHost.GetString());
        // The file service is the usual case and is not printed.
        if (url->fService != 'file') {
            const TToken* name = GetServiceName(url->fService);
            fprintf(out, "  service: %s\n", name ? name->GetString() : "");
        }
        fprintf(out, "  port: %ld\n", url->GetPortNumber(0));
        fprintf(out, "  parent: %d\n", url->fParent ? number(url->fParent) : 0);
        fprintf(out, "  kids: ");
        for (unsigned long i = 0; i < url->fKids.GetNumberOfValues(); ++i)
            fprintf(out, "%d ", number(url->fKids[i]));
        fprintf(out, "\n");
    }
    fprintf(out, "0\n");
    if (out != stdout)
        fclose(out);
}
