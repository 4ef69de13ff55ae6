/*
 * Defines the four display hierarchies. Each CUpdater subclass decides which URLs its hierarchy
 * accepts, how many kids a node has and which URL is the kid at an index. GetKid passes each raw
 * kid through Collapse, which follows chains of nodes that have one accepted kid and joins their
 * labels, so a chain shows as a single row. The error, external and local updaters build on each
 * other: the error updater lists links under its top pseudo-folder and site kids elsewhere, the
 * external one turns site and file URLs away, and the local one keeps only outside file URLs with
 * references. NewUpdater and HierarchyTop pair an updater with its top, and FindDisplayParent
 * searches that pair depth-first.
 */
#include "site/window/commands/node_updaters.h"

#include <cstring>
#include <memory>

#include "site/Kernel/site_url.h"
#include "site/window/component/site_session.h"

namespace {
TSiteURL* AsSite(TURL* url) { return static_cast<TSiteURL*>(url); }
bool Named(TURL* url, const char* text) { return IsURLNamed(url, text); }
}  // namespace

TURL* CUpdater::GetKid(TURL* url, unsigned index, CString& label) {
    return Collapse(GetRawKid(url, index), label);
}

// HasSingleKid leaves the index of the one accepted kid. The base version answers 0, so the site
// hierarchy never collapses. Each skipped node adds its own text, then "/" unless that text
// already ends in "/", or "#" when the next URL is of type 'anch'. For example, a node "docs"
// leading to a single page adds "docs/".
TURL* CUpdater::Collapse(TURL* url, CString& label) {
    unsigned index = 0;
    while (url && HasSingleKid(url, index)) {
        TURL* next = GetRawKid(url, index);
        std::string own = url->GetAsString(0);
        label += own.c_str();
        if (own.empty() || own.back() != '/')
            label += next && next->GetType() == 'anch' ? "#" : "/";
        url = next;
    }
    return url;
}

// Only loaded URLs with an OK status show in the site's own hierarchy.
int CSiteNodeUpdater::Accept(TURL* url) { return url->IsStatusOK(0) && url->GetLoaded(); }
unsigned CSiteNodeUpdater::CountKids(TURL* url) { return static_cast<unsigned>(url->GetNumberOfKids()); }
TURL* CSiteNodeUpdater::GetRawKid(TURL* url, unsigned index) { return AsSite(url)->GetSiteKid(index); }

// A node is accepted when it or anything below it has references. The recursion calls Accept
// virtually, so in a derived updater the derived rules also filter each kid.
int CErrorNodeUpdater::Accept(TURL* url) {
    if (AsSite(url)->GetNumberOfRefs(0, 1))
        return 1;
    for (unsigned i = 0; i < CountKids(url); ++i)
        if (Accept(GetRawKid(url, i)))
            return 1;
    return 0;
}

// Under its top pseudo-folder the kids are the top's links. Everywhere else they are site kids.
unsigned CErrorNodeUpdater::CountKids(TURL* url) {
    return static_cast<unsigned>(Named(url, fTop) ? AsSite(url)->GetNumberOfLinks() : url->GetNumberOfKids());
}

TURL* CErrorNodeUpdater::GetRawKid(TURL* url, unsigned index) {
    return Named(url, fTop) ? AsSite(url)->GetLink(index) : AsSite(url)->GetSiteKid(index);
}

// A node that has references of its own is never collapsed, so it keeps its own row. Otherwise the
// node collapses only when exactly one raw kid is accepted, and that kid's index is left in index.
int CErrorNodeUpdater::HasSingleKid(TURL* url, unsigned& index) {
    if (AsSite(url)->GetNumberOfRefs(0, 1))
        return 0;
    unsigned accepted = 0;
    for (unsigned i = 0; i < CountKids(url); ++i)
        if (Accept(GetRawKid(url, i))) {
            index = i;
            ++accepted;
        }
    return accepted == 1;
}

CExternalNodeUpdater::CExternalNodeUpdater() : CExternalNodeUpdater(kExternalFolder) {}
// fRoot is read once, when the updater is constructed.
CExternalNodeUpdater::CExternalNodeUpdater(const char* top) : CErrorNodeUpdater(top), fRoot(SiteRootURL()) {}

bool CExternalNodeUpdater::IsMissingLocalError(TURL* url) {
    return url->GetService(0) == 'file' && !url->IsStatusOK(0) && MissingLocalsAreErrors();
}

// URLs within the site, file URLs and missing local files are turned away, unless the URL is the
// external pseudo-folder itself.
int CExternalNodeUpdater::Accept(TURL* url) {
    if ((fRoot && url->IsWithin(fRoot)) || url->GetService(0) == 'file' || IsMissingLocalError(url))
        return Named(url, kExternalFolder) ? CErrorNodeUpdater::Accept(url) : 0;
    return CErrorNodeUpdater::Accept(url);
}

