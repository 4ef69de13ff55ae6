// The styled-text walk of the HTML writer: a text's paragraphs become blocks (P, PRE, ADDRESS,
// headings, BLOCKQUOTE nesting, lists and items) opened and closed through the block contexts,
// its character runs the markup of the writer, its embedded elements their own HTML.

#include <algorithm>

#include "editor/foundation/objects/iterator.h"
#include "editor/model/contexts/block_contexts.h"
#include "editor/model/contexts/list_context.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/elements/image_element.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"

namespace {

// Answers the values of the pair's paragraph style, or null when the pair has none, as with a
// default-made pair.
const TParaStyleValues* ValuesOf(const TStyleRefPair& pair) {
    auto* style = static_cast<TParaStyle*>(pair.fStyle.Get());
    return style ? &style->GetValues() : nullptr;
}

const TParaStyleValues* ValuesOf(const TBlockContext* context) {
    TParaStyle* style = context ? context->GetParaStyle() : nullptr;
    return style ? &style->GetValues() : nullptr;
}

// Levels deeper than kDeepestListLevel are written at that level, so a level can always index
// markArray.
int32_t LevelOfListData(int32_t listData) { return std::min(ListLevelOf(listData), kDeepestListLevel); }

// The attributes of the list tag a paragraph stands in, or null.
const TAttributeBundle* ListAttributesOf(const TStyleRefPair& pair) {
    // The list tag's own attributes ride in the paragraph bundle as a nested bundle under
    // kAttrLIST_ATTS; an attribute of any other kind there is ignored.
    TAttributeBundle* bundle = pair.GetBundle();
    const TAttribute* list = bundle ? bundle->GetAttribute(kAttrLIST_ATTS) : nullptr;
    return list && list->GetKind() == kBundleKind ? static_cast<const TAttributeBundle*>(list) : nullptr;
}

// Two nulls, or one bundle passed twice, count as the same; otherwise both must exist and IsSameAs
// decides.
bool SameAttributes(const TAttributeBundle* a, const TAttributeBundle* b) {
    return a == b || (a && b && a->IsSameAs(b));
}

THTMLElement* ElementAt(const TStyledText* text, long offset) {
    TElementMark* mark = text->GetMarkAt(offset);
    return mark ? mark->GetElement() : nullptr;
}

// The end of the stretch of paragraphs of one kind, indent and alignment from offset on.
long BlockEnd(const TStyledText* text, long offset) {
    if (text->IsClass(8))
        return static_cast<const TStructureText*>(text)->GetBlockRunEnd(offset);
    long end = offset;
    while (end < text->GetLength() && !IsParaSeparator(text->GetChar(end)))
        ++end;
    return end;
}

// The element a manager manages, or null for any other element.
THTMLElement* ManagedElement(THTMLElement* element) {
    return element->GetKind() == ElementKind("mngr") ? static_cast<TManagerElement*>(element)->GetSubTree()
                                                     : nullptr;
}

bool IsFormControlKind(TElementKind kind) {
    for (TElementKind control :
         {ElementKind("clrb"), ElementKind("chbx"), ElementKind("pass"), ElementKind("popm"),
          ElementKind("rbtn"), ElementKind("subb"), ElementKind("txta"), ElementKind("txtf")})
        if (kind == control)
            return true;
    return false;
}

bool IsInputImage(THTMLElement* element) {
    TElementKind kind = element->GetKind();
    return (kind == ElementKind("imag") || kind == ElementKind("inim")) &&
           static_cast<TImageElement*>(element)->IsInputImage();
}

// Hidden fields and the kinds "newf" and "unfe" always need a form. A managed element needs one
// when it wraps a form control or an input image; an unmanaged one needs one only when it is an
// input image.
bool ElementNeedsForm(THTMLElement* element) {
    TElementKind kind = element->GetKind();
    if (kind == ElementKind("hidd") || kind == ElementKind("newf") || kind == ElementKind("unfe"))
        return true;
    if (THTMLElement* managed = ManagedElement(element))
        return IsFormControlKind(managed->GetKind()) || IsInputImage(managed);
    return IsInputImage(element);
}

// Anchors and tables stand outside the character markup around them.
bool StandsOutsideMarkup(THTMLElement* element) {
    if (element->GetKind() == ElementKind("anch"))
        return true;
    THTMLElement* managed = ManagedElement(element);
    return managed && managed->GetKind() == ElementKind("tabl");
}

}  // namespace

