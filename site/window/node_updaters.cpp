/*
 * Decides which URLs of the site tree become nodes, and collapses chains of single accepted
 * children into one labelled node. GetKid takes the raw kid. Collapse then walks down while
 * HasSingleKid finds one child, adding each passed URL's text to the label. The site updater keeps
 * loaded URLs whose status is OK. The error updater keeps URLs with refs, or with any descendant
 * that has them, and reads its top folder's links instead of its kids. The external and local
 * updaters narrow that rule by service and site root.
 */
#include "site/window/node_updaters.h"

#include <cstring>

#include "site/Kernel/site_url.h"
#include "site/window/site_session.h"

namespace {
// static_cast does no check; every URL handed to these updaters is used as a TSiteURL.
TSiteURL* AsSite(TURL* url) { return static_cast<TSiteURL*>(url); }
bool Named(TURL* url, const char* text) { return IsURLNamed(url, text); }
}  // namespace

TURL* CUpdater::GetKid(TURL* url, unsigned index, CString& label) {
    return Collapse(GetRawKid(url, index), label);
}

// Each step appends the current URL's text, plus "/" unless the text already ends in one, or "#"
// when the next URL is an anchor. For example, "docs" with the single kid "img" gives "docs/"; if
// img's single kid is an 'anch', the label becomes "docs/img#".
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

int CSiteNodeUpdater::Accept(TURL* url) { return url->IsStatusOK(0) && url->GetLoaded(); }
unsigned CSiteNodeUpdater::CountKids(TURL* url) { return static_cast<unsigned>(url->GetNumberOfKids()); }
TURL* CSiteNodeUpdater::GetRawKid(TURL* url, unsigned index) { return AsSite(url)->GetSiteKid(index); }

// Accepts a URL with refs, or one with any accepted descendant, searching the whole subtree.
int CErrorNodeUpdater::Accept(TURL* url) {
    if (AsSite(url)->GetNumberOfRefs(0, 1))
        return 1;
    for (unsigned i = 0; i < CountKids(url); ++i)
        if (Accept(GetRawKid(url, i)))
            return 1;
    return 0;
}

unsigned CErrorNodeUpdater::CountKids(TURL* url) {
    // The top folder's children are its links; every other URL's children are its site kids.
    return static_cast<unsigned>(Named(url, fTop) ? AsSite(url)->GetNumberOfLinks() : url->GetNumberOfKids());
}

TURL* CErrorNodeUpdater::GetRawKid(TURL* url, unsigned index) {
    return Named(url, fTop) ? AsSite(url)->GetLink(index) : AsSite(url)->GetSiteKid(index);
}

// A URL with refs of its own is never collapsed. Otherwise index ends on the last accepted child,
// and the answer is true only when exactly one child was accepted.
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
CExternalNodeUpdater::CExternalNodeUpdater(const char* top) : CErrorNodeUpdater(top), fRoot(SiteRootURL()) {}

// A file URL whose status is not OK counts as an error only while MissingLocalsAreErrors holds.
bool CExternalNodeUpdater::IsMissingLocalError(TURL* url) {
    return url->GetService(0) == 'file' && !url->IsStatusOK(0) && MissingLocalsAreErrors();
}

int CExternalNodeUpdater::Accept(TURL* url) {
    // URLs in the site, file URLs and missing local files are left out, except the external folder
    // itself, which still follows the error rule.
    if ((fRoot && url->IsWithin(fRoot)) || url->GetService(0) == 'file' || IsMissingLocalError(url))
        return Named(url, kExternalFolder) ? CErrorNodeUpdater::Accept(url) : 0;
    return CErrorNodeUpdater::Accept(url);
}

CLocalNodeUpdater::CLocalNodeUpdater() : CExternalNodeUpdater(kLocalFolder) {}

int CLocalNodeUpdater::PassesLocalsTest(TURL* url) {
    // Nothing within the site root passes. A URL with refs passes only if its status is OK or
    // missing locals are not errors; otherwise any descendant that passes lets it pass.
    if (fRoot && url->IsWithin(fRoot))
        return 0;
    if (AsSite(url)->GetNumberOfRefs(0, 1) && (url->IsStatusOK(0) || !MissingLocalsAreErrors()))
        return 1;
    for (unsigned i = 0; i < CountKids(url); ++i)
        if (PassesLocalsTest(GetRawKid(url, i)))
            return 1;
    return 0;
}

int CLocalNodeUpdater::Accept(TURL* url) {
    // The local folder is judged by its subtree. Other URLs must be file URLs outside the root
    // that are not missing-local errors.
    if (Named(url, kLocalFolder))
        return PassesLocalsTest(url);
    if ((fRoot && url->IsWithin(fRoot)) || url->GetService(0) != 'file' || IsMissingLocalError(url))
        return 0;
    return PassesLocalsTest(url);
}
