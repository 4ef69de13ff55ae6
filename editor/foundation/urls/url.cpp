/*
 * Implements TURL: Parse splits a text into service, host, port, path tokens, file, anchor and
 * query, and the Build and Get methods assemble texts back, as URL or as filename, resolved
 * through the parent chain or not. A relative URL takes what it lacks (host, port, service, local
 * alias) from its parents, which GetHost, GetResolvedPort, GetService and HasLocalAlias walk up.
 * Local aliases are also kept in a function-static list of (alias, owner) pairs, so
 * RemoveAllLocalAliases can reach every owner. Parse ends by checking the URL's own text fits and
 * then computing both hashes; images read through the URL are cached in fImage.
 */
#include "editor/foundation/urls/url.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/image_reading.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/urls/url_scheme.h"
#include "editor/foundation/urls/url_text.h"
#include "editor/images/image_handle.h"
#include "platform/win32/path_form.h"

namespace {

// The local aliases of every URL that has one: (alias, owner).
TZQArray<TURL::TURLAlias>& LocalAliases()
{
    static TZQArray<TURL::TURLAlias> aliases;
    return aliases;
}

// The length check comes first, so strncasecmp never reads past the end of text.
bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix)
{
    size_t n = strlen(prefix);
    return text.size() >= at + n && strncasecmp(text.c_str() + at, prefix, n) == 0;
}

// Texts of these services follow the colon with no slash; OwnText uses this when it assembles
// them.
bool IsServiceWithoutSlash(TURL::EServiceType service)
{
    return service == 'jvsc' || service == 'mail' || service == 'news' || service == 'tlnt';
}

}  // namespace

// A new URL is a relative file URL with no parent, unknown type and a count of -1; Parse fills in
// the rest.
TURL::TURL()
    : fType(kUnknownKind), fMediaFormat(kUnknownKind), fService('file'), fRelative(1), fParent(nullptr),
      fLocalAlias(nullptr), fNewLocation(nullptr), fImage(nullptr), fHash(0), fTableHash(0), fRefCount(-1), fListed(false),
      statusStamp(-1), exists(0), correctCase(0), acceptableCase(0), writable(0), size(0),
      modDate(0), fRemoteStatus(kStatusUnknown)
{
}

TURL::TURL(const char* text, TURL* parent) : TURL()
{
    // A null text parses as the empty text.
    Parse(text ? text : "", parent);
}

// The parent is cleared after the assignment and set again only for a relative source: to the
// given parent, or else to the source's own.
TURL::TURL(const TURL& source, TURL* parent) : TURL()
{
    *this = source;
    fParent = nullptr;
    if (source.fRelative)
        fParent = parent ? parent : source.fParent;
}

TURL& TURL::operator=(const TURL& source)
{
    if (this == &source)
        return *this;
    fType = source.fType;
    fMediaFormat = source.fMediaFormat;
    fPort = source.fPort;
    fService = source.fService;
    fHost = source.fHost;
    fAnchor = source.fAnchor;
    fQuery = source.fQuery;
    fRelative = source.fRelative;
    // The new location is deep-copied rather than shared, and the image gets a new cache handle;
    // an empty source image is not copied.
    fListed = fListed && fParent == source.fParent;
    fParent = source.fParent;
    fKids = source.fKids;
    fPath = source.fPath;
    fFile = source.fFile;
    delete[] fNewLocation;
    fNewLocation = nullptr;
    if (source.fNewLocation) {
        fNewLocation = new char[strlen(source.fNewLocation) + 1];
        strcpy(fNewLocation, source.fNewLocation);
    }
    fTitle = source.fTitle;
    if (&source != this) {
        delete fImage;
        fImage = source.fImage && !source.fImage->IsEmpty() ? source.fImage->NewCacheHandle() : nullptr;
    }
    fHash = source.fHash;
    fTableHash = source.fTableHash;
    statusStamp = source.statusStamp;
    exists = source.exists;
    correctCase = source.correctCase;
    acceptableCase = source.acceptableCase;
    writable = source.writable;
    size = source.size;
    modDate = source.modDate;
    fRemoteStatus = source.fRemoteStatus;
    return *this;
}

