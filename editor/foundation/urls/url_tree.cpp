// Resolution of URLs through their parents, comparison, the within-test and the reduction of
// new URLs into the tree of directory URLs.

#include <algorithm>
#include <cstring>

#include "editor/foundation/urls/url.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/urls/url_scheme.h"
#include "editor/foundation/urls/url_table.h"
#include "editor/foundation/urls/url_text.h"
#include "platform/win32/path_form.h"

namespace {

// A token counts as a parent step only when its text is exactly ".."; a token without text never
// does.
bool IsDotDot(const TToken& token)
{
    const char* text = token.GetString();
    return text && strcmp(text, "..") == 0;
}

// Indices below zero mean the field is absent: two absent fields agree, one absent and one present
// differ, and two present ones agree when their tokens are equal.
bool SameToken(const TExpansion& a, long ia, const TExpansion& b, long ib)
{
    if (ia < 0 || ib < 0)
        return ia < 0 && ib < 0;
    return *a.tokens[ia] == *b.tokens[ib];
}

// A ".." cancels the component before it; those that remain above a root are dropped, since
// nothing lies above the root of a server or of the file system.
void FoldParentSteps(TExpansion& e, bool rooted)
{
    // Nothing changes when there is no path or no ".." in it, so most expansions skip the rebuild.
    TFieldMap& m = e.map;
    if (m.innerPath < 0 ||
        std::none_of(e.tokens.begin() + m.innerPath, e.tokens.begin() + m.outerPath + 1,
                     [](const TToken* c) { return IsDotDot(*c); }))
        return;
    std::vector<const TToken*> kept;
    // Walks from the root end inward, so kept holds components root first. A ".." pops the last
    // kept name. A ".." with nothing kept is dropped when rooted and kept otherwise. Example,
    // rooted, innermost first [b, .., a]: a is kept, ".." pops it, b is kept, giving [b]. Relative
    // [x, .., ..] keeps both steps, since a ".." never pops another ".." and stays ahead of x.
    for (long i = m.outerPath; i >= m.innerPath; --i) {
        const TToken* c = e.tokens[i];
        if (IsDotDot(*c) && !kept.empty() && !IsDotDot(*kept.back()))
            kept.pop_back();
        else if (!(IsDotDot(*c) && rooted && kept.empty()))
            kept.push_back(c);
    }
    // delta is the change in path length; it is negative or zero, because folding only removes
    // components.
    long oldCount = m.outerPath - m.innerPath + 1;
    long delta = static_cast<long>(kept.size()) - oldCount;
    // Query, anchor and file lie before innerPath and keep their places. The kept path is put back
    // innermost first, followed by port, host and scheme.
    std::vector<const TToken*> tokens(e.tokens.begin(), e.tokens.begin() + m.innerPath);
    tokens.insert(tokens.end(), kept.rbegin(), kept.rend());
    tokens.insert(tokens.end(), e.tokens.begin() + m.outerPath + 1, e.tokens.end());
    e.tokens.swap(tokens);
    // Only the fields outside the path move. Example: three components folding to one give delta
    // -2, so a host at index 5 moves to 3.
    for (long* index : {&m.port, &m.host, &m.scheme}) {
        if (*index >= 0)
            *index += delta;
    }
    // innerPath keeps its value when something is kept, because the path still starts at the same
    // index.
    if (kept.empty())
        m.innerPath = m.outerPath = -1;
    else
        m.outerPath += delta;
}

}  // namespace

