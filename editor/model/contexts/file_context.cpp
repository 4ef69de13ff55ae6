/*
 * Acts as the outermost context of a page read. It sends head tags to the head context, and
 * comments, scripts and a leading processing instruction to a list of top-level items. FRAMESET
 * goes to an installed frame-set maker, and everything else goes to the body context, which is
 * created on demand. While routing, it records in fFlags which parts of the page have been read or
 * closed, and stamps each top-level item with the flags current when the item arrived. When the
 * page is written, those stamps put each item back in the matching window around HEAD, BODY and
 * the closing tags, and fWritten keeps any item from being written twice. The stream constructor
 * instead copies the source text into fSourceStream, with line ends made uniform.
 */
#include "editor/model/contexts/file_context.h"

#include <cstring>
#include <vector>

#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/contexts/body_context.h"
#include "editor/model/contexts/context_makers.h"
#include "editor/model/contexts/frame_set_context.h"
#include "editor/model/contexts/head_context.h"
#include "editor/model/contexts/map_binder.h"
#include "editor/model/contexts/string_context.h"
#include "editor/model/elements/html_element.h"
#include "editor/model/managers/embedded_text_element.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_table.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/text_builder.h"

namespace {

// Installed through SetPartialSaveQuestion; ConfirmSave refuses to save a page read in part when
// none is set.
TPartialSaveQuestion gPartialSaveQuestion = nullptr;

// Space and the bytes 8 to 13 count as whitespace; an empty string counts as whitespace only.
bool IsWhitespaceOnly(const char* text) {
    for (const unsigned char* p = (const unsigned char*)text; *p; p++)
        if (*p != ' ' && (*p < 8 || *p > 13))
            return false;
    return true;
}

// The offset of the element's mark in the text, or -1.
long PlaceInText(const TStructureText* text, const THTMLElement* element) {
    // Checks every position in turn, but only embedding positions carry a mark; a NULL text gives
    // -1.
    for (long at = 0; text && at < text->GetLength(); at++)
        if (TElementMark* mark = text->IsEmbeddingAt(at) ? text->GetMarkAt(at) : nullptr;
            mark && static_cast<const THTMLElement*>(mark->GetElement()) == element)
            return at;
    return -1;
}

// The text element that holds the page's selection, and the selected range in it: the current
// manager's own text and selection, else the place of the current manager in the nearest
// enclosing text.
void GiveWriterTheSelection(THTMLWriter& writer, THTMLElement* bodyElement) {
    TTextElement* element = nullptr;
    TRangeSpecifier range;
    TManagerElement* manager = bodyElement ? bodyElement->GetManager() : nullptr;
    TManagerElement* inner = manager ? manager->GetCurrentManager() : nullptr;
    // First case: the current manager edits its own embedded text, so its own selection is used as
    // it is.
    if (auto* own = inner ? dynamic_cast<TEmbeddedTextElement*>(inner->GetSubTree()) : nullptr) {
        element = own;
        inner->GetSelection(range);
    } else if (inner) {
        // Second case: walk outward to the first manager whose subtree is embedded text. The inner
        // manager's mark in that text becomes a one-character range; for example, a mark at offset
        // 12 gives 12 to 13. Only that nearest text is tried, whether or not the mark is found.
        for (TManagerElement* outer = inner->GetParentManager(); outer; outer = outer->GetParentManager()) {
            auto* text = dynamic_cast<TEmbeddedTextElement*>(outer->GetSubTree());
            if (!text)
                continue;
            long at = PlaceInText(text->GetStructureText(), inner);
            if (at >= 0) {
                element = text;
                range = TRangeSpecifier(int32_t(at), int32_t(at + 1));
            }
            break;
        }
    }
    // When neither case applies, the writer gets a NULL element and a default range.
    writer.SetSelection(element, range);
}

void WriteLine(THTMLWriter& writer, const char* text) {
    writer.Write(text, -1, 0);
    writer.NewLine();
}

}  // namespace

TPartialSaveQuestion SetPartialSaveQuestion(TPartialSaveQuestion question) {
    TPartialSaveQuestion previous = gPartialSaveQuestion;
    gPartialSaveQuestion = question;
    return previous;
}

TFileContext::TFileContext(const TURLHandle& url)
    : fURL(url), fFormAttributes(nullptr), fMapBinder(nullptr), fHead(new THeadContext(this)),
      fBody(new TBodyContext(this)), fItems(new TObjectList(0, 1)), fFrameSetContext(nullptr),
      fFrameSet(nullptr), fSourceStream(nullptr), fFlags(0), fParser(nullptr), fPendingBody(0),
      fSelectionIgnore(0), fFormSeen(0), fReadInPart(0) {}