// Compares the parsed fields, parent pointer, kid list and title; the hashes, file facts, image
// and new location do not take part.
int TURL::operator==(const TURL& other) const
{
    return fType == other.fType && fMediaFormat == other.fMediaFormat && fPort == other.fPort &&
           fService == other.fService && fHost == other.fHost && fAnchor == other.fAnchor &&
           fQuery == other.fQuery && fRelative == other.fRelative && fParent == other.fParent &&
           fKids == other.fKids && fPath == other.fPath && fFile == other.fFile &&
           fTitle == other.fTitle;
}

TURL::~TURL()
{
    delete[] fNewLocation;
    delete fImage;
    // Detaches from the parent before the kids are released.
    SetParent(nullptr);
    // A copy holds its source's kids without being their parent: only own kids are let go.
    for (unsigned long i = 0; i < fKids.GetNumberOfValues(); ++i) {
        if (fKids[i]->fParent == this) {
            fKids[i]->fParent = nullptr;
            fKids[i]->fListed = false;
        }
    }
    fKids.Resize(0);
    RemoveLocalAlias();
}

// Parsing runs in stages: scheme, escaping, anchor or query, host and port, path segments, file,
// then type, parent and final checks. A thrown long leaves the URL detached from any parent.
void TURL::Parse(const char* input, TURL* parent)
{
    // A longer text would have to be cut, and a cut URL names another file.
    if (strlen(input) >= kMaxURLText)
        throw kThrownURLTooLong;

    std::string work(input);
    bool mail = false, script = false;
    if (const char* scheme = PassSchemeText(work, true)) {
        mail = !strcasecmp(scheme, "mailto");
        script = !strcasecmp(scheme, "javascript");
        // The length is checked again, since the text may have changed while the scheme was passed
        // over.
        if (work.size() >= kMaxURLText)
            throw kThrownURLTooLong;
    }

    // Script text is left unescaped; mail text is escaped in another mode than the rest, which
    // also escapes "/", as the mailto tests show.
    std::string esc = script ? work : std::string(Escape(work.c_str(), mail ? 'k' : 7));
    bool fileScheme = StartsWithNoCase(esc, 0, "file://");
    if (fileScheme) {
        esc.erase(0, 7);
        fRelative = 0;
    }
    // Drive letters and network-server forms do not exist on this platform's paths.

    size_t end = esc.find_first_of("#?");
    char delimiter = end == std::string::npos ? 0 : esc[end];
    std::string tail;
    if (delimiter == '#') {
        tail = UnEscape(esc.c_str() + end + 1);
    } else if (delimiter == '?') {
        // The query keeps the characters as written; only double quotes are escaped.
        const char* q = strchr(input, '?');
        for (const char* c = q ? q + 1 : ""; *c; ++c) {
            if (*c == '"')
                tail += "%22";
            else
                tail += *c;
        }
    }
    std::string rest = esc.substr(0, end);

    // A scheme is a name of letters, digits, "+", "-" and "." before the first slash: another
    // colon belongs to a file or folder name.
    bool schemeGiven = false;
    size_t colon = rest.find(':');
    // A colon counts only before the first slash and after a valid scheme name: in "dir/a:b.html"
    // the slash comes first. With no slash at all, any colon before a scheme name counts.
    if (colon != std::string::npos && colon < rest.find('/') && IsSchemeName(rest.substr(0, colon))) {
        std::string name = rest.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        fService = GetServiceFromName(name.c_str());
        schemeGiven = true;
        rest.erase(0, colon + 1);
        if (fService != 'file')
            fRelative = 0;
    }

    bool hostGiven = false, firstSeen = false;
    // For "//h:8080/a" the host is "h", the port "8080" and rest becomes "/a". A port is kept only
    // when both it and the host are non-empty, so "//h:/x" keeps no port.
    if (rest.compare(0, 2, "//") == 0) {
        size_t slash = rest.find('/', 2);
        std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        rest.erase(0, slash == std::string::npos ? rest.size() : slash);
        size_t portColon = host.find(':');
        if (portColon != std::string::npos) {
            std::string port = host.substr(portColon + 1);
            host.erase(portColon);
            // A port belongs to a host.
            if (!port.empty() && !host.empty())
                fPort = TToken(port.c_str());
        }
        // Host names fold case; the port text is kept as written.
        for (char& c : host)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        if (!host.empty())
            fHost = TToken(host.c_str());
        hostGiven = true;
        fRelative = 0;
    } else if (!rest.empty() && rest[0] != '/') {
        size_t slash = rest.find('/');
        if (slash != std::string::npos) {
            std::string first = rest.substr(0, slash);
            if (first != ".")
                fPath.Append(TToken(first.c_str()));
            firstSeen = true;
            rest.erase(0, slash);
        }
    }
    bool rootedPath = false;
    if (!rest.empty() && rest[0] == '/' && !firstSeen && !hostGiven) {
        fRelative = 0;
        rootedPath = true;
    }

    // "." adds nothing, and ".." removes the last segment unless the path is empty or already ends
    // in "..". Otherwise ".." is kept only in a relative URL: "/../top.html" loses it, while
    // "../../x" keeps both.
    auto addSegment = [this](const std::string& segment) {
        unsigned long n = fPath.GetNumberOfValues();
        if (segment == ".")
            return;
        if (segment == ".." && n > 0 && fPath[n - 1] != "..")
            fPath.Resize(n - 1);
        else if (segment != ".." || fRelative)  // nothing lies above the root
            fPath.Append(TToken(segment.c_str()));
    };
    size_t next;
    // Each pass moves one "/segment" into the path. A doubled slash yields an empty segment, so
    // "/a//b/c.txt" keeps "a", "", "b" and file "c.txt".
    while (!rest.empty() && rest[0] == '/' && (next = rest.find('/', 1)) != std::string::npos) {
        addSegment(rest.substr(1, next - 1));
        rest.erase(0, next);
    }
    // What follows the last slash is the file.
    std::string file = (!rest.empty() && rest[0] == '/') ? rest.substr(1) : rest;
    // A last segment "." or ".." names a folder, not a file of that name.
    if (file == "." || file == "..")
        addSegment(file);
    else if (!file.empty())
        fFile = TToken(file.c_str());

    if (delimiter == '#') {
        fAnchor = TToken(tail.c_str());
        // An anchor with no file names a place in a folder or page; with a file, the type still
        // comes from that file.
        if (fFile.IsEmpty())
            fType = 'anch';
    } else if (delimiter == '?') {
        fQuery = TToken(tail.c_str());
        fType = 'qury';
    }
    if (fType != 'anch' && fType != 'qury')
        fType = fFile.IsEmpty() ? 'dir ' : GetFileKind(fFile.GetString());

    // Mail, script, telnet and news texts take their service as their type, whatever the file name
    // says.
    switch (fService) {
    case 'file':
        break;
    case 'jvsc':
    case 'mail':
    case 'tlnt':
        fType = fService;
        break;
    case 'news':
    case 'snws':
        fType = 'news';
        break;
    }

    // A relative URL with a parent joins its parent's kids and takes its service.
    if (fRelative && parent) {
        SetParent(parent);
        fService = parent->fService;
    } else if (rootedPath && !schemeGiven && !fileScheme && parent && parent->GetService(1) != 'file') {
        // A path from the root of a server page stays on that server.
        fService = parent->GetService(1);
        fHost = parent->GetHost(1);
        fPort = parent->GetResolvedPort();
    }
    // Every URL can give its own text: one whose escaped form would not fit is refused now.
    try {
        // Building the text here throws for a URL whose escaped form would not fit. The catch
        // detaches it first, so the parent keeps no kid for a failed parse.
        OwnText();
    } catch (long) {
        SetParent(nullptr);
        throw;
    }
    ComputeHashValue();
}