// Tokens go in innermost first: query, anchor, file, this URL's path, then each parent's path,
// then port, host and scheme. Each field's index is recorded in the map, and "-1" marks a field
// that is absent.
void ExpandURL(const TURL& url, TExpansion& out, int followAliases)
{
    // Clearing keeps the vector's capacity, so the static expansions in Match reuse their storage.
    out.tokens.clear();
    out.tokens.reserve(16);
    out.map = TFieldMap();
    std::vector<const TToken*>& t = out.tokens;
    TFieldMap& m = out.map;
    auto push = [&t](const TToken* token) {
        t.push_back(token);
        return static_cast<long>(t.size() - 1);
    };
    // Each fPath is walked from its last element back, so that element is the innermost. innerPath
    // is set only by the first component pushed, while outerPath follows every later one.
    auto pushPath = [&](const TURL& u) {
        for (unsigned long i = u.fPath.GetNumberOfValues(); i-- > 0;) {
            long at = push(&u.fPath[i]);
            if (m.innerPath < 0)
                m.innerPath = at;
            m.outerPath = at;
        }
    };
    // Port goes in before host so that, read from the root end, host comes first.
    auto pushServer = [&](const TURL& root) {
        if (!root.fPort.IsEmpty())
            m.port = push(&root.fPort);
        if (!root.fHost.IsEmpty())
            m.host = push(&root.fHost);
    };
    // The 'file' service writes no scheme token. BuildResolvedString then relies on AddFileScheme
    // when the scheme index is absent.
    auto pushScheme = [&](TURL::EServiceType service) {
        if (service != 'file') {
            if (const TToken* name = GetServiceName(service))
                m.scheme = push(name);
        }
    };

    if (!url.fQuery.IsEmpty())
        m.query = push(&url.fQuery);
    if (!url.fAnchor.IsEmpty())
        m.anchor = push(&url.fAnchor);
    const TToken* file = url.fFile.IsEmpty() ? nullptr : &url.fFile;
    // An anchor or query under a page, with no path of its own, names a place in that page.
    if (!file && url.fRelative && url.fType != 'dir ' && !url.fPath.GetNumberOfValues() &&
        url.fParent && !url.fParent->fFile.IsEmpty())
        file = &url.fParent->fFile;
    if (file)
        m.file = push(file);
    pushPath(url);

    bool rooted = !url.fRelative;
    if (rooted) {
        pushServer(url);
        pushScheme(url.fService);
        TURL::EServiceType s = url.fService;
        // These services resolve with relative set, so BuildExpandedText writes no leading slash
        // before their path.
        m.relative = s == 'mail' || s == 'news' || s == 'snws' || s == 'tlnt';
    } else {
        TURL::EServiceType service = url.fService;
        bool aliasUsed = false;
        m.relative = 1;
        // At most one alias is followed, and only when followAliases is set; the alias takes the
        // parent's place and its own parents are walked. The walk stops at the first absolute URL,
        // which supplies the server. A chain that ends without one leaves the expansion relative,
        // and its ".." steps are kept.
        for (const TURL* p = url.fParent; p;) {
            if (followAliases && !aliasUsed && p->fLocalAlias) {
                p = p->fLocalAlias;
                aliasUsed = true;
                continue;
            }
            pushPath(*p);
            service = p->fService;
            if (!p->fRelative) {
                pushServer(*p);
                m.relative = 0;
                rooted = true;
                break;
            }
            p = p->fParent;
        }
        pushScheme(service);  // of the last URL seen
    }
    FoldParentSteps(out, rooted);
}

