/*
 * Parses URL text into parts (service, host, port, folder steps, file, anchor, query) and a node
 * type, and keeps URLs in a parent and kids tree. A relative URL inherits its host, port and
 * service from its ancestors. Parse escapes the text, splits off the scheme and the authority, and
 * removes "." and ".." steps so that texts naming the same place give the same parts. Texts with a
 * non-hierarchical scheme go to ParseOpaque instead. Match parses a temporary probe and compares
 * it with this URL. The hash and the table key are derived from the parsed parts.
 */
#include "site/Kernel/url.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/url_scheme.h"
#include "site/Kernel/url_private.h"

inline namespace brevane {

TZQArray<TURL::TURLAlias> TURL::fgLocalAliases;

namespace {

// The length is checked before strncasecmp, so a short text never reads past its end.
bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
    size_t n = std::strlen(prefix);
    return text.size() >= at + n && strncasecmp(text.c_str() + at, prefix, n) == 0;
}

// An empty text gives the empty token, as an absent part does.
TToken TokenOf(const std::string& text) { return text.empty() ? TToken() : TToken(text.c_str()); }

// The type comes from the extension of the unescaped file name, and the creator is stored as the
// media format.
int NodeTypeOfFile(const TToken& file, TURL::EMediaFormat* format) {
    int creator = kUnknownKind;
    int type = GetFileTypeByExtension(TURL::UnEscape(file.GetString()), &creator);
    *format = creator;
    return type;
}

}  // namespace

// Called before and after escaping, because escaping can make the text longer.
void CheckURLTextLength(size_t length) {
    if (length >= TURL::kMaxURLText)
        throw kThrownURLTooLong;
}

// A fresh URL is a relative file URL of unknown type with no parent and a reference count of -1.
TURL::TURL()
    : fType(kUnknownKind), fMediaFormat(kUnknownKind), fService('file'), fRelative(1), fParent(nullptr),
      fLocalAlias(nullptr), fNewLocation(nullptr), fHash(0), fRefCount(-1), fRemoteStatus(kUnknown) {}

TURL::TURL(const char* text, TURL* parent) : TURL() { Parse(text ? text : "", parent); }

TURL::TURL(const TURL& source, TURL* parent) : TURL() {
    *this = source;
    fStatus = TStatusBlock();
    fRemoteStatus = kUnknown;
    // A relative copy goes under the given parent, or else keeps the source's parent. An absolute
    // copy has no parent.
    fParent = source.fRelative ? (parent ? parent : source.fParent) : nullptr;
}

TURL& TURL::operator=(const TURL& source) {
    if (this == &source)
        return *this;
    fRemoteStatus = source.fRemoteStatus;
    fStatus = source.fStatus;
    fType = source.fType;
    fMediaFormat = source.fMediaFormat;
    fPort = source.fPort;
    fService = source.fService;
    fHost = source.fHost;
    fAnchor = source.fAnchor;
    fQuery = source.fQuery;
    fRelative = source.fRelative;
    fParent = source.fParent;
    fKids = source.fKids;
    fPath = source.fPath;
    fFile = source.fFile;
    fTitle = source.fTitle;
    delete[] fNewLocation;
    // The new location is duplicated rather than shared, because each URL deletes its own. The
    // local alias is not carried over.
    fNewLocation = source.fNewLocation ? SStringUtils::strdup(source.fNewLocation) : nullptr;
    fHash = source.fHash;
    fOpaque = source.fOpaque;
    fLocalAlias = nullptr;
    return *this;
}

int TURL::operator==(const TURL& other) const {
    // Compares the parts, the parent pointer, the kids, the title, the modification date and the
    // remote status. The hash and the local alias are not compared.
    return fType == other.fType && fMediaFormat == other.fMediaFormat && fPort == other.fPort &&
           fService == other.fService && fHost == other.fHost && fAnchor == other.fAnchor &&
           fQuery == other.fQuery && fRelative == other.fRelative && fParent == other.fParent &&
           fKids == other.fKids && fFile == other.fFile && fTitle == other.fTitle &&
           fStatus.modDate == other.fStatus.modDate && fRemoteStatus == other.fRemoteStatus && fPath == other.fPath;
}

