#pragma once
// URL collectors: the site core's agent, one per file format, for the links stored in a file.
// For one file a collector collects its links into the site tree, rewrites them after URLs
// moved or were renamed, or removes its links to one URL. The base keeps a job's parameters
// and the rule that turns an old link text into the new one (TranslateURL); a format's
// subclass parses and writes the file and calls back AddLink, AddAnchor and TranslateURL.
//
// The collectors are shared: a job starts with Reset, runs to its end, and never nests.

#include "site/Kernel/site_url.h"

inline namespace brevane {

class TCompoundProgressIndicator;

class BREVANE_API TURLCollector {
public:
    // Clears the job; relative: replacement texts and moved links are written relative to the
    // file (every caller passes 1).
    virtual void Reset(int relative);
    virtual ~TURLCollector();
    virtual void SetFile(TSiteURL* file) { fFile = file; }
    // Every link is rewritten relative to base.
    virtual void SetMinimalBase(TSiteURL* base) { fMinimalBase = base; }
    virtual void SetNewFolder(TSiteURL* folder) { fNewFolder = folder; }
    // A folder between the file and oldFolder moved from oldFolder to newFolder.
    virtual void SetMove(TSiteURL* oldFolder, TSiteURL* newFolder);
    virtual void SetRenameAnchors(int on) { fRenameAnchors = on; }
    // Links to oldURL become links to newURL, written as its text relative to the file (or
    // whole when the job is not relative).
    virtual void SetReplacement(TSiteURL* oldURL, TSiteURL* newURL);
    // The URL whose links a delete job removes.
    virtual void SetTarget(TSiteURL* url) { fOldURL = url; }
    // Source's subtree (source included) goes to target: every link, read from the file's place
    // before, names what it named, counterparts under target for what lay in source's subtree,
    // written for the file's place after (its counterpart when the file lay in it). A link that
    // still reads right from there is left as written.
    virtual void SetMerge(TSiteURL* source, TSiteURL* target);
    // The jobs; format errors, unreadable and unwritable files are thrown as longs.
    virtual void CollectURLs(TCompoundProgressIndicator* progress) = 0;
    virtual void FixupURLs(int unused) = 0;
    virtual void DeleteURLs(int unused) = 0;

    // What the format parsers call.
    //
    // The new text of a link: the argument itself (the same pointer) when it stays, null when
    // a delete job drops it; otherwise valid until the next call.
    const char* TranslateURL(const char* text);
    // The new name of an anchor the file defines (a rename-anchors job), else the argument.
    const char* RenameAnchorName(const char* name);
    // The file links to the URL of the text.
    void AddLink(const char* text);
    // The file defines the anchor of the name (with or without its "#").
    void AddAnchor(const char* name);
    void SetTitle(const char* title);
    // 1 when the text names the URL of the job.
    int IsTarget(const char* text) const;
    // 1 when the file exists in exactly the case its URL spells; otherwise alerts and answers 0.
    int CheckFile() const;
    const char* GetFileName() const;
    // The folder links are written relative to: the new folder, else the file.
    TSiteURL* GetLocation() const { return fNewFolder ? fNewFolder : fFile; }
    unsigned long GetFileSize() const;
    void MarkFrameSet();

    TSiteURL* GetFile() const { return fFile; }
    // A collected link was not written in its shortest relative form.
    int GetNonMinimal() const { return fNonMinimal; }

protected:
    TURLCollector() = default;
    TURLCollector(const TURLCollector&) = delete;
    TURLCollector& operator=(const TURLCollector&) = delete;

    TSiteURL* fFile = nullptr;
    TSiteURL* fNewFolder = nullptr;
    TSiteURL* fOldFolder = nullptr;
    int32_t fRelative = 0;
    int32_t fRenameAnchors = 0;
    int32_t fMoving = 0;
    TSiteURL* fOldURL = nullptr;
    TSiteURL* fNewURL = nullptr;
    char* fReplacementText = nullptr;
    int32_t fNonMinimal = 0;
    TSiteURL* fMinimalBase = nullptr;
    TSiteURL* fMergeSource = nullptr;
    TSiteURL* fMergeTarget = nullptr;
};

// The table of collectors by node type: a fixed list of 18 node types, of which 'html',
// 'imap' and 'pdf ' have a collector.
//
// The collector of the first entry of the type; null when the type has none or is not listed.
BREVANE_API TURLCollector* FindURLCollector(TURL::ENodeType type);
// The collector for the URL's node type; an anchor's is its page's.
BREVANE_API TURLCollector* FindURLCollector(TSiteURL* url);
// Puts the collector in the table for a type the list gives one, and answers the one it
// replaces, which the caller then owns; null and no change for any other type. The table owns
// what it holds.
BREVANE_API TURLCollector* SetURLCollector(TURL::ENodeType type, TURLCollector* collector);
// Deletes the table's collectors (the library unloads).
BREVANE_API void DeleteURLCollectors();

}  // namespace brevane
