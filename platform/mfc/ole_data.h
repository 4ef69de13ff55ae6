#pragma once
// Clipboard formats and OLE data transfer over the desktop's clipboard and drag and drop.
//
// A registered format is a private MIME type (application/x-tessary-<name>, the name lower-cased,
// characters other than letters, digits, '-' and '.' written %XX); the standard formats travel
// in the forms other programs read: CF_TEXT as text/plain;charset=utf-8 (the text in code page
// 1252, CR LF made LF), CF_DIB as image/png, CF_HDROP as text/uri-list, and the registered
// format "HTML" also as text/html (UTF-8). Data coming from other programs is turned back into
// those formats; their HTML keeps only ASCII, every other character a numeric reference.
//
// No address crosses a process border: a data source keeps, per format, the block it shows
// inside this process (which may hold addresses, CacheLocalData) apart from the bytes it shows
// to everyone. A data object answers GetLocalData only while its data comes from a data source
// of this very process (IsLocal); data of the program's own formats from another process is
// only ever the bytes.

#include <cstddef>
#include <memory>

#include "platform/win32/global_memory.h"
#include "platform/win32/types.h"

typedef WORD CLIPFORMAT;

// The standard formats.
#define CF_TEXT 1
#define CF_METAFILEPICT 3
#define CF_DIB 8
#define CF_HDROP 15

typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u
#define DROPEFFECT_MOVE 2u
#define DROPEFFECT_LINK 4u
#define DROPEFFECT_SCROLL 0x80000000u

// The number of a named format (0xC000 and up), the same for names equal without regard to
// ASCII case; 0 for an empty name or one longer than 255 bytes.
UINT RegisterClipboardFormat(const char* name);
// Copies the registered name (NUL-ended, cut to size - 1); answers its length, 0 for a number
// that is not a registered format.
int GetClipboardFormatName(UINT format, char* buffer, int size);

struct TOleDataStore;

class COleDataObject;

class COleDataSource {
public:
    COleDataSource();
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Offers the block under the format, to this process and to others; the source takes the
    // block (and frees it, also when the format was offered before).
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL block);
    // Offers local, which only a data object of this process reads (GetLocalData), and beside it
    // bytes (may be null: nothing), which is what everyone reads under the format. Takes both.
    void CacheLocalData(CLIPFORMAT format, HGLOBAL local, HGLOBAL bytes);
    // Forgets every offer.
    void Empty();

    // Hands the source (made with new) to the desktop's clipboard, which owns it from then on
    // and deletes it when something else is put on the clipboard.
    void SetClipboard();
    // The source this process put on the clipboard, while it is still there; null otherwise.
    static COleDataSource* GetClipboardOwner();
    // Takes this process's source off the clipboard (the clipboard is emptied).
    static void FlushClipboard();

    // Runs a drag of the offered data; answers the effect the drop took (DROPEFFECT_NONE when
    // it was cancelled). okEffects is what the source allows.
    DROPEFFECT DoDragDrop(DROPEFFECT okEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

    // Stands in for the desktop's drag loop where none can run (tests, no display): DoDragDrop
    // then calls it with a data object over this source and answers what it answers. Null puts
    // the desktop's loop back.
    using DragLoop = DROPEFFECT (*)(COleDataObject& dropped, DROPEFFECT okEffects);
    static void SetDragLoop(DragLoop loop);

    // The offers as they are shared with data objects; the layer's own.
    const std::shared_ptr<TOleDataStore>& Store() const { return fStore; }

private:
    std::shared_ptr<TOleDataStore> fStore;
};

class COleDataObject {
public:
    COleDataObject();
    ~COleDataObject();
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // Reads the desktop's clipboard: what is on it now is taken at once, so a later change of
    // the clipboard does not change what this object answers. FALSE when there is no clipboard.
    BOOL AttachClipboard();
    // Reads a source of this process directly, as a drop inside the process does.
    void Attach(const COleDataSource& source);
    // Reads a source as another process sees it: only its bytes, through the desktop's forms.
    void AttachAsOtherProcess(const COleDataSource& source);
    void Release();
    BOOL IsAttached() const;

    // Whether the data comes from a data source of this process.
    BOOL IsLocal() const;
    BOOL IsDataAvailable(CLIPFORMAT format) const;
    // A new block (the caller frees it) holding the format's bytes; null when not offered.
    HGLOBAL GetGlobalData(CLIPFORMAT format) const;
    // A new block holding the format's local block; null unless IsLocal and it was offered so.
    HGLOBAL GetLocalData(CLIPFORMAT format) const;

    // The formats offered, in the order the source offered them.
    void BeginEnumFormats();
    // FALSE after the last.
    BOOL GetNextFormat(CLIPFORMAT* format);

    // The data as the layer shares it; the layer's own.
    void AttachStore(std::shared_ptr<const TOleDataStore> store, bool local);

private:
    std::shared_ptr<const TOleDataStore> fStore;
    bool fLocal = false;
    size_t fNextFormat = 0;
};