TURL::~TURL() {
    delete[] fNewLocation;
    // The URL leaves its parent's kid list, and kids that still point to it lose their parent
    // rather than keep a dangling pointer.
    if (fParent && fParent->fKids.GetNumberOfValues())
        fParent->RemoveKid(this);
    for (unsigned long i = 0; i < fKids.GetNumberOfValues(); ++i)
        if (fKids[i]->fParent == this)
            fKids[i]->fParent = nullptr;
    fKids.Resize(0);
    RemoveLocalAlias();
}

void TURL::Parse(const char* input, TURL* parent) {
    // Example: "../dir/old.html" under a page keeps ".." as its first step, then adds "dir". The
    // file is "old.html", the URL stays relative and goes under the parent.
    CheckURLTextLength(std::strlen(input));
    std::string work(input);
    if (ParseOpaque(work))
        return;
    // "//host/x.html" in a page is a network path: it takes the scheme of the page.
    bool networkPath = work.compare(0, 2, "//") == 0 && parent;
    bool mail = false, script = false;
    if (const char* scheme = PassSchemeText(work)) {
        mail = !strcasecmp(scheme, "mailto");
        script = !strcasecmp(scheme, "javascript");
    }
    // javascript: texts are kept as written; mailto: texts are escaped with their query kept.
    std::string text = script ? work : std::string(Escape(work.c_str(), mail ? kURLKeepQuery : 7));
    CheckURLTextLength(text.size());

    int relative = 1;
    if (StartsWithNoCase(text, 0, "file://")) {
        text.erase(0, 7);
        relative = 0;
        // "file://host/x" names a host; "file:///x" and "file://C:/x" do not.
        bool drive = text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
        if (!text.empty() && text[0] != '/' && !drive)
            text.insert(0, "//");
    }
    // The first '#' or '?' ends the main part, and tailKind records which of the two it was.
    size_t mainEnd = text.find_first_of("#?");
    std::string main = text.substr(0, mainEnd);
    char tailKind = mainEnd == std::string::npos ? 0 : text[mainEnd];
    std::string tail = mainEnd == std::string::npos ? std::string() : text.substr(mainEnd + 1);

    size_t colon = main.find(':');
    // A scheme is removed only when the text before the colon is a valid scheme name, and it is
    // mapped to a service by its lowercase name.
    if (colon != std::string::npos && IsSchemeName(main.substr(0, colon))) {
        std::string name = main.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        fService = GetServiceFromName(name.c_str());
        main.erase(0, colon + 1);
    }

    if (main.compare(0, 2, "//") == 0) {
        size_t end = main.find('/', 2);
        std::string authority = main.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        size_t portAt = authority.find(':');
        fHost = TokenOf(authority.substr(0, portAt));
        if (portAt != std::string::npos && portAt + 1 < authority.size())
            fPort = TToken(authority.substr(portAt + 1).c_str());
        main.erase(0, end == std::string::npos ? main.size() : end);
        relative = 0;
    }

    const TToken& parentStep = GetParentToken();
    bool tookFirst = false, droppedDot = false;
    size_t at = 0;
    if (!main.empty() && main[0] != '/') {
        size_t slash = main.find('/');
        if (slash == std::string::npos) {
            at = main.size();
            fFile = TokenOf(main);
        } else {
            std::string first = main.substr(0, slash);
            // The first step is kept as written, so a leading ".." survives with nothing to
            // cancel. A leading "." is dropped.
            if (first == ".") {
                droppedDot = true;
            } else {
                fPath.Append(TToken(first.c_str()));
                tookFirst = true;
            }
            at = slash;
        }
    }
    if (at < main.size() && !tookFirst && !droppedDot)
        relative = 0;
    while (at < main.size()) {
        size_t next = main.find('/', at + 1);
        if (next == std::string::npos) {
            if (at + 1 < main.size())
                fFile = TokenOf(main.substr(at + 1));
            break;
        }
        std::string step = main.substr(at + 1, next - at - 1);
        unsigned long count = fPath.GetNumberOfValues();
        // Doubled slashes collapse here too, as the scheme pass does for texts with a scheme,
        // so that every text a URL writes reads back as the same URL.
        if (step == "." || step.empty()) {
        } else if (step == ".." && count > 0 && fPath[count - 1] != parentStep) {
            // A ".." cancels the previous step unless that step is itself a parent step. "a/../b"
            // loses "a", while "../../b" keeps both steps.
            fPath.Resize(count - 1);
        } else {
            fPath.Append(step == ".." ? parentStep : TToken(step.c_str()));
        }
        at = next;
    }

    // A last step of "." or ".." is a folder step too (RFC 3986 removes dot segments wherever
    // they stand).
    if (fFile.GetString() && (!std::strcmp(fFile.GetString(), ".") || !std::strcmp(fFile.GetString(), ".."))) {
        bool up = fFile.GetString()[1] == '.';
        fFile = TToken();
        unsigned long count = fPath.GetNumberOfValues();
        // Example: "x/.." ends with file ".." and path [x]; the file is cleared and x removed,
        // which leaves the folder itself.
        if (up && count > 0 && fPath[count - 1] != parentStep)
            fPath.Resize(count - 1);
        else if (up)
            fPath.Append(parentStep);
    }
    // True for a relative text such as "./" that names only its own folder: no steps, no file, no
    // host.
    fNamesFolder = relative && !main.empty() && fPath.GetNumberOfValues() == 0 && fFile.IsEmpty() && fHost.IsEmpty();
    if (tailKind == '#') {
        fAnchor = TokenOf(UnEscape(tail.c_str()));
        // "#top" has no file, so its type is 'anch'. An anchor on a file keeps the file's type.
        fType = fFile.IsEmpty() ? 'anch' : NodeTypeOfFile(fFile, &fMediaFormat);
    } else if (tailKind == '?') {
        // The query as given, only its double quotes escaped.
        std::string query;
        // The query is copied from the original input, so it keeps any escaping the caller gave
        // it.
        for (const char* q = std::strchr(input, '?') + 1; *q; ++q)
            query += *q == '"' ? std::string("%22") : std::string(1, *q);
        fQuery = TokenOf(query);
        fType = 'qury';
    } else {
        fType = fFile.IsEmpty() ? 'dir ' : NodeTypeOfFile(fFile, &fMediaFormat);
    }
    if (fService != 'file') {
        // Every URL with a service other than file is absolute; some services also fix the node
        // type.
        relative = 0;
        switch (fService) {
        case 'jvsc': case 'mail': case 'tlnt': fType = fService; break;
        case 'news': case 'snws': fType = 'news'; break;
        default: break;
        }
    }
    fRelative = relative;
    if (networkPath)
        fService = parent->GetService(1);
    // Only a relative URL is attached under the parent, and it takes the parent's own service.
    if (fRelative && parent) {
        SetParent(parent);
        fService = parent->fService;
    }
    ComputeHashValue();
}

