#pragma once
// Files shown or placed by the editor that other programs may change while it runs: each view
// watches the file it shows, and image files placed in pages are entered, counted, in one
// process-wide table. When the editor becomes active again a changed file is offered for
// reload.
//
// Times are the file's modification time in nanoseconds, −1 when unknown; a check stamp names
// one round of checks, so a file is asked about at most once per round.

#include <cstdint>

#include "editor/foundation/urls/url_handle.h"

// Asks whether to reload; the message is the file's path followed by the question. Answers 1
// for Yes. Without an installed asker nothing is reloaded.
typedef int (*TReloadAsker)(const char* message);
void SetReloadAsker(TReloadAsker asker);

// A stamp later than every one made before.
int64_t NewCheckStamp();
// The modification time of the file, or −1 when its status cannot be read.
int64_t GetFileModTime(const char* path);

class TFileModWatcher {
public:
    TFileModWatcher();

    // 1 when the view should reload its file. A change seen without asking (ask 0, the editor
    // going inactive) stays pending and is asked about at the next check that asks.
    int Check(const TURLHandle& handle, int ask, int64_t stamp, int reloadWithoutAsking);

    TURLHandle url;
    int64_t modTime;
    int64_t lastCheck;
};

class TWatchedFile {
public:
    explicit TWatchedFile(const TURLHandle& handle);

    // 1 when the file changed since it was last seen and the user wants it reloaded.
    int CheckChanged(int ask, int64_t stamp);

    int32_t refCount;
    TURLHandle url;
    int64_t modTime;
    int64_t lastCheck;
};

void WatchFile(const TURLHandle& handle);
void UnwatchFile(const TURLHandle& handle);
// Checks every watched file and brings up to date the page views that show the ones the user
// wants reloaded.
void CheckWatchedFiles(int ask);
void UnwatchAllFiles();
unsigned long GetWatchedFileCount();
// The entry for a handle equal to the given one, or null.
TWatchedFile* FindWatchedFile(const TURLHandle& handle);

// 1 when the handle's URL lies within the URL of the path text or the key is −1; otherwise an
// alert names the URL and the answer is 0.
int CheckURLIsWithin(int key, const char* pathText, const TURLHandle& handle);
