#pragma once
// The four display hierarchies of a site (its own files, the missing links, the external URLs,
// the local files outside it): which URLs belong in each and what a URL's kids are there.

#include "platform/win32/cstring.h"
#include "site/Kernel/url_handle.h"

inline namespace brevane {
class TURL;
class TSiteURL;
}  // namespace brevane

class CUpdater {
public:
    virtual ~CUpdater() = default;
    virtual int Accept(TURL* url) = 0;
    virtual unsigned CountKids(TURL* url) = 0;
    // The raw kid, with the nodes that lead to a single kid skipped; their labels are appended.
    virtual TURL* GetKid(TURL* url, unsigned index, CString& label);
    virtual TURL* GetRawKid(TURL* url, unsigned index) = 0;
    virtual int HasSingleKid(TURL* url, unsigned& index) { return 0; }
    virtual TURL* Collapse(TURL* url, CString& label);
};

class CSiteNodeUpdater : public CUpdater {
public:
    int Accept(TURL* url) override;
    unsigned CountKids(TURL* url) override;
    TURL* GetRawKid(TURL* url, unsigned index) override;
};

class CErrorNodeUpdater : public CUpdater {
public:
    explicit CErrorNodeUpdater(const char* top = "/__Missing Links__/") : fTop(top) {}
    int Accept(TURL* url) override;
    unsigned CountKids(TURL* url) override;
    TURL* GetRawKid(TURL* url, unsigned index) override;
    int HasSingleKid(TURL* url, unsigned& index) override;

protected:
    const char* fTop;
};

class CExternalNodeUpdater : public CErrorNodeUpdater {
public:
    CExternalNodeUpdater();
    int Accept(TURL* url) override;

protected:
    explicit CExternalNodeUpdater(const char* top);
    // A 'file' URL whose file is missing while such files count as errors.
    bool IsMissingLocalError(TURL* url);
    TURL* fRoot;
};

class CLocalNodeUpdater : public CExternalNodeUpdater {
public:
    CLocalNodeUpdater();
    int Accept(TURL* url) override;
    int HasSingleKid(TURL* url, unsigned& index) override { return 0; }

private:
    int PassesLocalsTest(TURL* url);
};

// A new updater of the display kind's hierarchy (kInSite ... kOutsideFile of site_session.h).
CUpdater* NewUpdater(int kind);
// The top of a kind's hierarchy: the site root or one of the pseudo-folders.
TURL* HierarchyTop(int kind);
// The node under which the URL shows in the kind's hierarchy, NULL when none (the top itself).
TURL* FindDisplayParent(TURL* url, int kind);
// The URL's own kind first; with anyKind, then the kinds 0, 1, 3 and 2 in turn.
TURL* FindDisplayParent(TURL* url, bool anyKind);
// The URL has references, or some site kid has them, below it.
bool HasReferencesBelow(TURL* url);
// "/__External URL__/" itself, or a URL some site kid of which has references below it.
bool IsExternalFolder(TURL* url);