TFileContext::TFileContext(const TURLHandle& url, TInputStream* stream)
    : fURL(url), fFormAttributes(nullptr), fMapBinder(nullptr), fHead(nullptr), fBody(nullptr),
      fItems(nullptr), fFrameSetContext(nullptr), fFrameSet(nullptr),
      fSourceStream(new TOutputStream(new TMemoryBuffer(2000))), fFlags(0), fParser(nullptr), fPendingBody(0),
      fSelectionIgnore(0), fFormSeen(0), fReadInPart(0) {
    if (!stream)
        return;
    // For the four East Asian scripts, the charset is guessed from a META in the source before
    // anything is copied; DetectCharset rewinds the stream afterwards.
    int16_t script = GetCurrentScript();
    if (script == kJapaneseScript || script == kTradChineseScript || script == kKoreanScript ||
        script == kSimpChineseScript)
        SetCurrentCharset(DetectCharset(stream));
    int32_t charset = GetCurrentCharset();
    bool decode = charset != kLatinCharset;
    // For any charset other than Latin, both streams decode through an encoder buffer.
    if (decode) {
        stream->PushBuffer(new TEncoderBuffer(charset));
        fSourceStream->PushBuffer(new TEncoderBuffer(charset));
    }
    // Copies the whole source; a CR LF pair and a lone CR each become one LF, so the kept source
    // uses a single kind of line end.
    for (int c = stream->GetChar(); c >= 0; c = stream->GetChar()) {
        if (c == '\r') {
            if (stream->PeekChar() == '\n')
                stream->GetChar();
            c = '\n';
        }
        fSourceStream->PutChar(c);
    }
    if (decode && GetCurrentCharset() != kLatinCharset) {
        delete stream->PopBuffer();
        // The output stream is flushed before its encoder buffer is removed, so what that buffer
        // still holds is written through first.
        fSourceStream->Flush();
        delete fSourceStream->PopBuffer();
    }
    // A closing zero byte lets the kept source be read as a C string.
    fSourceStream->PutByte(0);
    fSourceStream->Flush();
}

TFileContext::~TFileContext() {
    // A body whose content was read but never closed is flushed here as well, and its result is
    // discarded.
    if (fBody && (fFlags & kBodyContentRead) && !(fFlags & kBodyClosed))
        delete Flush();
    delete fHead;
    delete fBody;
    delete fFrameSetContext;
    delete fFrameSet;
    delete fItems;
    delete fSourceStream;
    delete fMapBinder;
    // The form attributes are released by reference rather than deleted.
    if (fFormAttributes)
        fFormAttributes->RemoveReference();
}

TOutputStream* TFileContext::TakeSourceStream() {
    TOutputStream* stream = fSourceStream;
    fSourceStream = nullptr;
    return stream;
}

void TFileContext::SetParser(TPageParser* parser) {
    fParser = parser;
    // A BODY seen before the parser was known is started now.
    if (fPendingBody) {
        fPendingBody = 0;
        StartBody();
    }
}

// A page holding a frame set offers no body context.
TBodyContext* TFileContext::GetBodyContext() const { return fFrameSet ? nullptr : fBody; }

TFrameSet* TFileContext::TakeFrameSet() {
    TFrameSet* frameSet = fFrameSet;
    fFrameSet = nullptr;
    return frameSet;
}

TAttributeBundle* TFileContext::TakeBodyAttributes() {
    // Without a body, a new empty bundle is answered, which the caller then owns.
    return fBody ? fBody->TakeAttributes() : new TAttributeBundle;
}

void TFileContext::SetBodyAttributes(TAttributeBundle* bundle) {
    if (fBody)
        fBody->SetAttributes(bundle);
    else
        delete bundle;
}

void TFileContext::SetMapBinder(TMapBinder* binder) {
    // Setting the same binder again does nothing; otherwise the previous binder is deleted.
    if (binder == fMapBinder)
        return;
    delete fMapBinder;
    fMapBinder = binder;
}

TStringContext* TFileContext::GetTopLevelItem(int index) {
    return fItems ? static_cast<TStringContext*>(fItems->ElementAt(index)) : nullptr;
}

