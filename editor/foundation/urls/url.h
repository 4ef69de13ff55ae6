#pragma once
// A parsed URL whose parts are shared tokens, and at the same time a node of the URL tree: a
// relative URL continues its parent's path. The URL table keeps every URL unique and reduces
// each one to a chain of directory URLs, so all links into a folder share that folder's URL.
//
// Text answers (GetEscapedString, GetAsString, GetAsFilename, GetFilename, GetRelativeTo,
// GetServerString) live in process-wide areas, valid until the next URL text operation.

#include <cstdint>
#include <string>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/objects/token.h"
#include "editor/foundation/urls/url_escape.h"
#include "editor/foundation/objects/zq_array.h"

class TAbstractImageHandle;
class TInputStream;
class TOutputStream;
class TURLTable;
struct TExpansion;

// Where the tokens of an expansion went: indexes into the token array, -1 when absent.
struct TFieldMap {
    long query = -1;
    long anchor = -1;
    long file = -1;
    long innerPath = -1;  // innermost path component (the first one written to the array)
    long outerPath = -1;  // outermost path component (the root end)
    long host = -1;
    long port = -1;
    long scheme = -1;
    int relative = 0;

    bool operator==(const TFieldMap&) const = default;
};

class TURL : public TURLEscapes {
public:
    // Four-character codes: the file type of the file-kind table, or 'dir ', 'anch', 'qury',
    // 'mail', 'news', 'tlnt', 'jvsc'; '????' until known.
    using ENodeType = int32_t;
    // The creator of the file-kind table ('igif', 'ijpg' ...); '????' until known.
    using EMediaFormat = int32_t;
    // The scheme code of the scheme table.
    using EServiceType = int32_t;
    enum EStatus { kStatusUnknown = 0, kStatusOK = 1, kStatusMissing = 2, kStatusUnreachable = 3 };

    // A local folder standing for a URL: the pair (alias, the URL that owns it).
    struct TURLAlias {
        TURL* alias = nullptr;
        TURL* url = nullptr;
        bool operator==(const TURLAlias&) const = default;
    };

    // Longest URL text; longer texts and built texts throw kThrownURLTooLong.
    static constexpr unsigned long kMaxURLText = 2048;

    TURL();
    TURL(const char* text, TURL* parent);
    TURL(const TURL& source, TURL* parent);
    TURL& operator=(const TURL& source);
    int operator==(const TURL& other) const;

    virtual TToken GetHost(int resolved) const;
    virtual long GetPortNumber(int resolved) const;
    virtual TToken GetPathComponent(unsigned long index) const;
    virtual unsigned long GetNumberOfPathComponents() const;
    virtual TToken GetFile() const;
    virtual TToken GetQuery() const;
    virtual const char* GetFilename() const;
    virtual TToken GetAnchor() const;
    virtual TToken GetTitle() const;
    virtual void SetTitle(const char* title);
    virtual void SetLoaded(int loaded);
    virtual int GetLoaded() const;
    virtual EServiceType GetService(int resolved) const;
    virtual ENodeType GetType() const;
    virtual EMediaFormat GetMediaFormat() const;
    virtual void SetType(ENodeType newType);
    virtual void SetMediaFormat(EMediaFormat format);
    virtual void SetTypeFromFile(int sniff);
    virtual const char* GetAsFilename(int resolved) const;
    virtual const char* GetAsString(int resolved) const;
    virtual const char* GetEscapedString(int resolved) const;
    virtual const char* GetServerString(int escaped) const;
    virtual const char* GetRelativeTo(const TURL* base) const;
    virtual int IsWithin(const TURL* other) const;
    virtual void SetLocalAlias(const char* text);
    virtual int HasLocalAlias() const;
    virtual TURL* GetThisLocalAlias() const;
    virtual int IsFile(int resolved) const;
    virtual int Match(const char* text, TURL* parent) const;
    virtual int Match(const TURL& other) const;
    virtual TURL* GetParent() const;
    virtual unsigned long GetNumberOfKids() const;
    virtual TURL* GetKid(unsigned long index) const;
    virtual void SetParent(TURL* newParent);
    virtual void Reparent(TURL* newParent);
    // A new handle, which the caller owns, on the cached image of the URL's file; when the file
    // changed its new picture is read into the cached image, whose users are told. Null when
    // none is cached, every user of the cached image let go of it, or the file is gone. Throws
    // long 2 when a changed file cannot be read.
    virtual TAbstractImageHandle* GetImageHandle();
    // A new handle on the image, which the caller owns, read or taken from the cache; format
    // '????' takes the format from the file. Throws long 2 when there is no image.
    virtual TAbstractImageHandle* LoadImage(int format);
    virtual TAbstractImageHandle* ReloadImage(int format);
    // The cache keeps the given image while others use it; the handle is the URL's to delete.
    virtual void SetImageHandle(TAbstractImageHandle* handle);
    virtual const char* GetNewLocation() const;
    virtual EStatus GetRemoteStatus() const;
    virtual void SetRemoteStatus(EStatus status);
    virtual void URLResetPrep();
    virtual ~TURL();
    virtual TURL* InternalCreateURL(const char* text, TURL* parent);
    virtual int ReduceURL();
    virtual TURL* ParentDirectory();
    virtual void RemoveLocalAlias();