bool TURL::ParseOpaque(const std::string& text) {
    size_t colon = text.find(':');
    // Opaque texts need a valid scheme whose colon comes before any '/', '?' or '#'. file, mailto
    // and javascript are always parsed hierarchically.
    if (colon == std::string::npos || colon > text.find_first_of("/?#") || !IsSchemeName(text.substr(0, colon)))
        return false;
    std::string name = text.substr(0, colon);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "file" || name == "mailto" || name == "javascript")
        return false;
    // A hierarchical text with a host is parsed into its steps.
    size_t rest = colon + 1;
    // "//" followed by a host character goes back to the hierarchical parse.
    if (text.compare(rest, 2, "//") == 0 && rest + 2 < text.size() && !std::strchr("/?#", text[rest + 2]))
        return false;
    fService = GetServiceFromName(name.c_str());
    std::string escaped = Escape(text.c_str() + rest, 7);
    size_t tailAt = escaped.find_first_of("#?");
    std::string file;
    for (char c : escaped.substr(0, tailAt))
        file += c == '/' ? std::string("%2F") : std::string(1, c);
    fFile = TokenOf(file);
    if (tailAt != std::string::npos && escaped[tailAt] == '#')
        fAnchor = TokenOf(UnEscape(escaped.c_str() + tailAt + 1));
    else if (tailAt != std::string::npos)
        fQuery = TokenOf(escaped.substr(tailAt + 1));
    switch (fService) {
    case 'tlnt': fType = 'tlnt'; break;
    case 'news': case 'snws': fType = 'news'; break;
    default: fType = fQuery.IsEmpty() ? kUnknownKind : 'qury'; break;
    }
    fRelative = 0;
    fOpaque = true;
    ComputeHashValue();
    return true;
}

