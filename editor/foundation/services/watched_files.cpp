/*
 * Detects when files the editor shows or places have changed on disk by comparing nanosecond
 * modification times. Each view owns a TFileModWatcher, while placed images live in one
 * process-wide, reference-counted table of heap TWatchedFile entries. Both answer through
 * LookAgain, which holds a change back while not asking and otherwise consults the installed
 * reload asker. A stamp from NewCheckStamp names one round, and a repeated stamp is ignored, so a
 * round looks at each file once. CheckWatchedFiles runs a round over the table, then sends a
 * refresh notice for each file to be reloaded.
 */
#include "editor/foundation/services/watched_files.h"

#include <sys/stat.h>
#include <time.h>

#include <string>
#include <vector>

#include "editor/foundation/objects/zq_array.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/site_notice.h"
#include "platform/win32/cstring.h"

namespace {

enum { kReloadQuestion = 339, kOutsideFolder = 517 };

TReloadAsker gAsker = nullptr;
int64_t gLastStamp = 0;

TZQArray<TWatchedFile*>& WatchedFiles() {
    static TZQArray<TWatchedFile*> files;
    return files;
}

int64_t ModTimeOf(const TURLHandle& handle) {
    const char* path = handle.GetAsFilename(1);
    // A handle with no file name reads as −1, like an unreadable file.
    return path ? GetFileModTime(path) : -1;
}

int AskToReload(const TURLHandle& handle) {
    if (!gAsker)
        return 0;
    CString question;
    question.LoadString(kReloadQuestion);
    const char* path = handle.GetAsFilename(1);
    // Without a file name the question is asked with an empty path.
    return gAsker((CString(path ? path : "") + question).GetString());
}

// The answer of one look at a file: the remembered time follows the file, but a change seen
// while not asking stays to be asked about.
int LookAgain(const TURLHandle& handle, int ask, int reloadWithoutAsking, int64_t& modTime) {
    int64_t now = ModTimeOf(handle);
    // A change needs a known earlier time and a later current one, so a file that was unreadable
    // (−1) or whose time moved back is never a change. With 1000000000000000100 remembered and
    // 1000000000000000200 now, changed is 1.
    int changed = modTime != -1 && modTime < now;
    if (changed && !ask)
        return 0;
    int reload = changed && (reloadWithoutAsking || AskToReload(handle));
    // Recorded whatever the answer, so a change refused once is not asked about again.
    modTime = now;
    return reload;
}

}  // namespace

void SetReloadAsker(TReloadAsker asker) { gAsker = asker; }

int64_t NewCheckStamp() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t stamp = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    // If the clock has not moved past the last stamp, the last stamp plus one is used, so two
    // calls within one nanosecond still differ.
    gLastStamp = stamp > gLastStamp ? stamp : gLastStamp + 1;
    return gLastStamp;
}

int64_t GetFileModTime(const char* path) {
    struct stat status;
    if (stat(path, &status) != 0)
        return -1;
    // 1000000000 s and 100 ns give 1000000000000000100.
    return static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

TFileModWatcher::TFileModWatcher() : modTime(-1), lastCheck(-1) {}

int TFileModWatcher::Check(const TURLHandle& handle, int ask, int64_t stamp, int reloadWithoutAsking) {
    // A repeated stamp means this round already looked, so nothing is asked twice.
    if (stamp == lastCheck)
        return 0;
    lastCheck = stamp;
    // A handle without a URL makes the watcher forget what it watched.
    if (!handle.GetURL()) {
        url = TURLHandle::kEmpty;
        modTime = -1;
        return 0;
    }
    // A new URL only records its time, so the first sight of a file never reloads it.
    if (!(handle == url)) {
        url = handle;
        modTime = ModTimeOf(handle);
        return 0;
    }
    return LookAgain(handle, ask, reloadWithoutAsking, modTime);
}

TWatchedFile::TWatchedFile(const TURLHandle& handle)
    : refCount(1), url(handle), modTime(ModTimeOf(handle)), lastCheck(-1) {}

int TWatchedFile::CheckChanged(int ask, int64_t stamp) {
    if (stamp == lastCheck)
        return 0;
    lastCheck = stamp;
    return LookAgain(url, ask, 0, modTime);
}

void WatchFile(const TURLHandle& handle) {
    // Entries are matched by handle equality, so a second watch of the same file only counts up.
    if (TWatchedFile* file = FindWatchedFile(handle)) {
        ++file->refCount;
        return;
    }
    WatchedFiles().Append(new TWatchedFile(handle));
}

void UnwatchFile(const TURLHandle& handle) {
    TZQArray<TWatchedFile*>& files = WatchedFiles();
    for (unsigned long i = 0; i < files.GetNumberOfValues(); ++i) {
        TWatchedFile* file = files[i];
        if (!(file->url == handle))
            continue;
        // The entry is deleted only when its last watcher leaves; a handle that is not listed is
        // ignored.
        if (--file->refCount == 0) {
            files.RemoveAt(static_cast<unsigned>(i));
            delete file;
        }
        return;
    }
}

TWatchedFile* FindWatchedFile(const TURLHandle& handle) {
    TZQArray<TWatchedFile*>& files = WatchedFiles();
    for (unsigned long i = 0; i < files.GetNumberOfValues(); ++i) {
        if (files[i]->url == handle)
            return files[i];
    }
    return nullptr;
}

unsigned long GetWatchedFileCount() { return WatchedFiles().GetNumberOfValues(); }

void CheckWatchedFiles(int ask) {
    int64_t stamp = NewCheckStamp();
    std::vector<TURLHandle> changed;
    TZQArray<TWatchedFile*>& files = WatchedFiles();
    for (unsigned long i = 0; i < files.GetNumberOfValues(); ++i) {
        // All checks, with their questions, finish before any notice is sent.
        if (files[i]->CheckChanged(ask, stamp))
            changed.push_back(files[i]->url);
    }
    // The handles keep the URLs while the notices refresh the pages.
    for (const TURLHandle& url : changed)
        HandleSiteNotice('refh', url.GetURL(), nullptr, "");
}

void UnwatchAllFiles() {
    TZQArray<TWatchedFile*>& files = WatchedFiles();
    // Deletes every entry whatever its count, starting from the last.
    while (files.GetNumberOfValues()) {
        unsigned last = static_cast<unsigned>(files.GetNumberOfValues() - 1);
        delete files[last];
        files.RemoveAt(last);
    }
}

int CheckURLIsWithin(int key, const char* pathText, const TURLHandle& handle) {
    // Key −1 skips the test entirely.
    if (key == -1)
        return 1;
    TURLHandle folder(pathText, nullptr);
    TURL* url = handle.GetURL();
    // A handle or folder without a URL falls through to the alert.
    if (url && folder.GetURL() && url->IsWithin(folder.GetURL()))
        return 1;
    CString format, message;
    format.LoadString(kOutsideFolder);
    const char* text = handle.GetAsString(0);
    // A handle with no text is named as an empty string.
    message.Format(format, text ? text : "");
    TAlert(message, 1, TAlert::kOKAlert, 1);
    return 0;
}