std::string BuildExpandedText(const TExpansion& e, bool withServer)
{
    const TFieldMap& m = e.map;
    std::string text;
    if (withServer) {
        if (m.scheme >= 0)
            text += std::string(e.tokens[m.scheme]->GetString()) + ":";
        if (m.host >= 0)
            text += std::string("//") + e.tokens[m.host]->GetString();
        if (m.port >= 0)
            text += std::string(":") + e.tokens[m.port]->GetString();
    }
    unsigned long count = e.PathCount();
    for (unsigned long i = 0; i < count; ++i) {
        // Only an absolute expansion gets a slash before its first component.
        if (i > 0 || !m.relative)
            text += '/';
        text += e.PathFromRoot(i).GetString();
    }
    // A relative text with no path, and no host written, gets no slash before the file or at the
    // end, so a lone file such as "x.html" stays as it is.
    bool noSlash = m.relative && !count && !(withServer && m.host >= 0);
    if (m.file >= 0) {
        if (!noSlash)
            text += '/';
        text += e.tokens[m.file]->GetString();
    } else if (!noSlash) {
        text += '/';
    }
    if (m.anchor >= 0)
        text += std::string("#") + e.tokens[m.anchor]->GetString();
    if (m.query >= 0)
        text += std::string("?") + e.tokens[m.query]->GetString();
    // Only texts that write no scheme or host are guarded against reading as rooted.
    if (m.relative && (!withServer || (m.scheme < 0 && m.host < 0)))
        KeepRelative(text);
    // The length is checked once, after the whole text is built.
    if (text.size() > TURL::kMaxURLText)
        throw kThrownURLTooLong;
    return text;
}

// The tokens are copied innermost first. An expansion longer than capacity throws instead of being
// cut short.
unsigned long TURL::GetExpandedTokens(const TToken** tokens, unsigned long capacity,
                                      TFieldMap& fieldMap, int followAliases) const
{
    TExpansion e;
    ExpandURL(*this, e, followAliases);
    if (e.tokens.size() > capacity)
        throw kThrownURLTooLong;
    std::copy(e.tokens.begin(), e.tokens.end(), tokens);
    fieldMap = e.map;
    return e.tokens.size();
}

// Aliases are not followed. A text without a scheme token is given the file scheme; escaped picks
// the escaped text over the unescaped one.
const char* TURL::BuildResolvedString(int escaped) const
{
    TExpansion e;
    ExpandURL(*this, e, 0);
    std::string text = BuildExpandedText(e, true);
    if (e.map.scheme < 0)
        AddFileScheme(text);
    return escaped ? SetURLText(text.c_str()) : UnEscape(text.c_str());
}

// Aliases are followed here, unlike in the URL texts. Each folder is followed by the platform
// separator, and the result holds no scheme, server, anchor or query.
const char* TURL::BuildResolvedFilename() const
{
    TExpansion e;
    ExpandURL(*this, e, 1);
    std::string text;
    if (!ParentsRelative())
        text += kPathSeparator;
    for (unsigned long i = 0; i < e.PathCount(); ++i)
        text += std::string(e.PathFromRoot(i).GetString()) + kPathSeparator;
    if (e.map.file >= 0)
        text += e.tokens[e.map.file]->GetString();
    if (text.size() > kMaxURLText)
        throw kThrownURLTooLong;
    return UnEscape(text.c_str());
}

// The server fields are left out, so the text begins at the path.
const char* TURL::GetServerString(int escaped) const
{
    TExpansion e;
    ExpandURL(*this, e, 0);
    std::string text = BuildExpandedText(e, false);
    return escaped ? SetURLText(text.c_str()) : UnEscape(text.c_str());
}