TToken TURL::GetHost(int inherit) const {
    // Only a relative URL without its own host looks up its ancestors, and the nearest host found
    // wins.
    if (inherit && fRelative && fHost.IsEmpty())
        for (const TURL* up = fParent; up; up = up->fParent)
            if (!up->fHost.IsEmpty())
                return up->fHost;
    return fHost;
}

long PortNumberOf(const TToken& port) {
    if (port.IsEmpty())
        return 0;
    long value = std::atol(port.GetString());
    // An empty port gives 0. A port that is not positive, "abc" for instance, gives 1.
    return value > 0 ? value : 1;
}

long TURL::GetPortNumber(int inherit) const {
    if (inherit && fRelative && fPort.IsEmpty())
        for (const TURL* up = fParent; up; up = up->fParent)
            if (!up->fPort.IsEmpty())
                return PortNumberOf(up->fPort);
    return PortNumberOf(fPort);
}

long TURL::GetPortNum() const { return PortNumberOf(fPort); }

TToken TURL::GetPathComponent(unsigned long index) const { return fPath[index]; }
unsigned long TURL::GetNumberOfPathComponents() const { return fPath.GetNumberOfValues(); }
TToken TURL::GetFile() const { return fFile; }
TToken TURL::GetQuery() const { return fQuery; }
TToken TURL::GetAnchor() const { return fAnchor; }
TToken TURL::GetTitle() const { return fTitle; }
void TURL::SetTitle(const char* title) { fTitle = TokenOf(title ? title : ""); }

const char* TURL::GetFilename() const { return fFile.IsEmpty() ? nullptr : UnEscape(fFile.GetString()); }

TURL::EServiceType TURL::GetService(int inherit) const {
    // A relative URL's own 'file' service gives way to the nearest ancestor whose service differs.
    if (inherit && fRelative && fService == 'file')
        for (const TURL* up = fParent; up; up = up->fParent)
            if (up->fService != 'file')
                return up->fService;
    return fService;
}

TURL::ENodeType TURL::GetType() const { return fType; }
TURL::EMediaFormat TURL::GetMediaFormat() const { return fMediaFormat; }

void TURL::SetType(ENodeType type) {
    fType = type;
    // Setting a type clears the media format.
    fMediaFormat = kUnknownKind;
}

void TURL::SetMediaFormat(EMediaFormat format) { fMediaFormat = format; }

void TURL::SetTypeFromFile(int lookInside) {
    // URLs on disk, or under a local alias, are typed by GetFileType, which may look inside the
    // file. Other URLs are typed by their extension.
    if (IsFile(0)) {
        int creator = kUnknownKind;
        fType = GetFileType(GetAsFilename(1), &creator, lookInside);
        fMediaFormat = creator;
        return;
    }
    fMediaFormat = kUnknownKind;
    EMediaFormat ignored;
    fType = fFile.IsEmpty() ? 'dir ' : NodeTypeOfFile(fFile, &ignored);
}

int TURL::IsFile(int inherit) const { return GetService(inherit) == 'file' || HasLocalAlias(); }

int TURL::HasLocalAlias() const {
    // An alias on this URL or on any ancestor counts.
    for (const TURL* up = this; up; up = up->fParent)
        if (up->fLocalAlias)
            return 1;
    return 0;
}

TURL* TURL::GetParent() const { return fParent; }
unsigned long TURL::GetNumberOfKids() const { return fKids.GetNumberOfValues(); }
TURL* TURL::GetKid(unsigned long index) const { return fKids[index]; }

void TURL::RemoveKid(TURL* kid) {
    // A kid is there once, and the one that goes is most often the one attached last: a
    // temporary URL parsed under this one.
    for (unsigned long i = fKids.GetNumberOfValues(); i-- > 0;)
        if (fKids[i] == kid) {
            fKids.RemoveAt(static_cast<unsigned int>(i));
            return;
        }
}
void TURL::ResizePath(unsigned long count) { fPath.Resize(count); }
void TURL::SetPathComponent(unsigned long index, const TToken& component) { fPath[index] = component; }

