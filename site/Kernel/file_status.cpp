// The file status of site URLs: read from the disk on demand into the URL's status block, at
// most once per loading run while the cache switch is on.
#include "site/Kernel/url.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>

#include "platform/win32/path_form.h"
#include "site/Kernel/brevane_component.h"
#include "site/Kernel/pdf/pdf_url_collector.h"

inline namespace brevane {

int TURL::gUseCache = 0;
int32_t TURL::gStaleIfTimeStampedBefore = -1;

namespace {

int32_t Now() { return static_cast<int32_t>(std::time(nullptr)); }

// Names are case-sensitive here: a name found on the disk has its exact case, and a name that
// differs in case names another file.
void ReadFileStatus(const char* path, bool isRoot, TURL::TStatusBlock& status) {
    int32_t stamp = status.stamp;
    status = TURL::TStatusBlock();
    status.stamp = stamp;
    struct stat info;
    if (!path || !*path || stat(path, &info) != 0)
        return;
    status.exists = status.exactCase = status.acceptableCase = 1;
    if (isRoot) {
        status.modifiable = 1;
        status.modDate = Now();
        return;
    }
    status.modifiable = access(path, W_OK) == 0;
    status.size = static_cast<uint32_t>(info.st_size);
    status.modDate = static_cast<int32_t>(info.st_mtime);
}

bool IsInDocumentAnchor(const TURL* url) {
    return url->GetType() == 'anch' && url->GetFile().IsEmpty() && url->IsFile(0) && url->GetParent() &&
           url->IsRelative() && url->GetNumberOfPathComponents() == 0;
}

// The folder above the URL as the case walk goes: the parent, or the parent's local alias.
TURL* FolderAbove(TURL* url) {
    TURL* parent = url->GetParent();
    return parent && parent->GetThisLocalAlias() ? parent->GetThisLocalAlias() : parent;
}

}  // namespace

TURL* TURL::StatusHolder() {
    TURL* url = this;
    while (IsInDocumentAnchor(url))
        url = url->fParent;
    return url;
}

void TURL::ReadStatus() {
    if (fStatus.stamp == -1)
        UpdateModDate();
}

int TURL::UpdateModDate() {
    if (IsInDocumentAnchor(this))
        return 0;
    if (gUseCache && fStatus.stamp != -1 && fStatus.stamp >= gStaleIfTimeStampedBefore)
        return 0;
    fStatus.stamp = Now();
    int32_t before = fStatus.modDate;
    const TURL* source = fLocalAlias ? fLocalAlias : this;
    // What lies on another host (or behind another scheme) is not a file of this machine: its
    // path is never looked up on the local disk.
    TToken host = source->GetHost(1);
    bool local = source->GetService(1) == 'file' &&
                 (host.IsEmpty() || !strcasecmp(host.GetString(), "localhost"));
    if (!local && !HasLocalAlias()) {
        fStatus = TStatusBlock();
        fStatus.stamp = Now();
        return fStatus.modDate == before;
    }
    std::string name = source->GetAsFilename(1);
    ReadFileStatus(name.c_str(), !source->fParent && PathRootLength(name.c_str()) == static_cast<int>(name.size()),
                   fStatus);
    // A portable document whose permissions forbid editing may not be changed. Where the
    // document library cannot tell (it does not start, or cannot read the file), the file's own
    // permission stands, and a job on the file then says why it failed.
    if (fStatus.modifiable && GetType() == 'pdf ') {
        try {
            if (IsPortableDocument(name.c_str()) && DocumentForbidsEditing(name.c_str()))
                fStatus.modifiable = 0;
        } catch (long) {
        }
    }
    return fStatus.modDate == before;
}

int TURL::CheckModDateCurrent() {
    TURL* holder = StatusHolder();
    holder->ReadStatus();
    struct stat info;
    return stat(holder->GetAsFilename(1), &info) == 0 && static_cast<int32_t>(info.st_mtime) == holder->fStatus.modDate;
}

TURL::EStatus TURL::GetStatus(int) {
    TURL* holder = StatusHolder();
    holder->ReadStatus();
    return holder->fStatus.exists && holder->HasAcceptableCase() ? kOK : kMissing;
}

int32_t TURL::GetModDate() {
    TURL* holder = StatusHolder();
    holder->ReadStatus();
    return holder->fStatus.modDate;
}

uint32_t TURL::GetFileSizeInBytes() {
    TURL* holder = StatusHolder();
    holder->ReadStatus();
    return holder->fStatus.size;
}

int TURL::CanBeModified(int refresh) {
    TURL* holder = StatusHolder();
    if (refresh)
        holder->fStatus.stamp = -1;
    holder->ReadStatus();
    return holder->fStatus.modifiable;
}

int TURL::CaseAlongPath(int32_t TStatusBlock::*flag) {
    for (TURL* url = StatusHolder(); url; url = FolderAbove(url)) {
        url->ReadStatus();
        if (!(url->fStatus.*flag))
            return 0;
    }
    return 1;
}

int TURL::HasCorrectCase() { return CaseAlongPath(&TStatusBlock::exactCase); }

int TURL::HasAcceptableCase() {
    return CBrevaneComponent::IsCaseSensitive() ? HasCorrectCase() : CaseAlongPath(&TStatusBlock::acceptableCase);
}

void TURL::InvalidateModDate() {
    int32_t stamp = fStatus.stamp;
    fStatus = TStatusBlock();
    fStatus.stamp = stamp;
}

void TURL::SetUseCache(int on) {
    gUseCache = on;
    if (on)
        gStaleIfTimeStampedBefore = Now();
}

// Roots on network servers, which a site's root would let through unasked, do not occur here.
void TURL::SetRootOK(const TURL*) {}

}  // namespace brevane
