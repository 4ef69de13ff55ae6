#pragma once
// The register of open page windows: one record a window, keyed by its root manager, so that the
// windows of one file stay in step. A command in one window marks the others of the file stale
// against it; bringing them in step rebuilds each stale page from the window it is stale against.

#include "editor/foundation/urls/url_handle.h"

class CPageDoc;
class TRootManager;

struct OpenPageRecord {
    TRootManager* root;
    TRootManager* staleAgainst;  // null while the window is current
    TURLHandle url;
    CPageDoc* document;
};

// A window of the document begins: stale against a current window of the same file, if any,
// and brought in step at once.
void RegisterOpenPage(TRootManager* root, CPageDoc* document);
// The window goes. Windows stale against it are brought up to date from it first, so that none
// is left holding older content that a save would write.
void RemoveOpenPageRecord(TRootManager* root);
OpenPageRecord* FindOpenPageRecord(TRootManager* root);
bool IsOpenPage(TRootManager* root);
bool IsOpenPageStale(TRootManager* root);
// The root of the first current window of the file; null when none.
TRootManager* FindCurrentOpenPage(const TURLHandle& url);
// A command changed the window's page: the current other windows of its file go stale.
void MarkPageChanged(TRootManager* root);
// Every stale window of the file is rebuilt from the window it is stale against.
void SyncOpenPagesWithURL(const TURLHandle& url);
// The same file: both URLs real (placeholders of unsaved pages never match) and one file name.
bool SameFileURL(const TURLHandle& a, const TURLHandle& b);

// Makes the register the one root managers ask.
void InstallOpenPageRegistry();