const char* TURL::GetRelativeTo(const TURL* base) const
{
    // The full escaped text is answered when there is no base, when this URL is absolute with no
    // parent, or when its parents are relative.
    if (!base || (!fParent && !fRelative) || ParentsRelative())
        return GetEscapedString(1);
    TExpansion a, b;
    ExpandURL(*this, a, 0);
    ExpandURL(*base, b, 0);
    // A relative answer needs the same scheme, host and port, both present or both absent, and the
    // same relativeness.
    if (!SameToken(a, a.map.scheme, b, b.map.scheme) || !SameToken(a, a.map.host, b, b.map.host) ||
        !SameToken(a, a.map.port, b, b.map.port) || a.map.relative != b.map.relative)
        return GetEscapedString(1);
    bool hostsShared = a.map.host >= 0;
    unsigned long na = a.PathCount(), nb = b.PathCount(), common = 0;
    // Counts the folders both share from the root. Sharing no folder and no host also falls back
    // to the full text.
    if (na || nb || hostsShared) {
        while (common < na && common < nb && a.PathFromRoot(common) == b.PathFromRoot(common))
            ++common;
        if (!common && !hostsShared)
            return GetEscapedString(1);
    }

    TExpansion r;
    r.map.relative = 1;
    auto push = [&r](const TToken* token) {
        r.tokens.push_back(token);
        return static_cast<long>(r.tokens.size() - 1);
    };
    if (a.map.query >= 0)
        r.map.query = push(a.tokens[a.map.query]);
    if (a.map.anchor >= 0)
        r.map.anchor = push(a.tokens[a.map.anchor]);
    // ups is the number of base folders below the shared ones; each becomes one parent token.
    // Example: this URL with path [x, y] and file f.html, against a base with path [x, z], has
    // common 1 and ups 1. The text is the parent token, then "y", then "f.html".
    unsigned long ups = nb - common;
    // An anchor in the very page the base names drops the file, leaving only "#anchor".
    bool sameFileAnchor = a.map.file >= 0 && a.map.anchor >= 0 && na == common && !ups &&
                          SameToken(a, a.map.file, b, b.map.file);
    if (a.map.file >= 0 && !sameFileAnchor)
        r.map.file = push(a.tokens[a.map.file]);
    auto pushPath = [&](const TToken* token) {
        long at = push(token);
        if (r.map.innerPath < 0)
            r.map.innerPath = at;
        r.map.outerPath = at;
    };
    // This URL's own folders below the shared ones are pushed innermost first. The parent tokens
    // come after them, so they read first from the root end.
    for (unsigned long i = na; i-- > common;)
        pushPath(&a.PathFromRoot(i));
    for (unsigned long i = 0; i < ups; ++i)
        pushPath(&GetParentToken());
    // A bare "#" or "?" text read against a page names a place in that page, not in its folder.
    if (r.map.file < 0 && r.map.outerPath < 0 && (r.map.anchor >= 0 || r.map.query >= 0) && !sameFileAnchor &&
        b.map.file >= 0)
        return GetEscapedString(1);
    std::string text = BuildExpandedText(r, false);
    // An empty text means the base's own folder, written "./".
    return SetURLText(text.empty() ? "./" : text.c_str());
}

int TURL::Match(const char* text, TURL* parent) const
{
    // A text that cannot be made into a URL (a thrown long) matches nothing.
    try {
        TURL other(text, parent);
        return Match(other);
    } catch (long) {
        return 0;
    }
}

int TURL::Match(const TURL& other) const
{
    if (this == &other)
        return 1;
    // Anchor, query and service must agree exactly before anything else is compared.
    if (fAnchor != other.fAnchor || fQuery != other.fQuery || fService != other.fService)
        return 0;
    if (!fFile.IsEmpty() && !other.fFile.IsEmpty() && fFile != other.fFile)
        return 0;
    // When both URLs are absolute, or neither has a parent, their own fields are the whole URL and
    // are compared without expanding.
    if ((!fRelative && !other.fRelative) || (!fParent && !other.fParent)) {
        return fRelative == other.fRelative && fFile == other.fFile && fHost == other.fHost &&
               fPort == other.fPort && fPath == other.fPath;
    }
    // Under the same parent, only the parts below it can differ.
    if (fRelative && other.fRelative && fParent == other.fParent)
        return fFile == other.fFile && fPath == other.fPath;
    // Folders of different names differ wherever they hang: the innermost names decide before
    // the whole expansions are compared.
    unsigned long na = fPath.GetNumberOfValues(), nb = other.fPath.GetNumberOfValues();
    // A last component that is not ".." survives folding as the innermost path token. Two
    // different ones therefore make the expansions differ, and the expansion is not needed.
    if (na && nb && fPath[na - 1] != other.fPath[nb - 1] && !IsDotDot(fPath[na - 1]) &&
        !IsDotDot(other.fPath[nb - 1]))
        return 0;
    // Kept between calls: the table compares often, and the expansions then allocate nothing.
    static TExpansion a, b;
    ExpandURL(*this, a, 0);
    ExpandURL(other, b, 0);
    // Equal maps mean each field sits at the same index with the same relativeness, so comparing
    // the tokens pairwise is enough.
    if (a.tokens.size() != b.tokens.size() || !(a.map == b.map))
        return 0;
    for (size_t i = 0; i < a.tokens.size(); ++i) {
        if (*a.tokens[i] != *b.tokens[i])
            return 0;
    }
    return 1;
}

