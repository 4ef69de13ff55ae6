#pragma once
// The site URL: a URL of the site tree, which knows the links a file makes (its outgoing URLs)
// and the references it gets (the files that link to it). Loading a site walks its folder on
// disk and lets the collector of each file's kind (tree/url_collector.h) record the file's
// links; the operations that move and rename files, folders and anchors rewrite every file
// that refers to them (tree/site_operations.cpp).
//
// Links and references are plain pointer arrays kept in step, so every view and operation finds
// referring files without reading them. Four pseudo-folders, absolute folder URLs with reserved
// names, list what the site window shows apart: missing targets, external URLs, local files
// outside the site and pages whose links are written the long way round.

#include <functional>
#include <vector>

#include "editor/foundation/objects/zq_array.h"
#include "site/Kernel/url.h"

inline namespace brevane {

class TProgressIndicator;
class TCompoundProgressIndicator;
struct ReplaceInfo;

class BREVANE_API TSiteURL : public TURL {
public:
    static constexpr const char* kMissingFolder = "/__Missing Links__/";
    static constexpr const char* kExternalFolder = "/__External URL__/";
    static constexpr const char* kLocalFolder = "/__Local URL__/";
    static constexpr const char* kWarningFolder = "/__Warning URL__/";
    // Loading refuses folders deeper than this below the URL it started at (the long 21001).
    static constexpr unsigned long kMaxLoadDepth = 24;
    static constexpr long kTooDeep = 21001;

    // The URL of the text under the parent: the one in the URL table, else the new one, which
    // the table adopts. Never null; throws the long 7000 for a text of 2048 bytes or more.
    static TSiteURL* CreateURL(const char* text, TURL* parent);
    // The URL of the text when the table has it; makes nothing but the folders above it.
    static TSiteURL* GetURL(const char* text, TURL* parent);
    static void VerifyURLTable(int) {}

    void SetLoaded(int loaded) override;
    int GetLoaded() const override { return fLoaded; }
    // The alias is a URL of its own, outside the URL table and the list of local aliases.
    void SetLocalAlias(const char* text) override;
    void URLResetPrep() override;
    ~TSiteURL() override;

    // The text the site window shows: an anchor alone (anchorOnly) or with its page's name, a
    // folder's last component, a file's name; anything else its whole text.
    virtual const char* GetSiteString(int anchorOnly) const;
    virtual TSiteURL* GetSiteKid(unsigned long index) const { return static_cast<TSiteURL*>(GetKid(index)); }
    virtual TSiteURL* GetSiteParent() const { return static_cast<TSiteURL*>(GetParent()); }
    virtual TSiteURL* GetLocalAlias() const { return static_cast<TSiteURL*>(GetThisLocalAlias()); }
    virtual TSiteURL* GetMapURLOfImage() const { return nullptr; }
    // Appends this URL and those below it that are OK and changed after since (0: all); a URL
    // that is not OK hides its subtree.
    virtual void RecursiveCollectKids(TZQArray<TSiteURL*>& list, unsigned long since);

    virtual unsigned long GetNumberOfLinks() const { return fLinks.GetNumberOfValues(); }
    virtual TSiteURL* GetLink(unsigned long index) const { return fLinks[index]; }
    // Links to the target and makes this URL one of its references, each once.
    virtual void LinkTo(TSiteURL* target);
    virtual void UnlinkFrom(TSiteURL* target);
    // These change the links side only.
    virtual void AddLink(TSiteURL* target);
    virtual void ReplaceLink(TSiteURL* oldURL, TSiteURL* newURL);
    // Rewrites this file's links to oldURL as links to newURL, on disk and in the tree.
    virtual void ChangeLink(TSiteURL* oldURL, TSiteURL* newURL);
    // The references of this URL and, when recursive, of those below it; without countSelf,
    // references from this URL itself are left out.
    virtual unsigned long GetNumberOfRefs(int recursive, int countSelf) const;
    virtual TSiteURL* GetRef(unsigned long index) const { return fRefs[index]; }
    // 1 for a file; for a folder 1 plus every entry of its tree on disk.
    virtual unsigned long CountHTMLFiles() const;

    // Site-tree operations: each answers a TURL::EStatus (kOK, kMissing when a disk move
    // failed, kSomeReferrersUnchanged when a referring file could not be rewritten,
    // kCancelled) and rewrites the referring files through their collectors.
    virtual EStatus RenameFile(const char* newName, TProgressIndicator* progress);
    virtual EStatus RenameAnchor(const char* newName, TProgressIndicator* progress);
    virtual EStatus RenameDirectory(const char* newName, TProgressIndicator* progress);
    // The references from outside this subtree (or from within stop) into node and below it.
    virtual void CollectOutsideRefs(TZQArray<TSiteURL*>& list, TSiteURL* node, TSiteURL* stop);
    // The files at node and below it that link to a file outside this subtree.
    virtual void CollectRefsToOutside(TZQArray<TSiteURL*>& list, TSiteURL* node);
    virtual EStatus MoveFileA(TURL* folder, TProgressIndicator* progress);
    virtual EStatus MoveDirectory(TURL* folder, TProgressIndicator* progress);
    // The link text as this file reads it after a folder between it and stop moved to base.
    virtual const char* TranslateMovingURL(const char* text, TURL* base, TURL* stop);
    // Every file that links to oldURL links to this URL instead.
    virtual EStatus ChangeURL(TURL* oldURL, TProgressIndicator* progress);
    // Every file that links to this URL loses those links.
    virtual EStatus UnlinkURL(TProgressIndicator* progress);
    // This URL and those below it are to be read again.
    virtual void UnloadURL();
    // Reads the links of this URL's file, or of every file of the folder's tree. count runs up
    // by one per URL; foundLocked becomes 1 at the first file that cannot be modified.
    virtual void LoadLinksByDirectory(long& count, int& foundLocked, TCompoundProgressIndicator* progress,
                                      int force);
    // Moves this URL's subtree, links and references onto target, just made at the new place.
    virtual EStatus MergeURLs(TSiteURL* target, TProgressIndicator* progress, int replaceHandles);
    // Called on the site's root; answer the filled pseudo-folder.
    virtual TSiteURL* FindMissingFiles();
    virtual TSiteURL* FindExternalURLs();
    virtual int HasNonMinimalLinks() const { return fNonMinimal; }
    // Rewrites this file's links to oldURL as links to newURL; the file's status is read again.
    virtual void ChangeURLinFile(const TSiteURL* oldURL, const TSiteURL* newURL);
    // Replaces the request's text in every page at and below this URL that is OK (folders that
    // are not OK are skipped with all below them): pages counts the pages searched, found gets
    // those that hold the text, and unchanged becomes 1 when one of them is write-protected
    // (left as it was). The rewritten pages go in place together: a page that cannot be read,
    // written or put in place leaves every page as it was and throws the error number as a
    // long; a stop (a report answering 0, or the indicator's cancel) throws TProgressCancel
    // and changes nothing. GetReplaceMessage (replace/string_replace.h) names the pages.
    virtual void ReplaceString(ReplaceInfo* info, unsigned long& pages, TZQArray<TSiteURL*>& found, int& unchanged,
                               TProgressIndicator* progress);
    // One page: the source's matches replaced, written to output (safely; NULL: count only).
    // Answers 1 when the text was found; throws the error number as a long.
    virtual int ReplaceRawString(ReplaceInfo* info, const char* source, const char* output);
    virtual int ReplaceTextString(ReplaceInfo* info, const char* source, const char* output);

    void SetNonMinimalLinks(int on) { fNonMinimal = on; }
    TSiteURL& operator=(const TSiteURL& source);
    int operator==(const TSiteURL& other) const;

    // The warning pseudo-folder with every page that has non-minimal links; null when none has.
    static TSiteURL* FindWarningURLs();
    // The editor's local aliases, pairs of a local folder and a remote URL.
    static const char* GetRemoteURLString(const char* text);
    static const char* MapRemoteToLocal(const char* text);
    static const char* MapLocalToRemote(const char* text);
    // Rewrites the links of each file site links to (normally the warning folder) in their
    // shortest relative form.
    static EStatus MinimizeLinks(TSiteURL* site, TProgressIndicator* progress);

protected:
    TSiteURL() = default;
    TSiteURL(const char* text, TURL* parent) : TURL(text, parent) {}
    TSiteURL(const TSiteURL& source, TURL* parent = nullptr);

    TURL* InternalCreateURL(const char* text, TURL* parent) override { return CreateURL(text, parent); }
    void RemoveLocalAlias() override { TURL::RemoveLocalAlias(); }

    virtual void DuplicateTree(TSiteURL* target, TSiteURL* stop);
    virtual void FixLinks(TSiteURL* root, TSiteURL* target, TSiteURL* stop);
    virtual void DeleteURLinFile(const TSiteURL* url);
    // Removes this subtree but stop as far as nothing uses it; answers whether this URL went.
    virtual int RemoveUnused(TSiteURL* stop);
    void PropagateErrorStatus(int missing);
    int IsVisible() const { return 1; }

private:
    void LoadFolder(long& count, int& foundLocked, TCompoundProgressIndicator* progress, unsigned long depth);
    // Counts the URL, reports it and notes whether it is locked.
    void Count(long& count, int& foundLocked, TCompoundProgressIndicator* progress);
    void LoadFile(long& count, int& foundLocked, TCompoundProgressIndicator* progress);
    // The collector of the file's kind records its links.
    void ReadLinks(TCompoundProgressIndicator* progress);
    // Rewrites each file of a copy of the list, with progress and stop, all or nothing: when a
    // file cannot be modified or its rewrite throws a long, no file changes, the files are
    // recorded (GetUnchangedFiles) and the answer is kSomeReferrersUnchanged; otherwise every
    // file goes in place and then follow brings the model along for each.
    static EStatus ForEachReferrer(TZQArray<TSiteURL*> files, TProgressIndicator* progress,
                                   const std::function<void(TSiteURL*)>& rewrite,
                                   const std::function<void(TSiteURL*)>& follow);
    // The files at node and below it, stop left out, that have links.
    void CollectPages(TSiteURL* node, TSiteURL* stop, std::vector<TSiteURL*>& files);
    // A move, rename or merge of this subtree onto target, all or nothing: every file whose links
    // change is written beside itself first, then change() makes the disk change (none when
    // null), and the files are put in place, by their paths after moving from fromPath to
    // toPath; a failure at any step leaves the disk as it was (undo() takes back the disk
    // change) and the model too, and answers kMissing with the unchanged files recorded.
    EStatus Relocate(TSiteURL* target, TProgressIndicator* progress, int replaceHandles,
                     const std::function<void()>& change, const std::function<void()>& undo,
                     const std::string& fromPath, const std::string& toPath);
    // RenameFile and RenameDirectory.
    EStatus RenameEntry(const char* newName, bool folder, TProgressIndicator* progress);
    // The model's side once the files are changed: links, references, handles, the source's
    // removal.
    EStatus CarryModel(TSiteURL* target, const TZQArray<TSiteURL*>& outside, int replaceHandles);
    // Deletes a URL nothing uses: it leaves its links' references and the pseudo-folders.
    void Discard();
    // Deletes, until none is left, every candidate without kids, references and handles.
    void Purge(const std::function<bool(TSiteURL*)>& candidate);

    TZQArray<TSiteURL*> fLinks;
    TZQArray<TSiteURL*> fRefs;
    int32_t fLoaded = 0;
    int32_t fNonMinimal = 0;
};

}  // namespace brevane