void TFileContext::AddTopLevelItem(TStringContext* item) {
    if (!fItems)
        fItems = new TObjectList(0, 1);
    // The item keeps the page flags under kTopLevelFlagsMask that were current when it was read,
    // which WriteItems uses to place it, and it always gets the verbatim flag.
    item->SetFlags((item->GetFlags() & ~kTopLevelFlagsMask) | kVerbatimFlag |
                   int32_t(fFlags & kTopLevelFlagsMask));
    item->SetParent(this);
    fItems->Add(item);
}

// Resets everything a previous read left behind, so the same context can read again; the
// open-table count, shared across pages, is reset here too.
void TFileContext::Begin() {
    TContext::Begin();
    fFlags = 0;
    fReadInPart = 0;
    fLeadingItems = 0;
    fLeadingClosed = 0;
    fBeforeElements = 1;
    fDoctype.clear();
    if (fMapBinder)
        fMapBinder->Clear();
    if (fItems)
        fItems->FreeAll();
    if (fHead)
        fHead->Begin();
    if (fBody)
        fBody->Begin();
    OpenTableCount() = 0;
    delete fFrameSet;
    fFrameSet = nullptr;
    fSelectionIgnore = 0;
    fSelection.end = fSelection.start;
}

void TFileContext::MakeBodyCurrent() {
    // The stream constructor makes no body, so one is created and begun here when first needed.
    if (!fBody) {
        fBody = new TBodyContext(this);
        fBody->Begin();
    }
    if (fParser)
        fParser->SetCurrentContext(fBody);
}

void TFileContext::StartBody() {
    // Ignored once a frame set has been read; before SetParser is called, the request is only
    // remembered.
    if (fFrameSet || fFrameSetContext)
        return;
    if (!fParser) {
        fPendingBody = 1;
        return;
    }
    MakeBodyCurrent();
    fFlags |= kBodyStartedExplicitly | kBodyContentRead;
    // A META in the head changed the charset the text was made for.
    if (fBody->GetTextCharset() != GetCurrentCharset()) {
        // The new text keeps the old whitespace-collapsing setting.
        int collapse = fBody->GetBuilder()->GetCollapseWhiteSpace();
        fBody->NewText();
        fBody->GetBuilder()->SetCollapseWhiteSpace(collapse);
    }
}

int TFileContext::StartTag(int16_t code) {
    if (!fParser)
        return 1;
    // Any tag, DOCTYPE included, ends the leading run in which a processing instruction is kept in
    // front of the page.
    fLeadingClosed = 1;
    if (code == kDoctypeTag) {
        // The document type sets how browsers lay the page out; it counts only before the first
        // element or text (comments may come first), and is written back there as it was read.
        if (fBeforeElements && fDoctype.empty()) {
            const char* name = fParser->GetTagText();
            const char* rest = fParser->GetAttributeText();
            // The tag text, the attribute text and a closing '>' are joined; for example,
            // '<!DOCTYPE' and ' HTML' give '<!DOCTYPE HTML>'. Only the first DOCTYPE is kept.
            fDoctype = std::string(name ? name : "<!DOCTYPE") + (rest ? rest : "") + ">";
        }
        return 1;
    }
    // Comments leave open the window in which a DOCTYPE still counts.
    if (code != kCommentTag)
        fBeforeElements = 0;
    // While the head is open, codes from kBaseTag to kTitleTag switch to the head context, whether
    // or not a HEAD tag was read.
    if (code >= kBaseTag && code <= kTitleTag && fHead && !(fFlags & kHeadClosed)) {
        fParser->SetCurrentContext(fHead);
        fFlags |= kHeadContentRead;
        return fHead->StartTag(code);
    }
    switch (code) {
    case kHTMLTag: return 1;
    // Top-level comments become items, placed when the page is written by the flags they were read
    // under.
    case kCommentTag: AddTopLevelItem(new TStringContext(kCommentTag, fParser->GetCommentText())); return 1;
    case kScriptTag: {
        TStringContext* script = TStringContext::NewScript(fParser);
        AddTopLevelItem(script);
        script->ReadScriptText(fParser);
        return 1;
    }
    case kHeadTag:
        if (!fHead)
            break;
        fParser->SetCurrentContext(fHead);
        fFlags |= kHeadTagRead | kHeadContentRead;
        fHead->SetExplicit();
        return 1;
    case kBodyTag: {
        StartBody();
        // When no body could be started (no parser yet, or a frame set present), BODY's attributes
        // are not read.
        if (!fBody || fFrameSetContext)
            return 1;
        auto* bundle = new TAttributeBundle;
        fParser->GetAttributes(bundle);
        if (TAttribute* background = bundle->GetAttribute(kAttrBACKGROUND);
            background && background->IsText()) {
            char* text = SStringUtils::strdup(background->GetText(), 0);
            bundle->SetAttribute(kAttrBACKGROUND, kURLKind,
                                 intptr_t(new TURLHandle(text, fParser->GetBaseURL().GetURL())));
            delete[] text;
        }
        fBody->SetAttributes(bundle);
        return 1;
    }
    case kFrameSetTag:
        // Without an installed maker, or when the maker makes nothing, FRAMESET falls through to
        // the body like any other tag.
        if (TFrameSetContextMaker maker = GetFrameSetContextMaker()) {
            fFrameSetContext = maker(this);
            if (!fFrameSetContext)
                break;
            fParser->SetCurrentContext(fFrameSetContext);
            fFlags |= kFrameSetRead;
            auto* bundle = new TAttributeBundle;
            fParser->GetAttributes(bundle);
            fFrameSetContext->SetAttributes(bundle);
            fFrameSetContext->Begin();
            // The frame set is taken out at once, so GetBodyContext answers NULL from here on.
            fFrameSet = fFrameSetContext->TakeFrameSet();
            return 1;
        }
        break;
    default: break;
    }
    // A tag that reaches here while the body is current has come up from the body; handing it back
    // would send it round again.
    if (fParser->GetCurrentContext() == fBody)
        return 1;
    MakeBodyCurrent();
    fFlags |= kBodyContentRead;
    return fBody->StartTag(code);
}

