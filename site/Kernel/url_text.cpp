// The text forms of site URLs: expansions through the parents, escaped texts, file names,
// server paths and relative references, and containment.
#include "site/Kernel/url_private.h"

#include <algorithm>
#include <cstring>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/urls/url_scheme.h"
#include "platform/win32/path_form.h"

// Turns a site URL and its chain of parents into text. TExpandedURL gathers the tokens of a URL
// and of its parents up to the first absolute one, leaf first. It then folds ".." steps and
// records in a TFieldMap where each field sits. TURLPieces takes either such an expansion or the
// URL's own fields, and Write joins them into one text. Each text getter returns a pointer into
// its own static string, so a result holds only until that getter runs again; RemapBaseURL and
// IsWithin compare two expansions from the root end to test containment and to move a URL under
// another base.
inline namespace brevane {

namespace {

// Bound on the tokens of one expansion; the add step throws kThrownURLTooLong as soon as the list
// reaches it.
constexpr unsigned long kExpansionCapacity = 200;

// Services whose file, written from the URL's own fields, takes no slash before it (see Write).
bool IsServiceWithoutSlash(TURL::EServiceType service) {
    return service == 'jvsc' || service == 'mail' || service == 'news' || service == 'tlnt';
}

// Empty fields count as absent, so callers test the pointer instead of the token.
const TToken* NonEmpty(const TToken& token) { return token.IsEmpty() ? nullptr : &token; }

// The chain of parents ends in an absolute URL.
bool IsRooted(const TURL& url) {
    const TURL* up = &url;
    // Stops at the first absolute URL or at a relative URL with no parent; only the first case
    // counts as rooted.
    while (up->IsRelative() && up->GetParent())
        up = up->GetParent();
    return !up->IsRelative();
}

}  // namespace

// Copies the text into the caller's static area and returns its characters, which stay valid until
// that area is assigned again.
const char* Answer(std::string& area, const std::string& text) {
    area = text;
    return area.c_str();
}

TExpandedURL::TExpandedURL(const TURL& url, int useAlias) {
    // Room for the usual depth at once: every text the site core writes expands a URL.
    tokens.reserve(16);
    auto add = [this](const TToken* token) {
        tokens.push_back(token);
        if (tokens.size() >= kExpansionCapacity)
            throw kThrownURLTooLong;
        // Each field's map entry is the index its token got; the code below treats a negative
        // entry as a field never added.
        return static_cast<long>(tokens.size() - 1);
    };
    auto addPath = [&](const TURL& from) {
        // i-- > 0 walks from the last component to the first, so the path lands leaf first like
        // the rest.
        for (unsigned long i = from.GetNumberOfPathComponents(); i-- > 0;)
            add(&from.fPath[i]);
    };
    auto addServer = [&](const TURL& from) {
        if (const TToken* port = NonEmpty(from.fPort))
            map.port = add(port);
        if (const TToken* host = NonEmpty(from.fHost))
            map.host = add(host);
        // A file URL is written without a scheme name, so none is added.
        if (from.DirectGetService() != 'file')
            if (const TToken* name = GetServiceName(from.DirectGetService()))
                map.service = add(name);
    };
    if (const TToken* query = NonEmpty(url.fQuery))
        map.query = add(query);
    if (const TToken* anchor = NonEmpty(url.fAnchor))
        map.anchor = add(anchor);
    const TURL* parent = url.GetParent();
    const TToken* file = NonEmpty(url.fFile);
    // A relative URL that is not a folder and has no file of its own takes its parent's file, so
    // an anchor under a page still names that page.
    if (!file && url.IsRelative() && parent && url.GetType() != 'dir ')
        file = NonEmpty(parent->fFile);
    if (file)
        map.file = add(file);
    addPath(url);
    if (!url.IsRelative()) {
        TURL::EServiceType service = url.DirectGetService();
        // These four services count as relative even when absolute, so Write puts no slash before
        // their first path step, their lone file or an empty path.
        map.relative = service == 'mail' || service == 'news' || service == 'snws' || service == 'tlnt';
        addServer(url);
    } else if (!parent) {
        map.relative = 1;
    } else {
        // A local alias replaces one ancestor at most; after the first substitution the walk
        // follows the alias's own parents.
        bool aliased = false;
        for (const TURL* up = parent; up;) {
            if (useAlias && !aliased && up->GetThisLocalAlias()) {
                up = up->GetThisLocalAlias();
                aliased = true;
            }
            addPath(*up);
            // The walk ends at the first absolute ancestor, whose server fields close the list; a
            // chain that runs out on a relative URL leaves the expansion relative.
            if (!up->IsRelative()) {
                map.relative = 0;
                addServer(*up);
                break;
            }
            if (!up->GetParent()) {
                map.relative = 1;
                break;
            }
            up = up->GetParent();
        }
    }

    // Path entries sit between the file and the server; ".." steps fold with the component on
    // their root side, except those at the very root.
    long first = map.file >= 0 ? map.file + 1 : map.anchor >= 0 ? map.anchor + 1 : map.query >= 0 ? map.query + 1 : 0;
    long last = map.port >= 0 ? map.port : map.host >= 0 ? map.host : map.service >= 0 ? map.service
                                                                                    : static_cast<long>(tokens.size());
    const TToken& parentStep = TURL::GetParentToken();
    std::vector<const TToken*> rootFirst;
    // Scanning down from last - 1 visits the path root first. For "a/b/../c" the leaf-first
    // entries c, .., b, a are read as a, b, .., c: the ".." pops b, leaving a and c. A ".." with
    // nothing, or only "..", before it is kept.
    for (long i = last - 1; i >= first; --i) {
        if (*tokens[i] == parentStep && !rootFirst.empty() && *rootFirst.back() != parentStep)
            rootFirst.pop_back();
        else
            rootFirst.push_back(tokens[i]);
    }
    // Each fold drops two tokens, so the server indexes after the path shift down by this count (2
    // in the example); query, anchor and file lie before the path and keep theirs.
    long removed = (last - first) - static_cast<long>(rootFirst.size());
    std::vector<const TToken*> folded(tokens.begin(), tokens.begin() + first);
    folded.insert(folded.end(), rootFirst.rbegin(), rootFirst.rend());
    folded.insert(folded.end(), tokens.begin() + last, tokens.end());
    // The list is rebuilt as the prefix, the folded path turned back to leaf first, and the server
    // tail.
    tokens.swap(folded);
    for (long* index : {&map.port, &map.host, &map.service})
        if (*index >= 0)
            *index -= removed;
    // With no path left, firstPath and lastPath are not set here.
    if (!rootFirst.empty()) {
        map.firstPath = first;
        map.lastPath = first + static_cast<long>(rootFirst.size()) - 1;
    }
}

// The caller's array must hold more entries than the expansion, so one slot always stays unused;
// the map is copied out so the caller can find each field.
unsigned long TURL::GetExpandedTokens(const TToken** tokens, unsigned long capacity, TFieldMap& map,
                                      int useAlias) const {
    TExpandedURL expansion(*this, useAlias);
    if (expansion.tokens.size() >= capacity)
        throw kThrownURLTooLong;
    std::copy(expansion.tokens.begin(), expansion.tokens.end(), tokens);
    map = expansion.map;
    return expansion.tokens.size();
}

// Pieces built from an expansion leave ownFields and opaque unset and take the service from the
// caller, since the expansion keeps only the service's name.
TURLPieces TURLPieces::FromExpansion(const TExpandedURL& expansion, TURL::EServiceType service) {
    TURLPieces pieces;
    const TFieldMap& map = expansion.map;
    auto at = [&](long index) { return index >= 0 ? expansion.tokens[index] : nullptr; };
    pieces.scheme = at(map.service);
    pieces.host = at(map.host);
    pieces.port = at(map.port);
    for (unsigned long i = 0; i < expansion.PathCount(); ++i)
        pieces.path.push_back(&expansion.PathFromRoot(i));
    pieces.file = at(map.file);
    pieces.anchor = at(map.anchor);
    pieces.query = at(map.query);
    pieces.relative = map.relative;
    pieces.service = service;
    return pieces;
}

TURLPieces TURLPieces::FromOwnFields(const TURL& url) {
    TURLPieces pieces;
    // A file URL carries no scheme name here; GetEscapedString puts the "file:" prefix back.
    if (url.DirectGetService() != 'file')
        pieces.scheme = GetServiceName(url.DirectGetService());
    pieces.host = NonEmpty(url.fHost);
    pieces.port = NonEmpty(url.fPort);
    for (unsigned long i = 0; i < url.GetNumberOfPathComponents(); ++i)
        pieces.path.push_back(&url.fPath[i]);
    pieces.file = NonEmpty(url.fFile);
    pieces.anchor = NonEmpty(url.fAnchor);
    pieces.query = NonEmpty(url.fQuery);
    pieces.relative = url.IsRelative();
    pieces.ownFields = true;
    pieces.opaque = url.fOpaque;
    pieces.service = url.DirectGetService();
    return pieces;
}

std::string TURLPieces::Write() const {
    std::string out;
    auto put = [&out](const char* prefix, const TToken* token) {
        out += prefix;
        if (token && !token->IsEmpty())
            out += token->GetString();
        CheckURLTextLength(out.size());
    };
    if (scheme) {
        out += scheme->GetString();
        put(":", nullptr);
    }
    if (opaque) {
        // The scheme's text as it was given, without the steps of a path.
        put("", file);
    } else {
        if (host)
            put("//", host);
        if (port)
            put(":", port);
        for (size_t i = 0; i < path.size(); ++i)
            put(i == 0 && relative ? "" : "/", path[i]);
        if (file) {
            // No slash goes before a relative file standing alone, nor before the file of the four
            // listed services written from their own fields.
            bool slash = !(path.empty() && !host && relative) && !(ownFields && IsServiceWithoutSlash(service));
            put(slash ? "/" : "", file);
        } else if (!path.empty() || host || !relative) {
            put("/", nullptr);
        }
    }
    if (anchor)
        put("#", anchor);
    if (query)
        put("?", query);
    return out;
}

const char* TURL::GetEscapedString(int expand) const {
    static std::string area;
    // Only a relative URL with a parent is expanded; any other URL, or an expand of 0, writes just
    // its own fields.
    TURLPieces pieces = expand && fRelative && fParent ? TURLPieces::FromExpansion(TExpandedURL(*this, 0), GetService(1))
                                                       : TURLPieces::FromOwnFields(*this);
    std::string text = pieces.Write();
    // A rooted file path is written as a file URL, unless that would make it too long (the path
    // alone still names the file).
    if (pieces.service == 'file' && text.compare(0, 2, "//") == 0 && text.size() + 5 < kMaxURLText)
        text.insert(0, "file:");
    else if (pieces.service == 'file' && !text.empty() && text[0] == kPathSeparator &&
             text.size() + 7 < kMaxURLText)
        text.insert(0, "file://");
    return Answer(area, text);
}

const char* TURL::GetAsString(int expand) const { return UnEscape(GetEscapedString(expand)); }

// Expands through local aliases, unlike the escaped text, and joins the path with kPathSeparator.
// With "/" as separator, a rooted path a, b with file f gives "/a/b/f", and a path a with neither
// file nor anchor gives "a/", a folder.
const char* TURL::GetAsFilename(int expand) const {
    static std::string area;
    std::vector<const TToken*> path;
    const TToken* file = nullptr;
    bool folder = false, rooted = false;
    if (expand && fRelative && fParent) {
        TExpandedURL expansion(*this, 1);
        for (unsigned long i = 0; i < expansion.PathCount(); ++i)
            path.push_back(&expansion.PathFromRoot(i));
        file = expansion.map.file >= 0 ? expansion.tokens[expansion.map.file] : nullptr;
        folder = !file && expansion.map.anchor < 0;
        rooted = !expansion.map.relative;
    } else {
        for (unsigned long i = 0; i < fPath.GetNumberOfValues(); ++i)
            path.push_back(&fPath[i]);
        file = NonEmpty(fFile);
        folder = !file && fAnchor.IsEmpty();
        rooted = !fRelative;
    }
    std::string name = rooted ? std::string(1, kPathSeparator) : std::string();
    for (size_t i = 0; i < path.size(); ++i) {
        // A component with no text adds only its separator.
        if (path[i]->GetString())
            name += path[i]->GetString();
        if (i + 1 < path.size() || file || folder)
            name += kPathSeparator;
    }
    if (file)
        name += file->GetString();
    CheckURLTextLength(name.size());
    return Answer(area, UnEscape(name.c_str()));
}

const char* TURL::GetServerString(int escaped) const {
    static std::string area;
    TURLPieces pieces = TURLPieces::FromExpansion(TExpandedURL(*this, 0), GetService(1));
    pieces.scheme = pieces.host = pieces.port = nullptr;
    std::string text = pieces.Write();
    return Answer(area, escaped ? text : std::string(UnEscape(text.c_str())));
}

const char* TURL::GetRelativeTo(const TURL* base) const {
    static std::string area;
    // With no base, for an absolute URL with no parent, or for a chain not ending in an absolute
    // URL, the full text is returned.
    if (!base || (!fParent && !fRelative) || !IsRooted(*this))
        return GetEscapedString(1);
    TExpandedURL mine(*this, 0), theirs(*base, 0);
    auto token = [](const TExpandedURL& e, long index) { return index >= 0 ? e.tokens[index] : nullptr; };
    auto same = [](const TToken* a, const TToken* b) { return (!a && !b) || (a && b && *a == *b); };
    // Service, host and port must match, an absent field matching only an absent one; otherwise
    // the text stays absolute.
    if (!same(token(mine, mine.map.service), token(theirs, theirs.map.service)) ||
        !same(token(mine, mine.map.host), token(theirs, theirs.map.host)) ||
        !same(token(mine, mine.map.port), token(theirs, theirs.map.port)))
        return GetEscapedString(1);
    bool sameHost = mine.map.host >= 0 && theirs.map.host >= 0;
    unsigned long mineCount = mine.PathCount(), baseCount = theirs.PathCount(), common = 0;
    while (common < mineCount && common < baseCount && mine.PathFromRoot(common) == theirs.PathFromRoot(common))
        ++common;
    // Without a shared root component and without hosts on both sides, the full text is returned.
    if (common == 0 && !sameHost)
        return GetEscapedString(1);

    TURLPieces pieces;
    pieces.relative = 1;
    pieces.service = GetService(1);
    // One ".." per base component past the shared ones, then this URL's remaining components. For
    // this "/a/b/f" against base "/a/c/g", one component is shared, giving "../b/f".
    for (unsigned long i = common; i < baseCount; ++i)
        pieces.path.push_back(&GetParentToken());
    for (unsigned long i = common; i < mineCount; ++i)
        pieces.path.push_back(&mine.PathFromRoot(i));
    pieces.file = token(mine, mine.map.file);
    pieces.anchor = token(mine, mine.map.anchor);
    pieces.query = token(mine, mine.map.query);
    // With no steps and an anchor on the same file as the base, only "#anchor" is written.
    if (pieces.path.empty() && pieces.anchor && same(pieces.file, token(theirs, theirs.map.file)))
        pieces.file = nullptr;
    std::string text = pieces.Write();
    // A first step with a colon would read as a scheme.
    size_t colon = text.find(':');
    // find_first_of returns npos when there is no "/", "?" or "#", so any colon then counts.
    if (colon != std::string::npos && colon < text.find_first_of("/?#"))
        text.insert(0, "./");
    return Answer(area, text.empty() ? std::string("./") : text);
}

int TURL::IsWithin(const TURL* other) const {
    if (!other)
        return 0;
    if (other == this)
        return 1;
    // With no new base, RemapBaseURL only tests and changes nothing.
    return const_cast<TURL*>(this)->RemapBaseURL(other, nullptr);
}

int TURL::RemapBaseURL(const TURL* base, const TURL* newBase) {
    if (!base || GetService(1) != base->GetService(1))
        return 0;
    // A direct ancestor is found by pointer. With a new base, the link is swapped in place on that
    // child; nothing else of this URL changes and its hash is not recomputed.
    for (TURL* below = this; below->fParent; below = below->fParent) {
        if (below->fParent == base) {
            if (newBase)
                below->fParent = const_cast<TURL*>(newBase);
            return 1;
        }
    }
    TExpandedURL mine(*this, 0), theirs(*base, 0);
    size_t n = theirs.tokens.size();
    if (n > mine.tokens.size())
        return 0;
    for (size_t k = 0; k < n; ++k)
        if (*theirs.tokens[n - 1 - k] != *mine.tokens[mine.tokens.size() - 1 - k])
            return 0;
    // The new path is the new base's path followed by this URL's components past the base's. Host
    // and port are replaced only when the new base has them.
    if (newBase) {
        TExpandedURL target(*newBase, 0);
        TZQArray<TToken> path;
        for (unsigned long i = 0; i < target.PathCount(); ++i)
            path.Append(target.PathFromRoot(i));
        for (unsigned long i = theirs.PathCount(); i < mine.PathCount(); ++i)
            path.Append(mine.PathFromRoot(i));
        fPath = path;
        if (target.map.host >= 0)
            fHost = *target.tokens[target.map.host];
        if (target.map.port >= 0)
            fPort = *target.tokens[target.map.port];
        fService = newBase->GetService(1);
        fRelative = 0;
        ComputeHashValue();
        // Last, so that a URL of the table is filed anew under its new key.
        SetParent(nullptr);
    }
    return 1;
}

}  // namespace brevane