void TURL::ComputeHashValue()
{
    // fHash sums the file, anchor, query and host tokens and the port; the path is left out.
    fHash = static_cast<uint32_t>(fFile.GetHash() + fAnchor.GetHash() + fQuery.GetHash() +
                                  fHost.GetHash() + GetPortNumber(0));
    // Equal URLs expand to the same tokens (Match compares expansions where the fields do not
    // decide), so a hash of the expansion never parts two URLs that match.
    static TExpansion expansion;  // kept, so hashing allocates nothing once it has grown
    ExpandURL(*this, expansion, 0);
    // The table hash mixes the service with the table hash of every expansion token, path
    // included, so the same file in two folders gets two keys.
    uint32_t key = 2166136261u ^ static_cast<uint32_t>(fService);
    for (const TToken* token : expansion.tokens) {
        key ^= static_cast<uint32_t>(token->GetTableHash());
        key *= 0x9e3779b1u;
        key ^= key >> 15;
    }
    key ^= key >> 16;
    key *= 0x85ebca6bu;
    key ^= key >> 13;
    key *= 0xc2b2ae35u;
    key ^= key >> 16;
    fTableHash = key;
}

TToken TURL::GetHost(int resolved) const
{
    if (resolved && fRelative) {
        // Resolved and relative: the walk starts at this URL and returns the first host it finds;
        // otherwise the URL's own host, which may be empty.
        for (const TURL* u = this; u; u = u->fParent) {
            if (!u->fHost.IsEmpty())
                return u->fHost;
        }
    }
    return fHost;
}