void TFileContext::Text(const char* text) {
    // Whitespace-only text between the parts of the page is dropped, so it never starts a body.
    if (!text || !fParser || IsWhitespaceOnly(text))
        return;
    fLeadingClosed = 1;
    fBeforeElements = 0;
    if (fParser->GetCurrentContext() == fHead && (fFlags & kBodyStartedExplicitly))
        return;
    MakeBodyCurrent();
    fFlags |= kBodyContentRead;
    fBody->Text(text);
}

void TFileContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    // Only before any body content do unknown tags and raw text start the body here; after that
    // they are dropped.
    if (!fParser || (fFlags & kBodyContentRead))
        return;
    // A '?' tag counts only while nothing else has come before it: no tag or text yet, and every
    // item so far is itself such a leading item.
    if (name && name[0] == '?' && !fLeadingClosed && fLeadingItems == CountTopLevelItems()) {
        // A processing instruction that opens the page (<?xml ...?>) stays in front of it.
        auto* item = new TStringContext(kPlainTextCode, "");
        item->UnknownTag(isEnd, name, attributeText);
        AddTopLevelItem(item);
        fLeadingItems++;
        return;
    }
    fLeadingClosed = 1;
    fBeforeElements = 0;
    MakeBodyCurrent();
    fFlags |= kBodyContentRead;
    fBody->UnknownTag(isEnd, name, attributeText);
}

void TFileContext::RawText(const char* text) {
    if (!fParser || (fFlags & kBodyContentRead))
        return;
    fLeadingClosed = 1;
    fBeforeElements = 0;
    MakeBodyCurrent();
    fFlags |= kBodyContentRead;
    fBody->RawText(text);
}

int TFileContext::EndTag(int16_t code) {
    if (!fParser)
        return 1;
    fLeadingClosed = 1;
    fBeforeElements = 0;
    TContext* current = fParser->GetCurrentContext();
    switch (code) {
    case kHeadTag: fFlags |= kHeadClosed; break;
    case kBodyTag: fFlags |= kBodyClosed; break;
    case kFrameSetTag: fFlags |= kFrameSetClosed; break;
    case kScriptTag:
        // A SCRIPT end tag flushes a current script context; without one, the end tag is kept as
        // an unknown end tag named SCRIPT.
        if (current && current != this && current->GetTag() == kScriptTag)
            current->Flush();
        else
            UnknownTag(1, GetTagName(kScriptTag), "");
        break;
    default: break;
    }
    // The current context is read again because the flush may have changed it; a context whose own
    // tag is ending is popped to its parent.
    current = fParser->GetCurrentContext();
    if (current && current != this && current->GetTag() == code)
        fParser->SetCurrentContext(current->GetParent());
    return 1;
}

