/*
 * Keeps and answers a URL's file facts (existence, case, writability, size, modification time),
 * gathered by a TFileProbe and stamped with the time of gathering. A stamp of -1 means not
 * gathered, and every answer gathers on demand. With the cache on, facts stamped at or after the
 * moment SetUseCache turned it on count as current and are not gathered again. A URL that is only
 * an anchor in its parent's page answers with its parent's facts.
 */
#include "editor/foundation/urls/url_status.h"

#include <sys/stat.h>

#include <ctime>

#include "editor/foundation/urls/file_probe.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/urls/url.h"

int TURL::gUseCache = 0;
int32_t TURL::gStaleIfTimeStampedBefore = 0;

namespace {

// Seconds since the epoch, cut to 32 bits.
int32_t Now() { return static_cast<int32_t>(std::time(nullptr)); }

// A file URL that is only an anchor of its parent's file ("#part" relative to a page).
bool IsAnchorOnly(TURL* url) {
    return url->IsRelative() && url->GetParent() && url->IsFile(1) && url->GetNumberOfPathComponents() == 0 &&
           url->GetFile().IsEmpty() && !url->GetAnchor().IsEmpty();
}

// The URL that holds the file whose facts are asked for.
TURL* Holder(TURL* url) { return IsAnchorOnly(url) ? url->GetParent() : url; }

bool FactsCurrent(const TURL* url) {
    // With the cache off no facts are current, so UpdateModDate always probes again.
    return url->statusStamp != -1 && TURL::gUseCache && url->statusStamp >= TURL::gStaleIfTimeStampedBefore;
}

void GatherWhenMissing(TURL* url) {
    if (url->statusStamp == -1)
        url->UpdateModDate();
}

// The fact holds for the URL and every folder above it.
int EveryLevelHas(TURL* url, int TURL::*fact) {
    // The walk goes up through GetParentFolder, so a folder with a local alias is checked as the
    // alias; the first level lacking the fact gives 0.
    for (TURL* level = Holder(url); level; level = GetParentFolder(level)) {
        GatherWhenMissing(level);
        if (!(level->*fact))
            return 0;
    }
    return 1;
}

}  // namespace

CString GetResolvedFilename(TURL* url) {
    try {
        const char* name = url->GetAsFilename(1);
        return CString(name ? name : "");
    } catch (long) {
        return CString();
    }
}

TURL* GetParentFolder(TURL* url) {
    TURL* parent = url ? url->GetParent() : nullptr;
    if (parent && parent->GetThisLocalAlias())
        return parent->GetThisLocalAlias();
    return parent;
}

int TURL::UpdateModDate() {
    if (IsAnchorOnly(this) || FactsCurrent(this))
        return 0;
    int32_t previous = modDate;
    // The stamp is set before probing, so the facts count as gathered even when the probe finds no
    // file.
    statusStamp = Now();
    TURL* subject = GetThisLocalAlias() ? GetThisLocalAlias() : this;
    TFileProbe probe(subject, &exists, &correctCase, &acceptableCase, &writable, &size, &modDate);
    probe.Classify();
    // 1 when the probe finds the same time: 100 before and 100 after answers 1.
    return modDate == previous;
}

TURL::EStatus TURL::GetStatus(int refresh) {
    TURL* holder = Holder(this);
    // An anchor-only URL asks for fresh facts, but current facts still win on the next line.
    if (holder != this)
        refresh = 1;
    if (FactsCurrent(holder))
        refresh = 0;
    // Only a file last seen missing is probed again; one that existed keeps its facts.
    if (refresh && !holder->exists)
        holder->statusStamp = -1;
    GatherWhenMissing(holder);
    return holder->exists && holder->HasAcceptableCase() ? kStatusOK : kStatusMissing;
}

int TURL::IsStatusOK(int refresh) { return GetStatus(refresh) == kStatusOK; }

int32_t TURL::GetModDate() {
    TURL* holder = Holder(this);
    GatherWhenMissing(holder);
    return holder->modDate;
}

uint32_t TURL::GetFileSizeInBytes() {
    TURL* holder = Holder(this);
    GatherWhenMissing(holder);
    return holder->size;
}

int TURL::CanBeModified(int refresh) {
    TURL* holder = Holder(this);
    // Non-current facts are dropped whether or not the file existed.
    if (refresh && !FactsCurrent(holder))
        holder->statusStamp = -1;
    GatherWhenMissing(holder);
    return holder->writable;
}

int TURL::CanDirectoryContentsBeModified(int refresh) { return CanBeModified(refresh); }

int TURL::HasCorrectCase() { return EveryLevelHas(this, &TURL::correctCase); }

int TURL::HasAcceptableCase() {
    if (TPreferences::GetCaseSensitive())
        return HasCorrectCase();
    return EveryLevelHas(this, &TURL::acceptableCase);
}

int TURL::CheckModDateCurrent() {
    TURL* holder = Holder(this);
    GatherWhenMissing(holder);
    CString name = GetResolvedFilename(holder);
    struct stat info;
    // 0 when the name cannot be built or stat fails, else whether the time on disk equals the one
    // remembered.
    return !name.IsEmpty() && stat(name, &info) == 0 && static_cast<int32_t>(info.st_mtime) == holder->modDate;
}

const char* TURL::GetStatusName(int status) {
    static const char* const kNames[] = {"Unknown", "OK", "Missing", "Unreachable"};
    return status >= 0 && status < 4 ? kNames[status] : "????";
}

void TURL::SetUseCache(int on) {
    gUseCache = on;
    // Turning the cache on makes every fact gathered before this second stale; turning it off
    // keeps the old stamp.
    if (on)
        gStaleIfTimeStampedBefore = Now();
}