    // Changes that the site makes on disk, made in place (url_rename.cpp): every handle of this
    // URL then holds the changed one, and this URL may be gone. Each answers 1.
    virtual int RenameFile(const char* newName, int);
    virtual int RenameDirectory(const char* newName, int);
    // The anchor takes the name unescaped.
    virtual int RenameAnchor(const char* newName, int);
    virtual int MoveFile(TURL* newParent, int);
    virtual int MoveDirectory(TURL* newParent, int);
    // Gives this URL everything of other: nothing when this lies within other; with reparent
    // set, what lies below other moves below this first.
    virtual int MergeURLs(TURL* other, int reparent, int);

    // Sets both hashes: GetHash, the sum of the token hashes of file, anchor, query and host plus
    // the port number, and GetTableHash, the hash the URL table files the URL under, spread over
    // every token of the resolved URL, so that equal names in different folders differ.
    void ComputeHashValue();
    unsigned long GetExpandedTokens(const TToken** tokens, unsigned long capacity,
                                    TFieldMap& fieldMap, int followAliases) const;
    int RemapBaseURL(const TURL* from, TURL* to);
    int ParentsRelative() const;
    int IsRelative() const { return fRelative; }
    unsigned long GetHash() const { return fHash; }
    unsigned long GetTableHash() const { return fTableHash; }
    long GetRefCount() const { return fRefCount; }
    TToken GetPort() const { return fPort; }

    // The URL table.
    static TURLTable* GetURLTable();
    static TURL* CreateURL(const char* text, TURL* parent);
    static TURL* LookupOrMake(TURL* url);
    static TURL* GetURL(const char* text, TURL* parent);
    static void ResetURLTable();
    static void Done();
    static void PrintTableStats();
    static void DumpURLTable(const char* path);
    static void RemoveAllLocalAliases();
    static const TZQArray<TURLAlias>& GetLocalAliases();
    // The ".." token, shared while the URL table lives.
    static const TToken& GetParentToken();

protected:
    friend class TURLHandle;
    friend class TURLComparator;
    friend void ExpandURL(const TURL& url, TExpansion& out, int followAliases);

    void Parse(const char* text, TURL* parent);
    // The unresolved text from the own fields, into the shared text area.
    const char* BuildOwnString() const;
    std::string OwnText() const;
    // The resolved texts through the parents.
    const char* BuildResolvedString(int escaped) const;
    const char* BuildResolvedFilename() const;
    // The port token of this URL or, when relative without one, the first one up the parents.
    TToken GetResolvedPort() const;
    // Parts of the reduction: a one-component directory URL, and the root URL of this URL's
    // server (or of the file system).
    static TURL* MakeDirectoryURL(const TToken& component, TURL* parent, EServiceType service);
    void SetDirectoryFields(const TToken& component, EServiceType service, TURL* parent,
                            int relative);
    TURL* MakeRootURL() const;
    // A new URL in this URL's place (service, server, parent) with the given path and file.
    TURL* MakeSibling(const TZQArray<TToken>& path, const TToken& file, ENodeType type) const;
    // This URL continues the given parent's path; the server is the parent's.
    void HangBelow(TURL* parent);
    // A directory URL of the single component ".." below a folder that is not itself one.
    int IsParentStep() const;
    // The media format of an image to load ('????': from the file), the image of the URL's
    // file read in that format (never null: throws long 2), and that image put in the cache.
    void TakeImageFormat(int format);
    TAbstractImageHandle* ReadImage(int fresh);
    TAbstractImageHandle* CacheImage(TAbstractImageHandle* image);
    enum ERenamed { kRenameFile, kRenameDirectory, kRenameAnchor };
    void RenameTo(ERenamed what, const char* newName);
    // Hangs this URL below the new parent, filing it and what lies below anew.
    void MoveTo(TURL* newParent);

    ENodeType fType;
    EMediaFormat fMediaFormat;
    TToken fPort;
    EServiceType fService;
    TToken fHost;
    TToken fAnchor;
    TToken fQuery;
    int fRelative;
    TURL* fParent;
    TURL* fLocalAlias;
    TZQArray<TURL*> fKids;
    TZQArray<TToken> fPath;
    TToken fFile;
    char* fNewLocation;
    TToken fTitle;
    TAbstractImageHandle* fImage;
    uint32_t fHash;
    uint32_t fTableHash;
    int32_t fRefCount;
    // This URL is in its parent's kids; a copy holds the parent without being one of its kids.
    bool fListed;

public:
    // The cached file facts, gathered on demand; statusStamp -1 means never.
    int32_t statusStamp;
    int exists;
    int correctCase;
    int acceptableCase;
    int writable;
    uint32_t size;
    int32_t modDate;

    // File status (url_status.cpp): each first moves from an anchor-only file URL to the
    // parent that holds its file.
    virtual int UpdateModDate();
    virtual int CheckModDateCurrent();
    EStatus GetStatus(int refresh);
    int IsStatusOK(int refresh);
    int32_t GetModDate();
    int CanBeModified(int refresh);
    int CanDirectoryContentsBeModified(int refresh);
    uint32_t GetFileSizeInBytes();
    int HasCorrectCase();
    int HasAcceptableCase();
    static const char* GetStatusName(int status);
    // While the cache is on, facts gathered at or after the time it was switched on are current.
    static void SetUseCache(int on);
    static int gUseCache;
    static int32_t gStaleIfTimeStampedBefore;

    // Streams on the URL's file (file_stream.cpp); the caller owns them. A URL that is not a
    // file answers a stream without buffer, whose every read or write fails.
    virtual TInputStream* CreateInputStream();
    virtual TOutputStream* CreateOutputStream();

protected:
    EStatus fRemoteStatus;
};