TObject* TFileContext::Flush() {
    if (fParser)
        fReadInPart = fParser->WasReadInPart();
    if (fMapBinder)
        fMapBinder->Finish();
    if (fBody && (fFlags & kBodyContentRead) && !(fFlags & kBodyClosed))
        fBody->EndTag(kBodyTag);
    if (fHead)
        fHead->Flush();
    TObject* result = nullptr;
    if (fBody)
        result = fBody->DetachResult();
    if (fFrameSetContext) {
        delete fFrameSetContext->Flush();
        delete fFrameSetContext;
        fFrameSetContext = nullptr;
    }
    if (fParser)
        fParser->SetCurrentContext(this);
    return result;
}

int TFileContext::SelectionStart(long offset) {
    if (fSelectionIgnore)
        return 0;
    // Only the first start is recorded; a second start collapses the selection and answers 0. A
    // start recorded at offset 0 leaves both fields zero, so a later start is still accepted.
    if (fSelection.start != 0 || fSelection.end != 0) {
        fSelection.end = fSelection.start;
        return 0;
    }
    fSelection.start = fSelection.end = int32_t(offset);
    return 1;
}

int TFileContext::SelectionEnd(long offset) {
    if (fSelectionIgnore)
        return 0;
    // An end before the start collapses the selection to an empty one at the start and answers 0;
    // for example, start 10 and end 4 give 10 to 10.
    if (offset >= fSelection.start) {
        fSelection.end = int32_t(offset);
        return 1;
    }
    fSelection.end = fSelection.start;
    return 0;
}

int TFileContext::ConfirmSave() {
    // A complete read always confirms; a partial read asks the installed question, or is refused
    // when none is installed.
    if (!fReadInPart)
        return 1;
    return gPartialSaveQuestion ? gPartialSaveQuestion(fURL) : 0;
}

void TFileContext::WriteItems(THTMLWriter& writer, uint32_t all, uint32_t none) {
    for (int i = 0; i < CountTopLevelItems(); i++) {
        TStringContext* item = GetTopLevelItem(i);
        uint32_t recorded = uint32_t(item->GetFlags() & kTopLevelFlagsMask);
        // Writes, in the order read, each unwritten item whose stamp has every bit of all and no
        // bit of none. For example, all = kHeadContentRead and none = kBodyContentRead picks the
        // items read after head content but before body content.
        if ((recorded & all) != all || (recorded & none) || fWritten[i])
            continue;
        fWritten[i] = 1;
        item->Write(writer);
        writer.NewLine();
    }
}

void TFileContext::WriteHeadAndItems(THTMLWriter& writer) {
    // fWritten is sized here and cleared by WriteTail, so WriteItems works only between the two
    // calls.
    fWritten.assign(size_t(CountTopLevelItems()), 0);
    // Leading processing instructions go before the DOCTYPE and <HTML>.
    for (int i = 0; i < fLeadingItems; i++) {
        fWritten[size_t(i)] = 1;
        GetTopLevelItem(i)->Write(writer);
        writer.NewLine();
    }
    if (!fDoctype.empty())
        WriteLine(writer, fDoctype.c_str());
    WriteLine(writer, "<HTML>");
    if (fFlags & kHeadContentRead)
        WriteItems(writer, 0, kHeadContentRead);
    writer.Write("<HEAD>", -1, 0);
    // Every page gets the head its own save reads back, so that a page read without one is
    // written the same by the first save and the second.
    if (fHead)
        fHead->Write(writer);
    WriteLine(writer, "</HEAD>");
    // Items read after head content in a page without body content fit no later window: they
    // stand where they were read, after the head.
    if (fFlags & kBodyContentRead)
        WriteItems(writer, kHeadContentRead, kBodyContentRead);
    else
        WriteItems(writer, kHeadContentRead, 0);
}

void TFileContext::WriteTail(THTMLWriter& writer) {
    if (fFlags & kBodyClosed)
        WriteItems(writer, kBodyClosed, 0);
    // Whatever fits no window is still written, in the order read.
    WriteItems(writer, 0, 0);
    WriteLine(writer, "</HTML>");
    fWritten.clear();
}