int TURL::IsWithin(const TURL* other) const
{
    if (!other)
        return 0;
    if (other == this)
        return 1;
    // With no target given, RemapBaseURL only tests the relation and changes nothing.
    return const_cast<TURL*>(this)->RemapBaseURL(other, nullptr);
}

int TURL::RemapBaseURL(const TURL* from, TURL* to)
{
    if (GetService(1) != from->GetService(1))
        return 0;
    // Fast case: from is on the parent chain. With a target, only the link just below from is
    // rehung onto to.
    for (TURL* u = this; u->fParent; u = u->fParent) {
        if (u->fParent == from) {
            if (to)
                u->SetParent(to);
            return 1;
        }
    }
    TExpansion a, f;
    ExpandURL(*this, a, 0);
    ExpandURL(*from, f, 0);
    size_t na = a.tokens.size(), nf = f.tokens.size();
    if (nf > na)
        return 0;
    for (size_t k = 0; k < nf; ++k) {
        if (*f.tokens[nf - 1 - k] != *a.tokens[na - 1 - k])
            return 0;
    }
    if (!to)
        return 1;

    // This URL becomes a standalone absolute URL. It takes to's service and server, then to's
    // folders followed by its own folders below from, and it is rehashed for its new text.
    TExpansion t;
    ExpandURL(*to, t, 0);
    TZQArray<TToken> path;
    for (unsigned long i = 0; i < t.PathCount(); ++i)
        path.Append(t.PathFromRoot(i));
    for (unsigned long i = f.PathCount(); i < a.PathCount(); ++i)
        path.Append(a.PathFromRoot(i));
    TToken host = t.map.host >= 0 ? *t.tokens[t.map.host] : TToken();
    TToken port = t.map.port >= 0 ? *t.tokens[t.map.port] : TToken();
    fService = to->GetService(1);
    fPath = path;
    fHost = host;
    fPort = port;
    SetParent(nullptr);
    fRelative = 0;
    ComputeHashValue();
    return 1;
}

void TURL::SetParent(TURL* newParent)
{
    // Whether this URL is among its parent's kids is known, so a folder of many files is
    // neither searched to add one nor, but from its newest kid back, to take one out.
    if (fParent == newParent && (fListed || !newParent))
        return;
    // Removal searches the kids from the newest back and removes only the first match.
    if (fParent && fListed) {
        TZQArray<TURL*>& kids = fParent->fKids;
        for (unsigned long i = kids.GetNumberOfValues(); i-- > 0;) {
            if (kids[i] == this) {
                kids.RemoveAt(static_cast<unsigned>(i));
                break;
            }
        }
    }
    fListed = false;
    fParent = newParent;
    if (newParent) {
        newParent->fKids.Append(this);
        fListed = true;
    }
}

void TURL::Reparent(TURL* newParent)
{
    // Collects every filed URL below this one, except this URL and the new parent.
    TURLTable* table = GetURLTable();
    std::vector<TURL*> moved;
    unsigned long index = 0;
    while (TURL* u = static_cast<TURL*>(table->GetNextRecord(index))) {
        if (u != this && u != newParent && u->IsWithin(this))
            moved.push_back(u);
    }
    // What lies below changes its resolved URL, and with it the hash it is filed under.
    for (TURL* u : moved)
        TakeOutOfURLTable(u);
    for (TURL* u : moved) {
        if (!u->IsWithin(this))  // moved with a folder above it
            continue;
        // Climbs to the URL hanging directly below this one and rehangs only that link. Its
        // descendants move with it.
        TURL* below = u;
        while (below->fParent && below->fParent != this)
            below = below->fParent;
        if (below != newParent)
            below->SetParent(newParent);
    }
    // Hashes are recomputed only after every link has moved, because a URL's hash depends on all
    // of its parents.
    for (TURL* u : moved) {
        u->ComputeHashValue();
        PutIntoURLTable(u);
    }
}