TToken TURL::GetResolvedPort() const
{
    // The walk checks each URL but climbs past it only while it is relative, so an absolute URL's
    // parents never lend it a port.
    for (const TURL* u = this; u; u = u->fRelative ? u->fParent : nullptr) {
        if (!u->fPort.IsEmpty())
            return u->fPort;
    }
    return TToken();
}

long TURL::GetPortNumber(int resolved) const
{
    TToken port = resolved ? GetResolvedPort() : fPort;
    if (port.IsEmpty())
        return 0;
    // An empty port gives 0; text that parses to zero, a negative or no number gives 1.
    long number = strtol(port.GetString(), nullptr, 10);
    return number > 0 ? number : 1;
}

TToken TURL::GetPathComponent(unsigned long index) const { return fPath[index]; }
unsigned long TURL::GetNumberOfPathComponents() const { return fPath.GetNumberOfValues(); }
TToken TURL::GetFile() const { return fFile; }
TToken TURL::GetQuery() const { return fQuery; }
TToken TURL::GetAnchor() const { return fAnchor; }
TToken TURL::GetTitle() const { return fTitle; }
void TURL::SetTitle(const char* title) { fTitle = title ? TToken(title) : TToken(); }
void TURL::SetLoaded(int) {}
int TURL::GetLoaded() const { return 1; }
TURL::ENodeType TURL::GetType() const { return fType; }
TURL::EMediaFormat TURL::GetMediaFormat() const { return fMediaFormat; }
void TURL::SetMediaFormat(EMediaFormat format) { fMediaFormat = format; }
TURL* TURL::GetParent() const { return fParent; }
unsigned long TURL::GetNumberOfKids() const { return fKids.GetNumberOfValues(); }
TURL* TURL::GetKid(unsigned long index) const { return fKids[index]; }
const char* TURL::GetNewLocation() const { return fNewLocation; }
TURL::EStatus TURL::GetRemoteStatus() const { return fRemoteStatus; }
void TURL::SetRemoteStatus(EStatus status) { fRemoteStatus = status; }
TURL* TURL::GetThisLocalAlias() const { return fLocalAlias; }

TAbstractImageHandle* TURL::GetImageHandle()
{
    // A cache whose image every user let go of holds nothing.
    if (!fImage || fImage->IsEmpty())
        return nullptr;
    // Without a date to check (not a file) or with an unchanged date, the cached image is shared
    // as it is.
    if (!IsFile(0) || CheckModDateCurrent())
        return fImage->Clone();
    // Changed or gone: the facts gathered before are stale.
    UpdateModDate();
    if (GetStatus(0) != kStatusOK)
        return nullptr;
    std::unique_ptr<TAbstractImageHandle> fresh(ReadImage(1));
    // The fresh picture is moved into the existing cache, so handles already given out see it too.
    fImage->TakePicture(*fresh);
    fresh.reset();
    // Every handle on the cached image now shows the file's new picture.
    TAbstractImageHandle* image = fImage->Clone();
    image->BroadcastChange();
    return image;
}