void TFileContext::WriteDocument(THTMLWriter& writer, THTMLElement* bodyElement,
                                 TAttributeBundle* bodyBundle) {
    const TAttribute* sizeAttribute = bodyBundle ? bodyBundle->GetAttribute(kAttrBASEFONTINDEX) : nullptr;
    // The base font size defaults to 3; a BASEFONT tag is written only when the size differs from
    // 3 or extra BASEFONT attributes were kept.
    writer.baseFontSize = sizeAttribute ? int32_t(sizeAttribute->GetLong()) : 3;
    WriteHeadAndItems(writer);
    writer.Write("<BODY", -1, 0);
    if (bodyBundle)
        writer.WriteAttributes(bodyBundle, &fURL);
    writer.Write(">", -1, 0);
    writer.NewLine();
    writer.NewLine();
    // The selection is handed over before any body content is written.
    GiveWriterTheSelection(writer, bodyElement);
    const TAttribute* nested = bodyBundle ? bodyBundle->GetAttribute(kAttrBASEFONTBUNDLE) : nullptr;
    if (writer.baseFontSize != 3 || nested) {
        writer.Write("<BASEFONT", -1, 0);
        if (writer.baseFontSize != 3) {
            writer.Write(" SIZE=", -1, 0);
            writer.WriteNumber(writer.baseFontSize);
        }
        if (nested && nested->GetKind() == kBundleKind)
            writer.WriteAttributes(static_cast<const TAttributeBundle*>(nested), &fURL);
        WriteLine(writer, ">");
    }
    // Items read before anything else, or before the body in a page without head content (also
    // when BODY was written: such items fit no other window).
    if (!(fFlags & (kHeadContentRead | kBodyContentRead)))
        WriteItems(writer, 0, 0);
    else if ((fFlags & kBodyContentRead) && !(fFlags & kHeadContentRead))
        WriteItems(writer, 0, kBodyContentRead | kBodyClosed);
    writer.SetBaseURL(fURL);
    // Form writing goes through this slot to the page's form attributes.
    writer.formSlot = &fFormAttributes;
    if (fMapBinder)
        fMapBinder->WriteUnusedMaps(writer);
    if (bodyElement)
        bodyElement->WriteSelection(writer, 1);
    writer.EndLine();
    writer.NewLine();
    WriteLine(writer, "</BODY>");
    WriteTail(writer);
}

void TFileContext::WriteFrameSetDocument(THTMLWriter& writer, TFrameSet* frameSet) {
    // Uses the same head, items and tail as a body page, with the frame set in place of BODY.
    WriteHeadAndItems(writer);
    writer.SetBaseURL(fURL);
    writer.formSlot = &fFormAttributes;
    if (frameSet)
        frameSet->Write(writer);
    WriteTail(writer);
}

void TFileContext::WriteWith(THTMLWriter& writer, THTMLElement* element) {
    // Writes only the element's selection, with the page's base URL and form slot, and no document
    // frame around it.
    writer.SetBaseURL(fURL);
    writer.formSlot = &fFormAttributes;
    if (element)
        element->WriteSelection(writer, 1);
}

int32_t TFileContext::DetectCharset(TInputStream* stream) {
    static const char* const kSequence[] = {"META",    "HTTP-EQUIV", "CONTENT-TYPE",
                                            "CONTENT", "TEXT/HTML",  "CHARSET"};
    int32_t found = kNoCharset;
    if (!stream)
        return TPreferences::GetDefaultCharset(0);
    // Scans the words of the source, folded to upper case, for the run META HTTP-EQUIV
    // CONTENT-TYPE CONTENT TEXT/HTML CHARSET; a mismatch restarts the match, at 1 when the word is
    // META. For example, a meta tag reading http-equiv="Content-Type" content="text/html;
    // charset=Shift_JIS" yields the lookup name CHARSETSHIFT_JIS. Without a match, or with no
    // stream, the default charset preference is answered.
    int matched = 0;
    int c = stream->GetChar();
    while (found == kNoCharset && c >= 0) {
        char word[31];
        int length = 0;
        for (c = stream->GetChar(); c >= 0; c = stream->GetChar()) {
            bool wordChar = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '/' || c == '_';
            if (!wordChar) {
                if (length)
                    break;
                continue;
            }
            // Words are runs of letters, digits, '-', '/' and '_'; longer words are cut to 29
            // characters.
            if (length < 29)
                word[length++] = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        if (!length)
            break;
        word[length] = 0;
        if (matched == 6) {
            char text[40] = "CHARSET";
            strcat(text, word);
            found = GetCharsetFromName(text);
            // When the lookup fails, matching starts over and the scan goes on.
            matched = 0;
        } else if (strcmp(word, kSequence[matched]) == 0) {
            matched++;
        } else {
            matched = strcmp(word, kSequence[0]) == 0 ? 1 : 0;
        }
    }
    // The stream is rewound, so its reader starts again from the beginning.
    stream->Seek(0, 0);
    return found == kNoCharset ? TPreferences::GetDefaultCharset(0) : found;
}