TURL* TURL::MakeDirectoryURL(const TToken& component, TURL* parent, EServiceType service)
{
    TURL* dir = new TURL;
    dir->SetDirectoryFields(component, service, parent, 1);
    // The table's equal folder is answered when there is one; otherwise the fresh one is adopted.
    return InternParentURL(dir, false);
}

void TURL::SetDirectoryFields(const TToken& component, EServiceType service, TURL* parent,
                              int relative)
{
    fPath.Resize(0);
    fPath.Append(component);
    fType = 'dir ';
    fService = service;
    fRelative = relative;
    SetParent(parent);
    // The hash is computed last, once path, type, service and parent are all set.
    ComputeHashValue();
}

// The new URL is not filed in the table. It copies this URL's service, relativeness and server,
// and it takes this URL's parent only when it is relative.
TURL* TURL::MakeSibling(const TZQArray<TToken>& path, const TToken& file, ENodeType type) const
{
    TURL* url = new TURL;
    url->fPath = path;
    url->fFile = file;
    url->fType = type;
    url->fService = fService;
    url->fRelative = fRelative;
    url->fHost = fHost;
    url->fPort = fPort;
    if (fRelative)
        url->SetParent(fParent);
    url->ComputeHashValue();
    return url;
}

TURL* TURL::MakeRootURL() const
{
    TURL* root = MakeSibling(TZQArray<TToken>(), TToken(), 'dir ');
    root->SetParent(nullptr);
    root->fRelative = 0;
    return root;
}

void TURL::HangBelow(TURL* parent)
{
    // The server fields are cleared because the parent chain now supplies them. The hash is left
    // to the caller.
    SetParent(parent);
    fHost = TToken();
    fPort = TToken();
    fRelative = 1;
}

