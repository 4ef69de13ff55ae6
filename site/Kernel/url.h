#pragma once
// The site core's URL: one step of a URL tree (a folder, a file, an anchor or a query) whose
// parent holds the rest, so that equal URL texts end up as one object and moving a folder
// changes one parent link. URL objects live in the URL table (url_table.h) and are made by
// TSiteURL::CreateURL.
//
// Text answers (GetEscapedString, GetAsString, GetAsFilename, GetServerString, GetRelativeTo,
// GetFilename) live in static areas, valid until the next call of the same operation. A URL text
// of 2048 bytes or more is refused with the long 7000, never cut: given to the parser, and when
// a text to be answered would grow that long.

#include <cstdint>

#include "editor/foundation/objects/token.h"
#include "editor/foundation/objects/zq_array.h"
#include "editor/foundation/urls/url_escape.h"
#include "site/Kernel/brevane_api.h"

inline namespace brevane {

class TURLTable;

// Where the tokens of an expansion went: indices into the token array, -1 when absent.
struct BREVANE_API TFieldMap {
    long query = -1;
    long anchor = -1;
    long file = -1;
    long firstPath = -1;  // the deepest path component, the first one in the array
    long lastPath = -1;   // the root-most one
    long host = -1;
    long port = -1;
    long service = -1;
    int relative = 0;

    bool operator==(const TFieldMap&) const = default;
};

class BREVANE_API TURL : public TURLEscapes {
public:
    // Four-character codes.
    using ENodeType = int32_t;
    using EMediaFormat = int32_t;
    using EServiceType = int32_t;
    // Remote checks store statuses up to 33 and beyond, so the type holds any int.
    enum EStatus : int {
        kUnknown = 0,
        kOK = 1,
        kMissing = 2,
        kUnreachable = 3,
        kSomeReferrersUnchanged = 4,
        kCancelled = 5,
    };

    struct TURLAlias {
        TURL* alias = nullptr;  // the local URL
        TURL* owner = nullptr;  // the (remote) URL it stands for
        bool operator==(const TURLAlias&) const = default;
    };

    // The file status of the URL (file_status.cpp): stamp -1 until first read.
    struct TStatusBlock {
        int32_t stamp = -1;
        int32_t exists = 0;
        int32_t exactCase = 0;
        int32_t acceptableCase = 0;
        int32_t modifiable = 0;
        uint32_t size = 0;
        int32_t modDate = 0;
    };

    // The longest URL text is one byte shorter.
    static constexpr unsigned long kMaxURLText = 2048;

    virtual TToken GetHost(int inherit) const;
    virtual long GetPortNumber(int inherit) const;
    virtual TToken GetPathComponent(unsigned long index) const;
    virtual unsigned long GetNumberOfPathComponents() const;
    virtual TToken GetFile() const;
    virtual TToken GetQuery() const;
    virtual const char* GetFilename() const;
    virtual TToken GetAnchor() const;
    virtual TToken GetTitle() const;
    virtual void SetTitle(const char* title);
    virtual void SetLoaded(int) {}
    virtual int GetLoaded() const { return 1; }
    virtual EServiceType GetService(int inherit) const;
    virtual ENodeType GetType() const;
    virtual EMediaFormat GetMediaFormat() const;
    virtual void SetType(ENodeType type);
    virtual void SetMediaFormat(EMediaFormat format);
    virtual void SetTypeFromFile(int lookInside);
    virtual const char* GetAsFilename(int expand) const;
    virtual const char* GetAsString(int expand) const;
    virtual const char* GetEscapedString(int expand) const;
    virtual const char* GetServerString(int escaped) const;
    virtual const char* GetRelativeTo(const TURL* base) const;
    virtual int IsWithin(const TURL* other) const;
    virtual void SetLocalAlias(const char* text);
    virtual int HasLocalAlias() const;
    virtual TURL* GetThisLocalAlias() const { return fLocalAlias; }
    virtual int IsFile(int inherit) const;
    virtual int Match(const char* text, TURL* parent) const;
    virtual int Match(const TURL& other) const;
    virtual TURL* GetParent() const;
    virtual unsigned long GetNumberOfKids() const;
    virtual TURL* GetKid(unsigned long index) const;
    virtual void SetParent(TURL* parent);
    virtual void Reparent(TURL* parent);
    // The site core reads and writes files by path: no URL streams.
    virtual void* CreateInputStream() { return nullptr; }
    virtual void* CreateOutputStream() { return nullptr; }
    virtual int UpdateModDate();
    virtual int CheckModDateCurrent();
    virtual const char* GetNewLocation() const { return fNewLocation; }
    virtual EStatus GetRemoteStatus() const { return fRemoteStatus; }
    virtual void SetRemoteStatus(EStatus status) { fRemoteStatus = status; }
    virtual void URLResetPrep();
    virtual ~TURL();

    unsigned long GetHash() const { return fHash; }
    long GetRefCount() const { return fRefCount; }
    int IsRelative() const { return fRelative; }
    int ParentsRelative() const;
    long GetPortNum() const;
    EServiceType DirectGetService() const { return fService; }
    void DirectSetLocalAlias(TURL* alias) { fLocalAlias = alias; }
    void SetTypeOnly(ENodeType type) { fType = type; }
    void SetTitleByToken(const TToken& title) { fTitle = title; }
    void RemoveKid(TURL* kid);
    void ResizePath(unsigned long count);
    void SetPathComponent(unsigned long index, const TToken& component);
    // Leaf first; throws the long 7000 when the array would fill.
    unsigned long GetExpandedTokens(const TToken** tokens, unsigned long capacity, TFieldMap& map,
                                    int useAlias) const;
    int RemapBaseURL(const TURL* base, const TURL* newBase);
    void ComputeHashValue();
    // The key the URL table files the URL under: its hash mixed with its own path and its
    // parent, so that the many folders of a site (whose hashes are all 0) spread over the table.
    unsigned long GetTableKey() const;

    // File status (file_status.cpp).
    EStatus GetStatus(int unused = 0);
    int IsStatusOK(int unused = 0) { return GetStatus(unused) == kOK; }
    int32_t GetModDate();
    uint32_t GetFileSizeInBytes();
    int CanBeModified(int refresh);
    int CanDirectoryContentsBeModified(int refresh) { return CanBeModified(refresh); }
    int HasCorrectCase();
    int HasAcceptableCase();
    const TStatusBlock& GetStatusBlock() const { return fStatus; }
    static void SetUseCache(int on);
    static void SetRootOK(const TURL* root);
    static int gUseCache;
    static int32_t gStaleIfTimeStampedBefore;

    // The URL table (url_table.cpp).
    static TURLTable* GetURLTable();
    static TURL* CreateURL(const char*, TURL*) { return nullptr; }
    static TURL* GetURL(const char* text, TURL* parent);
    static void ResetURLTable();
    // Takes this URL out of the URL table, which then no longer owns it.
    void TakeOutOfTable();
    static void Done();
    static void PrintTableStats();
    static void DumpURLTable(const char* path);
    static void VerifyURLTable(int) {}
    // The shared ".." token; empty while there is no URL table.
    static const TToken& GetParentToken();

    static void RemoveAllLocalAliases();
    static TZQArray<TURLAlias> fgLocalAliases;

protected:
    friend class TURLComparator;
    friend class TURLHandle;
    friend struct TExpandedURL;
    friend struct TURLPieces;

    TURL();
    TURL(const char* text, TURL* parent);
    TURL(const TURL& source, TURL* parent = nullptr);
    TURL& operator=(const TURL& source);
    int operator==(const TURL& other) const;

    virtual TURL* InternalCreateURL(const char* text, TURL* parent) { return CreateURL(text, parent); }
    virtual int ReduceURL();
    virtual TURL* ParentDirectory();
    virtual void RemoveLocalAlias();
    void InvalidateModDate();

    static TURL* LookupOrMake(TURL* url);

    ENodeType fType;
    EMediaFormat fMediaFormat;
    TToken fPort;
    EServiceType fService;
    TToken fHost;
    TToken fAnchor;
    TToken fQuery;
    int32_t fRelative;
    TURL* fParent;
    TURL* fLocalAlias;
    TZQArray<TURL*> fKids;
    TZQArray<TToken> fPath;
    TToken fFile;
    char* fNewLocation;
    TToken fTitle;
    uint32_t fHash;
    int32_t fRefCount;
    TStatusBlock fStatus;
    EStatus fRemoteStatus;

private:
    void Parse(const char* text, TURL* parent);
    // A text of a scheme without an authority, taken whole; false for any other text.
    bool ParseOpaque(const std::string& text);
    // The status block of the URL whose file is asked about: an in-document anchor's page.
    TURL* StatusHolder();
    void ReadStatus();
    // 1 when the URL and every folder above it have the flag set.
    int CaseAlongPath(int32_t TStatusBlock::*flag);
    // A table URL whose key changes is filed anew.
    void Refile(TURL* parent);

    bool fInTable = false;
    unsigned long fTableKey = 0;  // the key the URL was filed under
    // The text was a dot step alone ("./", "."): it names the folder of the URL it was parsed
    // under, where an empty text names that URL itself.
    bool fNamesFolder = false;
    // A scheme's text without an authority ("http:", "http://", "tel:123", "data:..."), kept
    // whole as its file token, so that each such text stays a URL of its own.
    bool fOpaque = false;

public:
    // The URL that an empty reference ("", "#", "?", or a dot step alone) parsed under a parent
    // names: that parent, or for a dot step the folder that holds it; null for any other URL.
    static TURL* EmptyReferenceTarget(const TURL* url);
};

}  // namespace brevane