// Passing kLocalFolder as top makes the inherited CountKids and GetRawKid list the local
// pseudo-folder's links.
CLocalNodeUpdater::CLocalNodeUpdater() : CExternalNodeUpdater(kLocalFolder) {}

// URLs within the site never pass. An outside URL passes when it has references and either its
// status is OK or missing local files are not counted as errors. Failing that, it passes when any
// raw kid passes.
int CLocalNodeUpdater::PassesLocalsTest(TURL* url) {
    if (fRoot && url->IsWithin(fRoot))
        return 0;
    if (AsSite(url)->GetNumberOfRefs(0, 1) && (url->IsStatusOK(0) || !MissingLocalsAreErrors()))
        return 1;
    for (unsigned i = 0; i < CountKids(url); ++i)
        if (PassesLocalsTest(GetRawKid(url, i)))
            return 1;
    return 0;
}

// The local pseudo-folder is judged only by the locals test. Any other URL must be an outside file
// URL that is not a missing-local error.
int CLocalNodeUpdater::Accept(TURL* url) {
    if (Named(url, kLocalFolder))
        return PassesLocalsTest(url);
    if ((fRoot && url->IsWithin(fRoot)) || url->GetService(0) != 'file' || IsMissingLocalError(url))
        return 0;
    return PassesLocalsTest(url);
}

// Any kind other than the three named, kOutsideFile included, gets a local updater. The caller
// owns the updater it receives.
CUpdater* NewUpdater(int kind) {
    switch (kind) {
    case kInSite: return new CSiteNodeUpdater;
    case kMissingLink: return new CErrorNodeUpdater;
    case kExternal: return new CExternalNodeUpdater;
    default: return new CLocalNodeUpdater;
    }
}

TURL* HierarchyTop(int kind) {
    switch (kind) {
    case kInSite: return SiteRootURL();
    case kMissingLink: return TSiteURL::CreateURL(kMissingLinksFolder, nullptr);
    case kExternal: return TSiteURL::CreateURL(kExternalFolder, nullptr);
    default: return TSiteURL::CreateURL(kLocalFolder, nullptr);
    }
}

namespace {
// Searches depth-first and returns the node whose kid, as GetKid gives it, is url. A URL that
// falls inside a collapsed chain is never matched, only the chain's end. A kid equal to its node
// is not searched again.
TURL* SearchParent(CUpdater& updater, TURL* node, TURL* url, int depth) {
    // Links can close a cycle in the missing and external hierarchies; no display is that deep.
    if (depth > 256)
        return nullptr;
    unsigned count = updater.CountKids(node);
    for (unsigned i = 0; i < count; ++i) {
        CString label;
        TURL* kid = updater.GetKid(node, i, label);
        if (!kid)
            continue;
        if (kid == url)
            return node;
        if (kid != node)
            if (TURL* found = SearchParent(updater, kid, url, depth + 1))
                return found;
    }
    return nullptr;
}
}  // namespace

TURL* FindDisplayParent(TURL* url, int kind) {
    TURL* top = HierarchyTop(kind);
    // A null URL, a missing top and the top itself all have no parent.
    if (!url || !top || url == top)
        return nullptr;
    std::unique_ptr<CUpdater> updater(NewUpdater(kind));
    return SearchParent(*updater, top, url, 0);
}

TURL* FindDisplayParent(TURL* url, bool anyKind) {
    if (!url)
        return nullptr;
    if (TURL* parent = FindDisplayParent(url, GetDisplayKind(url)))
        return parent;
    if (!anyKind)
        return nullptr;
    // Runs after the URL's own kind, which may therefore be searched twice.
    for (int kind : {kInSite, kMissingLink, kOutsideFile, kExternal})
        if (TURL* parent = FindDisplayParent(url, kind))
            return parent;
    return nullptr;
}

// Recurses through site kids and stops at the first URL with references.
bool HasReferencesBelow(TURL* url) {
    if (!url)
        return false;
    if (AsSite(url)->GetNumberOfRefs(0, 1))
        return true;
    for (unsigned long i = 0; i < url->GetNumberOfKids(); ++i)
        if (HasReferencesBelow(AsSite(url)->GetSiteKid(i)))
            return true;
    return false;
}

// Unlike HasReferencesBelow, the URL's own references do not count here, only those of its site
// kids and below.
bool IsExternalFolder(TURL* url) {
    if (!url)
        return false;
    if (IsURLNamed(url, kExternalFolder))
        return true;
    for (unsigned long i = 0; i < url->GetNumberOfKids(); ++i)
        if (HasReferencesBelow(AsSite(url)->GetSiteKid(i)))
            return true;
    return false;
}