int TURL::ReduceURL()
{
    if (fService == 'tlnt')
        return 0;
    int changed = 0;
    // An absolute URL with a host and anything below it is hung below its server's root folder.
    if (!fHost.IsEmpty() && (fPath.GetNumberOfValues() || !fFile.IsEmpty() || !fAnchor.IsEmpty())) {
        TURL* root = InternParentURL(MakeRootURL(), false);
        if (!root)
            return changed;
        HangBelow(root);
        changed = 1;
    }

    // A query under a page is that page's query: it takes the page's file, as when written out.
    if (fFile.IsEmpty() && !fQuery.IsEmpty() && !fPath.GetNumberOfValues() && fParent &&
        fParent->fType != 'dir ' && !fParent->fFile.IsEmpty()) {
        fFile = fParent->fFile;
        changed = 1;
    }

    // A URL with a path or file under a page, not a folder, is moved to the page's folder. The
    // parent is reduced first when it is not filed, so that its parent chain is the reduced one.
    if (fParent && fParent->fType != 'dir ' && (fPath.GetNumberOfValues() || !fFile.IsEmpty())) {
        if (!IsInURLTable(fParent))
            fParent->ReduceURL();
        TURL* page = fParent;
        TURL* dir = page->fParent;
        // One more page level, such as the page above an anchor, is stepped over.
        if (dir && dir->fType != 'dir ') {
            page = dir;
            dir = dir->fParent;
        }
        // A page at the top of an absolute URL lies in the root of its server or file system;
        // without it the URL would be left relative to nothing.
        if (!dir && !page->fRelative) {
            dir = InternParentURL(page->MakeRootURL(), false);
            if (!dir && LookupMissed())
                return changed;
        }
        SetParent(dir);
        changed = 1;
    }

    unsigned long count = fPath.GetNumberOfValues();
    // Each path component becomes a folder URL, except the last one of a folder, which stays its
    // own name. Each new folder hangs below the one before it. Example: a file URL with path [a,
    // b] ends with an empty path below folder b, which is below a; a folder with [a, b] keeps [b]
    // below a.
    unsigned long convert = (fType == 'dir ' && count) ? count - 1 : count;
    for (unsigned long i = 0; i < convert; ++i) {
        const TToken component = fPath[i];
        changed = 1;
        TURL* dir;
        if (IsDotDot(component)) {
            // A ".." component climbs from the current parent. With no parent, it becomes a ".."
            // folder of its own.
            dir = fParent ? fParent->ParentDirectory() : MakeDirectoryURL(component, nullptr, fService);
        } else {
            // The first component of an absolute URL is an absolute folder; this URL then
            // continues it.
            TURL* fresh = new TURL;
            fresh->SetDirectoryFields(component, fService, fRelative ? fParent : nullptr, fRelative);
            dir = InternParentURL(fresh, false);
        }
        if (!dir && LookupMissed())
            return changed;
        // HangBelow marks this URL relative, so the components after the first are made as
        // relative folders below the previous one.
        HangBelow(dir);
    }
    if (convert) {
        TZQArray<TToken> kept;
        if (convert < count)
            kept.Append(fPath[count - 1]);
        fPath = kept;
    }

    // A file with an anchor is split: the page becomes its own filed URL, and this URL becomes an
    // anchor below it.
    if (!fFile.IsEmpty() && !fAnchor.IsEmpty()) {
        TURL* page = MakeSibling(fPath, fFile, fType);
        page->fMediaFormat = fMediaFormat;
        page = InternParentURL(page, false);
        if (!page)
            return changed;
        HangBelow(page);
        fFile = TToken();
        fPath.Resize(0);
        fType = 'anch';
        changed = 1;
    }
    if (changed)
        ComputeHashValue();
    return changed;
}

TURL* TURL::ParentDirectory()
{
    unsigned long count = fPath.GetNumberOfValues();
    // Going above a folder that ends in ".." needs one more step up, made as a ".." folder below
    // this URL.
    if (count && IsDotDot(fPath[count - 1]))
        return MakeDirectoryURL(fPath[count - 1], this, fService);
    // A relative URL with one component and no parent has nothing known above it. An empty one
    // answers a parent-token folder.
    if (count <= 1) {
        if (fParent)
            return fParent;
        if (fRelative)
            return count ? nullptr : MakeDirectoryURL(GetParentToken(), nullptr, fService);
        // Above the top of an absolute URL is the root of its server or file system.
        return count ? InternParentURL(MakeRootURL(), false) : this;
    }
    // Splits this URL. The folder of all but its last component is interned with reduction, and
    // this URL keeps only the last component below it. Example: [a, b, c] becomes [c] below the
    // folder [a, b], which is answered.
    TZQArray<TToken> above(fPath);
    above.Resize(count - 1);
    TURL* dir = InternParentURL(MakeSibling(above, TToken(), 'dir '), true);
    if (!dir)
        return nullptr;
    TZQArray<TToken> last;
    last.Append(fPath[count - 1]);
    fPath = last;
    HangBelow(dir);
    ComputeHashValue();
    return dir;
}

int TURL::IsParentStep() const
{
    // Answers true only for a single ".." folder with a parent.
    if (fType != 'dir ' || fPath.GetNumberOfValues() != 1 || !IsDotDot(fPath[0]) || !fParent)
        return 0;
    const TZQArray<TToken>& above = fParent->fPath;
    unsigned long n = above.GetNumberOfValues();
    // A ".." below a parent that itself ends in ".." does not count as a step.
    return !(n && IsDotDot(above[n - 1]));
}