void THTMLWriter::SetSelection(TTextElement* element, const TRangeSpecifier& range) {
    selectionElement = element;
    selectionRange = range;
}

// Walks the text once from offset 0 to its last character. At each paragraph start the block
// contexts change; at each run boundary the character markup changes; then each character or
// embedded element is written between its selection marks. The member offset is shared state, read
// by WriteParagraphChange, BuildListMarks' consumer and the selection writers.
void THTMLWriter::WriteStyledText(TStyledText* inText, TTextElement* element) {
    int textFlags = kWrapAtSpace | kEscaped | kBreaksAsBR;
    BeginText(inText);
    if (formWrapper)
        WriteFormStart(formSlot);
    // The final paragraph separator is never written.
    long last = text->GetLength() - 1;
    unsigned short previous = 0;
    for (offset = 0; offset <= last; ++offset) {
        // Offset 0 counts as a paragraph start even though no separator comes before it.
        if (IsParaSeparator(previous) || offset == 0) {
            TStyleRefPair pair;
            // At the last offset the pair stays empty, so open blocks are closed by the pop loop
            // and nothing opens, because WriteParagraphChange returns early there.
            if (offset < last)
                text->GetParaStyleRefs(pair, offset);
            CloseStyles();
            WriteParagraphChange(pair, textFlags);
        }
        // The final separator is not written, but a selection that starts or ends there still gets
        // its markers, for example a caret at the end of the text.
        if (offset == last) {
            WriteSelectionStart(element);
            WriteSelectionEnd(element);
            break;
        }
        unsigned short c = text->GetChar(offset);
        previous = c;
        THTMLElement* embedded = c == embeddingChar ? ElementAt(text, offset) : nullptr;
        // Anchors and managed tables close the open character markup and are written bare. Moving
        // nextRunBoundary past them makes the next character reopen its run's markup.
        if (embedded && StandsOutsideMarkup(embedded)) {
            CloseStyles();
            WriteSelectionStart(element);
            embedded->WriteElement(*this);
            WriteSelectionEnd(element);
            nextRunBoundary = offset + 1;
            continue;
        }
        // nextRunBoundary starts at -1 in BeginText, so the first character always reads its run.
        if (offset >= nextRunBoundary) {
            TStyleRefPair run;
            long runEnd = text->GetCharStyleAt(offset, run);
            nextRunBoundary = runEnd;
            // The run counts as breaks-only when every character from offset up to the smaller of
            // the run end and the block end is a line break. For example, with the run ending at
            // 10 and the block at 7, only the characters before 7 are checked.
            int breaksOnly = IsLineBreakChar(c);
            long limit = std::min(runEnd, BlockEnd(text, offset));
            for (long i = offset + 1; breaksOnly && i < limit; ++i)
                breaksOnly = IsLineBreakChar(text->GetChar(i));
            // A paragraph's end opens nothing: the next paragraph opens its own markup.
            if (IsParaSeparator(c))
                breaksOnly = 1;
            WriteStyleChange(run, breaksOnly, textFlags);
        }
        WriteSelectionStart(element);
        if (embedded)
            embedded->WriteElement(*this);
        else if (!IsParaSeparator(c))
            WriteChar(c, textFlags);
        WriteSelectionEnd(element);
    }
    // Closing the character markup and then passing an empty pair ends the remaining block
    // contexts before the optional closing FORM tag.
    CloseStyles();
    WriteParagraphChange(TStyleRefPair(), textFlags);
    if (formWrapper)
        Write("</FORM>", -1, 0);
    // Clearing text leaves the writer holding no pointer into the text it walked.
    text = nullptr;
}

// Resets all per-text state before a walk: the run and offset cursors, the base character style,
// the raw and depth counters, the block contexts, the form decision and the list marks.
void THTMLWriter::BeginText(TStyledText* inText) {
    text = inText;
    embeddingChar = inText->GetEmbeddingChar();
    nextRunBoundary = -1;
    offset = 0;
    CloseStyles();
    // The base style uses the font for baseFontSize, no style bits and a null colour; style
    // changes are measured against it.
    int16_t family = 0;
    TFont* font = GetFontForHTMLSize(baseFontSize, &family);
    TCharStyleValues base;
    base.SetFont(family, font);
    base.fBits = 0;
    base.SetColor(nullptr);
    SetBaseStyle(base);
    rawFlag = 0;
    preformattedDepth = 0;
    inheritedDepth = 0;
    lastParaStyle = nullptr;
    // Contexts left from an earlier text are deleted without writing their end tags.
    DeleteContexts();
    // A FORM wrapper is written only when a form slot was given and the text holds an element that
    // needs a form.
    formWrapper = formSlot && TextNeedsForm(inText);
    BuildListMarks();
}