TAbstractImageHandle* TURL::LoadImage(int format)
{
    // The format is set before the cache is tried.
    TakeImageFormat(format);
    if (TAbstractImageHandle* cached = GetImageHandle())
        return cached;
    // On a cache miss the image is read, a clone is cached and the read image goes to the caller.
    return CacheImage(ReadImage(0));
}

TAbstractImageHandle* TURL::ReloadImage(int format)
{
    TakeImageFormat(format);
    return CacheImage(ReadImage(1));
}

void TURL::TakeImageFormat(int format)
{
    // An unknown format asks the file itself for its type, with sniffing on.
    if (format == kUnknownKind)
        SetTypeFromFile(1);
    else
        fMediaFormat = format;
}

TAbstractImageHandle* TURL::ReadImage(int fresh)
{
    // The date is taken before reading, so the cache's date matches what was read.
    if (IsFile(0))
        UpdateModDate();
    std::unique_ptr<TInputStream> stream(CreateInputStream());
    TAbstractImageHandle* image = ReadImageOfFormat(fMediaFormat, stream.get(), fresh);
    // No image from the reader for this format throws instead of returning null.
    if (!image)
        throw kThrownUnsupportedOrOutOfRange;
    return image;
}

TAbstractImageHandle* TURL::CacheImage(TAbstractImageHandle* image) {
    // The cache takes a clone; the caller owns the image returned.
    SetImageHandle(image->Clone());
    return image;
}

void TURL::SetImageHandle(TAbstractImageHandle* handle)
{
    delete fImage;
    // The passed handle is owned here: a cache handle is made from it and the handle itself
    // deleted.
    fImage = handle ? handle->NewCacheHandle() : nullptr;
    delete handle;
}

const char* TURL::GetFilename() const
{
    if (fFile.IsEmpty())
        return nullptr;
    // The unescaped name goes through SetURLText's single buffer, so the pointer lasts only until
    // its next call.
    return SetURLText(UnEscape(fFile.GetString()));
}

void TURL::SetType(ENodeType newType)
{
    fType = newType;
    fMediaFormat = kUnknownKind;
}

void TURL::SetTypeFromFile(int sniff)
{
    int creator = kUnknownKind;
    // A local file gets its type from the file on disk, with sniff passed on; anything else with a
    // file goes by the extension; no file means a folder.
    if (IsFile(0)) {
        fType = GetFileType(GetAsFilename(1), &creator, sniff);
    } else if (!fFile.IsEmpty()) {
        fType = GetFileTypeByExtension(fFile.GetString(), &creator);
    } else {
        fType = 'dir ';
    }
    fMediaFormat = creator;
}

TURL::EServiceType TURL::GetService(int resolved) const
{
    // Only a relative file URL looks up: it returns the first non-file service among its parents,
    // or else "file".
    if (resolved && fRelative && fService == 'file') {
        for (const TURL* u = fParent; u; u = u->fParent) {
            if (u->fService != 'file')
                return u->fService;
        }
    }
    return fService;
}

int TURL::IsFile(int resolved) const
{
    // A URL counts as a file either by service or by any local alias on its parent chain.
    return GetService(resolved) == 'file' || HasLocalAlias();
}

void TURL::URLResetPrep()
{
    SetParent(nullptr);
    fRefCount = -1;
}

int TURL::ParentsRelative() const
{
    if (!fRelative)
        return 0;
    const TURL* u = this;
    while (u->fParent && u->fParent->fRelative)
        u = u->fParent;
    return u->fParent == nullptr;
}

const char* TURL::BuildOwnString() const
{
    std::string text = OwnText();
    if (fService == 'file')
        AddFileScheme(text);
    return SetURLText(text.c_str());
}

