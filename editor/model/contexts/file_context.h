#pragma once
// TFileContext: the outermost context of a whole document. It owns the head and body contexts
// (or, for a frame-set document, the frame-set context), routes each construct to the right one,
// keeps the comments and scripts that stand outside HEAD and BODY, and writes the page back in a
// fixed order.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/foundation/objects/object_list.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/contexts/context.h"
#include "editor/model/elements/selection_specifiers.h"

class TAttributeBundle;
class TBodyContext;
class TFrameSet;
class TFrameSetContext;
class THeadContext;
class THTMLElement;
class THTMLWriter;
class TInputStream;
class TMapBinder;
class TOutputStream;
class TStringContext;

// Flags of the file context: what of the page has been read.
enum : uint32_t {
    kHeadTagRead = 0x01,
    kHeadContentRead = 0x02,
    kHeadClosed = 0x04,
    kBodyStartedExplicitly = 0x08,
    kBodyContentRead = 0x10,
    kBodyClosed = 0x20,
    kFrameSetRead = 0xC0,
    kFrameSetClosed = 0x100
};

// Asked before a document that was read only in part is saved over: answers 1 to save what was
// read (dropping the rest of the file), 0 to keep the file. NULL answers 0.
using TPartialSaveQuestion = int (*)(const TURLHandle& document);
TPartialSaveQuestion SetPartialSaveQuestion(TPartialSaveQuestion question);

class TFileContext : public TContext {
public:
    // An empty document with its head and body contexts.
    explicit TFileContext(const TURLHandle& url);
    // Copies the whole stream as the document's text (line ends as LF, then a zero byte) and
    // makes no head or body context.
    TFileContext(const TURLHandle& url, TInputStream* stream);
    ~TFileContext() override;

    void SetParser(TPageParser* parser) override;
    TPageParser* GetParser() override { return fParser; }
    int16_t GetTag() override { return 0; }
    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    // Answers the body's result (a TStructureText), owned by the caller.
    TObject* Flush() override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    void RawText(const char* text) override;

    const TURLHandle& GetURL() const { return fURL; }
    THeadContext* GetHeadContext() const { return fHead; }
    // NULL for a frame-set document.
    TBodyContext* GetBodyContext() const;
    TFrameSet* GetFrameSet() const { return fFrameSet; }
    TFrameSet* TakeFrameSet();
    // The BODY tag's attributes (a new empty bundle when there are none), the caller's.
    TAttributeBundle* TakeBodyAttributes();
    void SetBodyAttributes(TAttributeBundle* bundle);
    // The attributes of the page's first FORM (owned here).
    TAttributeBundle** GetFormSlot() { return &fFormAttributes; }
    TMapBinder* GetMapBinder() const { return fMapBinder; }
    // Takes the binder.
    void SetMapBinder(TMapBinder* binder);
    uint32_t GetFlags() const { return fFlags; }
    int CountTopLevelItems() { return fItems ? fItems->GetCount() : 0; }
    TStringContext* GetTopLevelItem(int index);

    // The selection markers met in the body; answer whether the marker was taken.
    int SelectionStart(long offset);
    int SelectionEnd(long offset);
    const TRangeSpecifier& GetSelection() const { return fSelection; }
    void SetSelectionIgnore(int on) { fSelectionIgnore = on; }

    // The parse stopped before the end of the page: a save would drop the unread rest.
    int WasReadInPart() const { return fReadInPart; }
    // 1 when the document may be written over its file: read whole, or the user agrees.
    int ConfirmSave();

    // bodyElement writes the body as a whole selection of itself (may be NULL), as a text flow
    // writes its text; bodyBundle holds the BODY attributes.
    void WriteDocument(THTMLWriter& writer, THTMLElement* bodyElement, TAttributeBundle* bodyBundle);
    void WriteFrameSetDocument(THTMLWriter& writer, TFrameSet* frameSet);
    // Gives the writer this document's URL and form slot and lets the element write itself whole.
    void WriteWith(THTMLWriter& writer, THTMLElement* element);
    // WriteDocument into the stream in the code page of charset (its encoder goes on the stream
    // for the writing and comes off after), with lineEnd's line ends (kLineEndLF ...).
    void WriteDocumentIn(TOutputStream& out, int32_t charset, int lineEnd, THTMLElement* bodyElement,
                         TAttributeBundle* bodyBundle);
    // Saves the document to the file at path as WriteDocumentIn writes it, straight into a
    // temporary file beside it that takes the file's name once every byte is on the disk.
    // Answers 0, or the C error number of the failure; the old file is then as it was and no
    // temporary file is left, except that with keptAt a written file that could not take the
    // name stays where keptAt says. Ask ConfirmSave first for a document read in part.
    int SaveDocument(const char* path, int32_t charset, int lineEnd, THTMLElement* bodyElement,
                     TAttributeBundle* bodyBundle, std::string* keptAt = nullptr);

    // The charset a META of the stream names (the stream is sought back to its start); the
    // default charset when none.
    static int32_t DetectCharset(TInputStream* stream);
    // The document's text of the source constructor, the caller's.
    TOutputStream* TakeSourceStream();

private:
    void StartBody();
    void AddTopLevelItem(TStringContext* item);
    // Writes the items whose recorded flags hold all of all and none of none.
    void WriteItems(THTMLWriter& writer, uint32_t all, uint32_t none);
    void WriteHeadAndItems(THTMLWriter& writer);
    void WriteTail(THTMLWriter& writer);
    void MakeBodyCurrent();

    TURLHandle fURL;
    TAttributeBundle* fFormAttributes;
    TMapBinder* fMapBinder;
    THeadContext* fHead;
    TBodyContext* fBody;
    TObjectList* fItems;
    TFrameSetContext* fFrameSetContext;
    TFrameSet* fFrameSet;
    TOutputStream* fSourceStream;
    uint32_t fFlags;
    TPageParser* fParser;
    int fPendingBody;
    int fSelectionIgnore;
    TRangeSpecifier fSelection;
    int fFormSeen;
    int fReadInPart;
    // The first top-level items, read before any tag or text, are written before <HTML>; the run
    // closes at the first other construct.
    int fLeadingItems = 0;
    int fLeadingClosed = 0;
    // Nothing but comments and leading items read yet: a DOCTYPE still counts.
    int fBeforeElements = 1;
    // The DOCTYPE as it was read, written before <HTML>; empty when the page had none.
    std::string fDoctype;
    // While the page is written: which top-level items are out.
    std::vector<char> fWritten;
};
