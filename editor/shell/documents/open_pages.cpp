/*
 * Keeps one OpenPageRecord for each page window, each holding its root, document, URL and the root
 * it is stale against. Windows of the same file are linked by SameFileURL. MarkPageChanged marks
 * the file's current windows stale, and SyncOpenPagesWithURL or the removal of a window refreshes
 * each stale page by writing the source page as text and reading it back. TShellOpenPageRegistry
 * exposes these functions to root managers once InstallOpenPageRegistry has run.
 */
#include "editor/shell/documents/open_pages.h"

#include <cstring>
#include <memory>
#include <vector>

#include "editor/editing/commands/command_processor.h"
#include "editor/model/managers/open_page_registry.h"
#include "editor/shell/documents/page_doc.h"

namespace {

std::vector<std::unique_ptr<OpenPageRecord>>& Records() {
    // The records are held through unique_ptr, so a record's address stays fixed while the vector
    // grows, until that record is removed.
    static std::vector<std::unique_ptr<OpenPageRecord>> records;
    return records;
}

// Set while a sync pass runs, so that a nested call returns at once instead of walking the records
// again.
bool gSyncing = false;

// The stale window takes the page of the window it is stale against; its own undo step goes.
void RefreshOpenPage(OpenPageRecord& record) {
    // When the source window or either document is gone, nothing is read, but the record is still
    // made current.
    OpenPageRecord* source = FindOpenPageRecord(record.staleAgainst);
    if (source && source->document && record.document) {
        // The pending command is committed before the page is replaced.
        record.document->GetCommandProcessor()->CommitCommand();
        if (!record.document->ReadFromSource(source->document->WriteAsSource()))
            throw 0L;
    }
    record.staleAgainst = nullptr;
}

std::unique_ptr<OpenPageRecord> TakeOpenPageRecord(TRootManager* root) {
    auto& records = Records();
    std::unique_ptr<OpenPageRecord> taken;
    for (auto at = records.begin(); at != records.end(); ++at)
        if ((*at)->root == root) {
            // Windows that lag behind this one take its page while it is still here.
            for (auto& other : records)
                if (other->staleAgainst == root) {
                    try {
                        RefreshOpenPage(*other);
                    } catch (...) {
                        // When a refresh throws, the window is still made current, since its
                        // source is about to disappear.
                        other->staleAgainst = nullptr;
                    }
                }
            taken = std::move(*at);
            records.erase(at);
            break;
        }
    return taken;
}

class TShellOpenPageRegistry : public TOpenPageRegistry {
public:
    void ForgetOpenPageRecord(TRootManager* root) override { RemoveOpenPageRecord(root); }
    int IsOpenPageSyncPending(TRootManager* root) override { return IsOpenPageStale(root); }
    // The "::" is needed because the member's name hides the free function of the same name.
    void SyncOpenPagesWithURL(const TURLHandle& url) override { ::SyncOpenPagesWithURL(url); }
};

}  // namespace

bool SameFileURL(const TURLHandle& a, const TURLHandle& b) {
    if (!a.IsValid() || !b.IsValid())
        return false;
    // The first name is copied before the second call. Pages without a file name never match, even
    // each other.
    const char* first = a.GetAsFilename(1);
    std::string name = first ? first : "";
    const char* second = b.GetAsFilename(1);
    return second && !name.empty() && name == second;
}

void RegisterOpenPage(TRootManager* root, CPageDoc* document) {
    auto record = std::make_unique<OpenPageRecord>();
    record->root = root;
    record->url = document ? document->GetURL() : TURLHandle();
    // This is looked up before the new record is added, so the new record cannot find itself.
    record->staleAgainst = FindCurrentOpenPage(record->url);
    record->document = document;
    // The URL is copied while the record is still reachable, because the record is moved into the
    // list on the next line.
    TURLHandle url = record->url;
    Records().push_back(std::move(record));
    SyncOpenPagesWithURL(url);
}

// The record that is taken is discarded, which destroys it.
void RemoveOpenPageRecord(TRootManager* root) { TakeOpenPageRecord(root); }

OpenPageRecord* FindOpenPageRecord(TRootManager* root) {
    if (!root)
        return nullptr;
    for (auto& record : Records())
        if (record->root == root)
            return record.get();
    return nullptr;
}

bool IsOpenPage(TRootManager* root) { return FindOpenPageRecord(root) != nullptr; }

bool IsOpenPageStale(TRootManager* root) {
    OpenPageRecord* record = FindOpenPageRecord(root);
    return record && record->staleAgainst;
}

TRootManager* FindCurrentOpenPage(const TURLHandle& url) {
    // Scans in registration order, so the earliest current window of the file wins.
    for (auto& record : Records())
        if (!record->staleAgainst && SameFileURL(record->url, url))
            return record->root;
    return nullptr;
}

void MarkPageChanged(TRootManager* root) {
    OpenPageRecord* changed = FindOpenPageRecord(root);
    if (!changed)
        return;
    for (auto& record : Records())
        if (!record->staleAgainst && record->root != root && SameFileURL(record->url, changed->url))
            record->staleAgainst = root;
}

void SyncOpenPagesWithURL(const TURLHandle& url) {
    if (gSyncing)
        return;
    gSyncing = true;
    try {
        auto& records = Records();
        // The size is read again on each pass, so the index stays within the list.
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i]->staleAgainst && SameFileURL(records[i]->url, url))
                RefreshOpenPage(*records[i]);
    } catch (...) {
        // The windows not yet refreshed stay stale until the next pass.
    }
    gSyncing = false;
}

void InstallOpenPageRegistry() {
    // The static registry lives until the program ends, so the pointer that was installed stays
    // valid.
    static TShellOpenPageRegistry registry;
    TOpenPageRegistry::Install(&registry);
}