std::string TURL::OwnText() const
{
    std::string text;
    if (fService != 'file') {
        if (const TToken* name = GetServiceName(fService))
            text += std::string(name->GetString()) + ":";
    }
    if (!fHost.IsEmpty())
        text += std::string("//") + fHost.GetString();
    if (GetPortNumber(0))
        text += std::string(":") + fPort.GetString();
    unsigned long count = fPath.GetNumberOfValues();
    for (unsigned long i = 0; i < count; ++i) {
        if (i > 0 || !fRelative)
            text += '/';
        text += fPath[i].GetString();
    }
    bool noSlash = IsServiceWithoutSlash(fService) || (fRelative && !count && fHost.IsEmpty());
    if (!fFile.IsEmpty()) {
        if (!noSlash)
            text += '/';
        text += fFile.GetString();
    } else if (!noSlash) {
        text += '/';
    }
    if (!fAnchor.IsEmpty())
        text += std::string("#") + fAnchor.GetString();
    if (!fQuery.IsEmpty())
        text += std::string("?") + fQuery.GetString();
    // A relative file text may need "./" in front so it is not read as a scheme or a root.
    if (fRelative && fService == 'file' && fHost.IsEmpty())
        KeepRelative(text);
    if (text.size() > kMaxURLText)
        throw kThrownURLTooLong;
    return text;
}

const char* TURL::GetEscapedString(int resolved) const
{
    // Only a relative URL with a parent has anything to resolve; all others give their own text.
    if (resolved && fRelative && fParent)
        return BuildResolvedString(1);
    return BuildOwnString();
}

const char* TURL::GetAsString(int resolved) const
{
    return UnEscape(GetEscapedString(resolved));
}

const char* TURL::GetAsFilename(int resolved) const
{
    if (resolved && fRelative && fParent)
        return BuildResolvedFilename();
    std::string text;
    for (unsigned long i = 0; i < fPath.GetNumberOfValues(); ++i)
        text += std::string(fPath[i].GetString()) + kPathSeparator;
    if (!fFile.IsEmpty())
        text += fFile.GetString();
    // The leading separator marks an absolute URL, or a resolved one whose chain reaches something
    // absolute.
    if (!fRelative || (resolved && !ParentsRelative()))
        text.insert(0, 1, kPathSeparator);
    if (text.size() > kMaxURLText)
        throw kThrownURLTooLong;
    return UnEscape(text.c_str());
}

void TURL::SetLocalAlias(const char* text)
{
    RemoveLocalAlias();
    if (!text)
        return;
    // The alias is parsed as its own URL and listed with its owner, so RemoveAllLocalAliases can
    // find it.
    fLocalAlias = new TURL(text, nullptr);
    LocalAliases().Append(TURLAlias{fLocalAlias, this});
}

void TURL::RemoveLocalAlias()
{
    if (!fLocalAlias)
        return;
    LocalAliases().Remove(TURLAlias{fLocalAlias, this});
    delete fLocalAlias;
    fLocalAlias = nullptr;
}

void TURL::RemoveAllLocalAliases()
{
    // Deletes every alias and clears each owner's pointer before the list is emptied, so no owner
    // keeps a pointer to a deleted alias.
    TZQArray<TURLAlias>& aliases = LocalAliases();
    for (unsigned long i = 0; i < aliases.GetNumberOfValues(); ++i) {
        delete aliases[i].alias;
        aliases[i].url->fLocalAlias = nullptr;
    }
    aliases.Resize(0);
}

int TURL::HasLocalAlias() const
{
    for (const TURL* u = this; u; u = u->fParent) {
        if (u->fLocalAlias)
            return 1;
    }
    return 0;
}

const TZQArray<TURL::TURLAlias>& TURL::GetLocalAliases()
{
    return LocalAliases();
}

const char* SetURLText(const char* text)
{
    // One static string backs every text returned from here, so each call replaces the previous
    // result.
    static std::string area;
    area = text;
    return area.c_str();
}

void AddFileScheme(std::string& text)
{
    // "//" begins a server's name, which a scheme in front would turn into a path.
    if (PathRootLength(text.c_str()) > 0 && text.compare(0, 2, "//") != 0 && text.size() < 2040)
        text.insert(0, "file://");
}

// Prefixes "./" when the text starts with "/" or has a colon before the first "/", "#" or "?".
// "a:b.html" becomes "./a:b.html", while "#end" stays as it is. With none of those three
// characters, any colon adds the prefix, and empty text is left alone.
void KeepRelative(std::string& text)
{
    size_t segmentEnd = text.find_first_of("/#?");
    if (segmentEnd == 0 ? text[0] == '/' : text.find(':') < segmentEnd)
        text.insert(0, "./");
}