int TURL::ParentsRelative() const {
    // 1 only when this URL is relative and no ancestor is absolute.
    for (const TURL* up = fParent; up; up = up->fParent)
        if (!up->fRelative)
            return 0;
    return fRelative;
}

void TURL::SetParent(TURL* parent) {
    // URLs in the table go through Refile, because the table key of a relative URL mixes in its
    // parent pointer.
    if (fInTable) {
        Refile(parent);
        return;
    }
    if (fParent)
        fParent->RemoveKid(this);
    fParent = parent;
    // A URL is among the kids of its parent alone, and has just left them: no search for it
    // among a server's thousands of kids.
    if (parent)
        parent->fKids.Append(this);
}

void TURL::ComputeHashValue() {
    // Folder steps and service are left out, so URLs that differ only in those share a hash;
    // GetTableKey adds them.
    fHash = static_cast<uint32_t>(fFile.GetHash() + fQuery.GetHash() + fAnchor.GetHash() + fHost.GetHash() +
                                  static_cast<unsigned long>(GetPortNum()));
}

unsigned long TURL::GetTableKey() const {
    uint64_t key = fHash;
    // Each part is folded in with an xor and a multiply, in a fixed order, and the final shift
    // mixes the high bits into the low ones.
    auto mix = [&key](uint64_t value) { key = (key ^ value) * 0x100000001B3ull; };
    for (unsigned long i = 0; i < fPath.GetNumberOfValues(); ++i)
        mix(fPath[i].GetTableHash());
    mix(fFile.GetTableHash());
    mix(fHost.GetTableHash());
    mix(static_cast<uint64_t>(fService) + (fOpaque ? 1 : 0));
    // The parent's identity counts only for a relative URL, matching how Parse attaches only
    // relative URLs.
    mix(reinterpret_cast<uintptr_t>(fRelative ? fParent : nullptr));
    return static_cast<unsigned long>(key ^ (key >> 29));
}

int TURL::Match(const char* text, TURL* parent) const {
    // Parsing may attach the probe as a kid of the parent. It is detached by hand so that no kid
    // list keeps its address once it goes out of scope.
    TURL probe(text, parent);
    int same = Match(probe);
    if (probe.fParent)
        probe.fParent->RemoveKid(&probe);
    probe.fParent = nullptr;
    return same;
}

int TURL::Match(const TURL& other) const {
    if (this == &other)
        return 1;
    if (fAnchor != other.fAnchor || fQuery != other.fQuery || fService != other.fService ||
        fOpaque != other.fOpaque)
        return 0;
    // Two files that are both present must agree, whichever path the comparison takes next.
    if (!fFile.IsEmpty() && !other.fFile.IsEmpty() && fFile != other.fFile)
        return 0;
    bool bothAbsolute = !fRelative && !other.fRelative;
    bool noParents = !fParent && !other.fParent;
    bool sameParent = fRelative && other.fRelative && fParent == other.fParent;
    // Absolute URLs, URLs without parents, or siblings under one parent are compared part by part.
    // Host and port count only when neither URL inherits them.
    if (bothAbsolute || noParents || sameParent) {
        if (fFile != other.fFile)
            return 0;
        if ((bothAbsolute || noParents) && (fHost != other.fHost || fPort != other.fPort))
            return 0;
        if (!sameParent && fRelative != other.fRelative)
            return 0;
        return fPath == other.fPath;
    }
    // Otherwise both URLs are expanded and compared for equal token counts, equal maps and equal
    // tokens.
    TExpandedURL mine(*this, 0), theirs(other, 0);
    if (mine.tokens.size() != theirs.tokens.size() || !(mine.map == theirs.map))
        return 0;
    for (size_t i = 0; i < mine.tokens.size(); ++i)
        if (*mine.tokens[i] != *theirs.tokens[i])
            return 0;
    return 1;
}

void TURL::URLResetPrep() {
    // The URL leaves its parent and drops its kid list without touching the kids' parent pointers.
    // The reference count returns to the constructor's -1.
    if (fParent)
        fParent->RemoveKid(this);
    fParent = nullptr;
    fKids.Resize(0);
    fRefCount = -1;
}

}  // namespace brevane