// Works out, before anything is written, where each list opens and at what level. One pass over
// the paragraphs makes a TListMark for each list, holding its start, level, type and tag
// attributes, and sets its length when a shallower paragraph or a non-list paragraph ends it.
// markArray[i] is the list open at level i, and deepest is the deepest open level, or -1 when none
// is open. WriteParagraphChange later consumes the marks in order through markIterator.
void THTMLWriter::BuildListMarks() {
    delete markIterator;
    markIterator = nullptr;
    delete listMarks;
    listMarks = new TMarkList(1);
    std::fill(std::begin(markArray), std::end(markArray), nullptr);
    int32_t deepest = -1;
    int32_t previousIndent = 0;
    // Ends the open levels deeper than level at offset s.
    auto closeAbove = [&](int32_t level, long s) {
        for (; deepest > level; --deepest)
            markArray[deepest]->fLength = s - markArray[deepest]->fPosition;
    };
    long length = text->GetLength();
    for (long s = 0; s < length;) {
        TStyleRefPair pair;
        long end = text->GetParaStyleAt(s, pair);
        const TParaStyleValues* values = ValuesOf(pair);
        int32_t level = -1;
        // Non-list paragraphs keep level -1, so the closeAbove after this block ends every open
        // list.
        if (values && values->fKind == kListItemKind) {
            int32_t listData = GetListData(pair.GetBundle());
            int32_t type = ListTypeOf(listData);
            level = LevelOfListData(listData);
            // Right indents measure block-quote depth: another depth is another list.
            if (values->fRightIndent != previousIndent)
                closeAbove(-1, s);
            previousIndent = values->fRightIndent;
            // Opens one mark for each missing level, so an item at level 2 right after plain text
            // opens levels 0, 1 and 2 at the same position.
            while (deepest < level) {
                auto* mark = new TListMark(s);
                listMarks->Add(mark);
                mark->fLevel = ++deepest;
                markArray[deepest] = mark;
            }
            const TAttributeBundle* attributes = ListAttributesOf(pair);
            TListMark* open = markArray[level];
            // An fType of 0 marks a list that no paragraph at its own level has claimed yet; only
            // a claimed list can be replaced.
            if (open->fType != 0 && (open->fType != type || !SameAttributes(open->fAttributes, attributes))) {
                // A list of another type or tag at this level: the deeper ones end with the old one.
                closeAbove(level, s);
                // This length stops one before s, unlike the lengths closeAbove sets.
                open->fLength = s - open->fPosition - 1;
                auto* mark = new TListMark(s);
                listMarks->Add(mark);
                mark->fLevel = level;
                markArray[level] = mark;
            }
            // A list opened for a deeper paragraph takes the attributes of its own first one.
            if (markArray[level]->fType == 0)
                markArray[level]->fAttributes = attributes;
            markArray[level]->fType = type;
        }
        closeAbove(level, s);
        // A paragraph run of zero length still advances by one, so the loop always ends.
        s = end > s ? end : s + 1;
    }
    // currentMark starts at the first mark; WriteParagraphChange advances it as each list opens.
    markIterator = listMarks->NewIterator();
    currentMark = static_cast<TListMark*>(markIterator->Next());
}

// Only texts of class 7 carry element marks. Marks of class 11 are the element marks, and each one
// is checked for an element that needs a form.
int THTMLWriter::TextNeedsForm(const TStyledText* inText) {
    if (!inText->IsClass(7))
        return 0;
    for (TMark* mark : static_cast<const TEmbeddingText*>(inText)->GetMarkList()->Marks()) {
        if (!mark->IsClass(11))
            continue;
        THTMLElement* element = static_cast<TElementMark*>(mark)->GetElement();
        if (element && ElementNeedsForm(element))
            return 1;
    }
    return 0;
}

void THTMLWriter::WriteFormStart(TAttributeBundle** slot) {
    // The attributes go back as the page had them: a METHOD or ENCTYPE added here would change
    // what the form sends.
    Write("<FORM", -1, 0);
    // With no slot, or an empty one, a bare FORM tag is written.
    if (slot && *slot)
        WriteAttributes(*slot, &baseURL);
    Write(">\r", -1, 0);
}

// Writes the top context's end tag after any open character markup has closed, then unlinks and
// deletes the context. contextStack must not be null here.
void THTMLWriter::PopContext() {
    TBlockContext* context = contextStack;
    if (openCount > 0)
        CloseStyles();
    context->EndWrite(*this);
    contextStack = context->GetEnclosingBlock();
    delete context;
}

// Unlike PopContext, this writes no end tags.
void THTMLWriter::DeleteContexts() {
    while (TBlockContext* context = contextStack) {
        contextStack = context->GetEnclosingBlock();
        delete context;
    }
}

// Ends the block contexts that cannot hold the next paragraph, then opens the blockquotes, lists
// and block it needs. The pop loop stops at the first context that can stay: a matching list, a
// PRE of the same indent and alignment, or a blockquote at no deeper indent.
void THTMLWriter::WriteParagraphChange(const TStyleRefPair& pair, int& textFlags) {
    const TParaStyleValues* values = ValuesOf(pair);
    int32_t format = values ? values->fKind : -1;
    int32_t indent = values ? values->fRightIndent : 0;
    int32_t alignment = values ? values->fAlignment : kLeftAlign;
    int32_t listData = GetListData(pair.GetBundle());
    int newItem = 0;
    while (TBlockContext* c = contextStack) {
        const TParaStyleValues* cv = ValuesOf(c);
        int32_t cFormat = cv ? cv->fKind : -1;
        int32_t cIndent = cv ? cv->fRightIndent : 0;
        int32_t cAlignment = cv ? cv->fAlignment : kLeftAlign;
        bool blockQuote = c->GetTag() == kBlockQuoteTag;
        // Between two list paragraphs, each item and each P context pops. A list shallower than
        // the new item stays. A list at the item's own level stays only when its tag, its indent
        // and the absence of a new mark here all agree. Popping any other list makes the next
        // paragraph start a fresh item.
        if (cFormat == kListItemKind && format == kListItemKind) {
            if (openCount > 0)
                CloseStyles();
            if (c->GetTag() != kPTag) {
                if (c->GetLevel() < LevelOfListData(listData))
                    break;
                if (!c->IsListItem()) {
                    // A list that begins here at this level replaces one of the same tag.
                    bool listBegins = currentMark && currentMark->fPosition <= offset &&
                                      currentMark->fLevel == c->GetLevel();
                    if (c->GetLevel() == LevelOfListData(listData) &&
                        c->GetTag() == ListTagOfType(ListTypeOf(listData)) && cIndent == indent && !listBegins)
                        break;
                    newItem = 1;
                }
            }
        } else if (cFormat == kPreformattedKind && format == kPreformattedKind) {
            if (cIndent == indent && cAlignment == alignment) {
                WriteChar('\n', 0);
                break;
            }
        } else if (cFormat == format) {
            if (blockQuote && cIndent <= indent)
                break;
        } else if (cFormat == kParagraphKind && cIndent <= indent && blockQuote) {
            break;
        }
        PopContext();
    }
    // At the final separator only closing is wanted, so nothing opens.
    if (offset == text->GetLength() - 1)
        return;
    // When every block has closed between two paragraphs, a newline separates them in the output;
    // offset 0 needs none.
    if (!contextStack && offset != 0)
        NewLine();
    // Each 36 units of right indent are one BLOCKQUOTE.
    const TParaStyleValues* innermost = ValuesOf(contextStack);
    // Each quote copies the innermost values with a deeper indent, so later paragraphs compare
    // against it. For example, with a step of 36, an innermost indent of 36 and a paragraph indent
    // of 108 push two BLOCKQUOTEs that record 72 and 108.
    for (int32_t depth = innermost ? innermost->fRightIndent : 0; depth < indent; depth += kIndentStep) {
        TParaStyleValues quoted = innermost ? *innermost : TParaStyleValues();
        quoted.fRightIndent = depth + kIndentStep;
        auto* quote = new TBlockQuoteContext(nullptr);
        quote->SetParent(contextStack);
        contextStack = quote;
        quote->BeginWrite(*this, kLeftAlign);
        quote->SetParaStyle(TParaStyle::Find(quoted));
    }
    switch (format) {
    case -1: break;
    case kListItemKind:
        // Every list mark starting at or before this offset opens its list now, in the order
        // BuildListMarks made the marks, and forces a new item.
        while (currentMark && currentMark->fPosition <= offset) {
            auto* list = new TListContext(ListTagOfType(currentMark->fType), nullptr, currentMark->fLevel);
            list->SetTagAttributes(currentMark->fAttributes);
            PushContext(list, pair);
            newItem = 1;
            currentMark = static_cast<TListMark*>(markIterator->Next());
        }
        WriteListParagraph(pair, newItem);
        break;
    case kParagraphKind: PushContext(new TParagraphContext(1), pair); break;
    case kPreformattedKind:
        // A preformatted paragraph that the pop loop kept inside an open PRE opens no new block.
        if (!contextStack || ValuesOf(contextStack) == nullptr ||
            ValuesOf(contextStack)->fKind != kPreformattedKind)
            PushContext(new TPreformatContext(kPreTag, nullptr, alignment), pair);
        break;
    case kAddressKind: PushContext(new TAddressContext(nullptr, alignment), pair); break;
    default:
        // Kinds from kHeading1Kind up to kListItemKind, not including it, are headings; any other
        // kind opens no block.
        if (format >= kHeading1Kind && format < kListItemKind)
            PushContext(new THeaderContext(int16_t(format + 34), nullptr, alignment), pair);
        break;
    }
    // An empty paragraph opens no character markup, nor does one that begins with an element
    // standing outside it (an anchor): the empty tags would read back as nothing.
    unsigned short first = text->GetChar(offset);
    THTMLElement* leading = first == embeddingChar ? ElementAt(text, offset) : nullptr;
    // Offset 0 is skipped here because the walk's first run check, with nextRunBoundary at -1,
    // opens that markup itself.
    if (offset != 0 && !IsParaSeparator(first) && !(leading && StandsOutsideMarkup(leading))) {
        TStyleRefPair chars;
        text->GetCharStyleRefs(chars, offset);
        WriteStyleChange(chars, 0, textFlags);
    }
    // lastParaStyle records the style of the paragraph just opened.
    lastParaStyle = static_cast<TParaStyle*>(pair.fStyle.Get());
}

void THTMLWriter::PushContext(TBlockContext* context, const TStyleRefPair& pair) {
    // The context becomes the new top of the stack before its tag is written.
    context->SetParent(contextStack);
    contextStack = context;
    // The paragraph's own attributes are written on the block's tag; they stay the run's.
    TAttributeBundle* runBundle = pair.GetBundle();
    TAttribute* own = runBundle ? runBundle->GetAttribute(kAttrPARA_ATTS) : nullptr;
    if (own && own->GetKind() == kBundleKind)
        context->SetBundle(new TAttributeBundle(*static_cast<TAttributeBundle*>(own)));
    const TParaStyleValues* values = ValuesOf(pair);
    context->BeginWrite(*this, values ? values->fAlignment : kLeftAlign);
    context->SetParaStyle(static_cast<TParaStyle*>(pair.fStyle.Get()));
    context->SetBundle(nullptr);
}

// The item's level is that of the nearest enclosing list context, meaning a tag from kDirTag to
// kDDTag that is not an item, or 0 when there is none.
void THTMLWriter::WriteListParagraph(const TStyleRefPair& pair, int newItem) {
    int32_t level = 0;
    for (TBlockContext* c = contextStack; c; c = c->GetEnclosingBlock())
        if (c->GetTag() >= kDirTag && c->GetTag() <= kDDTag && !c->IsListItem()) {
            level = c->GetLevel();
            break;
        }
    int32_t listData = GetListData(pair.GetBundle());
    // A list just opened starts with an item even when its first paragraph continues one.
    if (ItemKindOf(listData) != 0 || newItem)
        PushContext(new TListItemContext(level, listData), pair);
    else
        PushContext(new TParagraphContext(0), pair);
}

// Only the element given to SetSelection is marked, and only while selectionMarkers is on. The
// start marker goes before the character at selectionRange.start, and a collapsed range writes
// both markers there at once.
void THTMLWriter::WriteSelectionStart(TTextElement* element) {
    if (!selectionMarkers || !selectionElement || selectionElement != element ||
        offset != selectionRange.start)
        return;
    Write("<!--SELECTION-->", -1, 0);
    if (selectionRange.start == selectionRange.end)
        Write("<!--/SELECTION-->", -1, 0);
}

// The end marker follows the character just before selectionRange.end; for example, range 3 to 6
// closes after offset 5.
void THTMLWriter::WriteSelectionEnd(TTextElement* element) {
    if (selectionMarkers && selectionElement && selectionElement == element &&
        selectionRange.start != selectionRange.end && offset + 1 == selectionRange.end)
        Write("<!--/SELECTION-->", -1, 0);
}
