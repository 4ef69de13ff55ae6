/*
 * Turns the tags and text the parser hands over into a structure text built through a text
 * builder, and stores what it cannot model as raw-markup elements so that it is written back as
 * read. StartTag and EndTag dispatch each tag: phrase tags push and pop saved character styles,
 * CENTER and DIV change alignment, and BASEFONT and FONT change sizes. Blocks, lists, links and
 * titles become child contexts that stay the parser's current context until their end pops them.
 * BreakParagraph decides from the last break's type and position whether a tag ends the paragraph,
 * and fTagCounters pairs kept start tags with end tags that must be kept raw too. Begin must run
 * first; Flush or DetachResult hands out the text.
 */
#include "editor/model/contexts/body_context.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <strings.h>

#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/drawing/rgb_color.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/contexts/context_makers.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/contexts/font_context.h"
#include "editor/model/contexts/head_context.h"
#include "editor/model/contexts/link_context.h"
#include "editor/model/contexts/raw_block_context.h"
#include "editor/model/contexts/string_context.h"
#include "editor/model/elements/anchor_element.h"
#include "editor/model/elements/break_field_element.h"
#include "editor/model/elements/capsule_element.h"
#include "editor/model/elements/horizontal_rule_element.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/html/tag_table.h"
#include "editor/model/text/cheap_text.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/text_builder.h"

namespace {

// Zero drops kept markup and lets a black FONT COLOR be ignored; Flush sets it back to 1, so a
// setting lasts for one text.
int gKeepUnknownMarkup = 1;

// The style bit of each phrase tag, codes 5 to 16.
constexpr int32_t kPhraseBits[12] = {kCiteStyle, kCodeStyle,   kEmphStyle,   kKeybStyle,
                                     kSampStyle, kStrongStyle, kTTStyle,     kVarStyle,
                                     kBoldStyle, kItalicStyle, kStrikeStyle, kUnderlineStyle};

// Relies on the phrase tag codes running without gaps from CITE to U in kPhraseBits order, which
// StartTag indexes by code minus kCiteTag.
bool IsPhraseTag(int16_t code) { return code >= kCiteTag && code <= kUTag; }

bool IsWhite(unsigned short c) { return c == 32 || (c >= 8 && c <= 13); }

// An owned 8-bit copy of a text attribute's value, or NULL.
char* TextOf(const TAttribute* attribute) {
    return attribute && attribute->IsText() ? SStringUtils::strdup(attribute->GetText(), 0) : nullptr;
}

// The paragraph alignment an ALIGN keyword names; 0 for another value.
int32_t AlignmentOf(const TAttribute* align) {
    // Only an integer-kind value, a keyword the parser recognised, is mapped; a text value or any
    // other keyword gives 0.
    if (!align || align->GetKind() != kIntegerKind)
        return 0;
    switch (align->GetLong()) {
    case kAlignLeft: return kLeftAlign;
    case kAlignCenter: return kCentreAlign;
    case kAlignRight: return kRightAlign;
    default: return 0;
    }
}

// The step from one HTML size to another; sizes far outside 1 to 7 (SIZE=+4294967295) step no
// further than to the end of that range.
int32_t SizeStep(long to, int from) {
    // The target is clamped to -16..16 before the subtraction, so the step stays small: to 7 from
    // 3 gives 4, and to 4294967295 from 3 gives 13.
    constexpr long kFarthest = 16;
    long wanted = to < -kFarthest ? -kFarthest : to > kFarthest ? kFarthest : to;
    return int32_t(wanted - from);
}

}  // namespace

void SetKeepUnknownMarkup(int on) { gKeepUnknownMarkup = on; }
int GetKeepUnknownMarkup() { return gKeepUnknownMarkup; }

// A break position of -1 with kBlockClosed makes the start of a text count as just after a closed
// block, so a break asked for before any character makes no empty paragraph.
TBodyContext::TBodyContext(TContext* parent)
    : TContext(parent), fPendingAttributes(nullptr), fResult(nullptr), fLastBreakPosition(-1),
      fLastBreakType(kBlockClosed), fTagCounters{}, fParser(nullptr), fBuilder(nullptr),
      fCurrentFont(nullptr), fBaseFontSize(3), fCurrentFontSize(3), fContentStarted(0),
      fCurrentAlignment(kLeftAlign), fDefaultAlignment(kLeftAlign), fCentreDepth(0), fSelectionSeen(0),
      fTextCharset(kNoCharset) {}

// Releases the link references PushStyle took for styles still on the stack, then deletes the
// builder, any result not detached and any attributes not taken.
TBodyContext::~TBodyContext() {
    for (TSavedStyle& saved : fStyleStack)
        if (saved.link)
            saved.link->RemoveReference();
    delete fBuilder;
    delete fResult;
    delete fPendingAttributes;
}

// Resets all per-text state so the context can read another body. The parser comes from the
// parent; without a parent it stays null, and StartTag and EndTag then do nothing.
void TBodyContext::Begin() {
    TContext::Begin();
    fCurrentAlignment = fDefaultAlignment;
    fLastBreakPosition = -1;
    fLastBreakType = kBlockClosed;
    memset(fTagCounters, 0, sizeof fTagCounters);
    fContentStarted = fCentreDepth = fSelectionSeen = fSvgDepth = 0;
    for (TSavedStyle& saved : fStyleStack)
        if (saved.link)
            saved.link->RemoveReference();
    fStyleStack.clear();
    NewText();
    fBuilder->SetCollapseWhiteSpace(1);
    fSavedAttributeText.clear();
    fParser = fParent ? fParent->GetParser() : nullptr;
}

void TBodyContext::SetDefaultAlignment(int32_t alignment) {
    fDefaultAlignment = fCurrentAlignment = alignment;
    SetBuilderAlignment(alignment);
}

void TBodyContext::NewText() {
    fTextCharset = GetCurrentCharset();
    fBaseFontSize = fCurrentFontSize = 3;
    MakeText(3);
}

// The builder takes the new text; it is made on the first call and reset afterwards, and Flush
// gets the text back through DetachText.
void TBodyContext::MakeText(int size) {
    int16_t family = 0;
    fCurrentFont = GetFontForHTMLSize(size, &family);
    TCharStyleValues values = GetDefaultCharStyle()->GetValues();
    values.SetFont(family, fCurrentFont);
    TStyleRefPair chars(TCharStyle::Find(values)), para(GetDefaultParaStyle());
    auto* text = new TStructureText(size);
    if (!fBuilder)
        fBuilder = new TTextBuilder(text, chars, para);
    else
        fBuilder->Reset(text, chars, para);
}

// MakeText replaces the text, so the collapse setting read here is set again on the new one.
void TBodyContext::SetTextBaseSize(int size) {
    // A text is built at its base size from its first character on; one that holds characters
    // already keeps the size it began with.
    if (!fBuilder || fBuilder->GetPosition() > 0 || fBuilder->GetText()->GetBaseSize() == size)
        return;
    int collapse = fBuilder->GetCollapseWhiteSpace();
    MakeText(size);
    fBuilder->SetCollapseWhiteSpace(collapse);
}

// Keeps the text in fResult for DetachResult and drops the builder and saved styles. The character
// before the last is deleted when it is the line end of the latest break or, while white space
// collapses, a white character: with length 10, index 8 is tested.
TObject* TBodyContext::Flush() {
    if (!fBuilder)
        return nullptr;
    fBuilder->SetParaValue(kSpaceAfterValue, 0);
    int collapse = fBuilder->GetCollapseWhiteSpace();
    delete fResult;
    fResult = fBuilder->DetachText();
    long length = fResult ? fResult->GetLength() : 0;
    if (length >= 2) {
        long last = length - 2;
        unsigned short c = fResult->GetChar(last);
        if ((c == 10 && last == fLastBreakPosition) || (collapse && IsWhite(c)))
            fResult->DeleteRange(last, last + 1);
    }
    delete fBuilder;
    fBuilder = nullptr;
    fSavedAttributeText.clear();
    for (TSavedStyle& saved : fStyleStack)
        if (saved.link)
            saved.link->RemoveReference();
    fStyleStack.clear();
    gKeepUnknownMarkup = 1;
    return nullptr;
}

TStructureText* TBodyContext::DetachResult() {
    if (fBuilder)
        Flush();
    TStructureText* result = fResult;
    fResult = nullptr;
    return result;
}

void TBodyContext::SetAttributes(TAttributeBundle* bundle) {
    if (bundle == fPendingAttributes)
        return;
    delete fPendingAttributes;
    fPendingAttributes = bundle;
}

// Never null; the caller owns the bundle.
TAttributeBundle* TBodyContext::TakeAttributes() {
    TAttributeBundle* bundle = fPendingAttributes ? fPendingAttributes : new TAttributeBundle;
    fPendingAttributes = nullptr;
    return bundle;
}

// The parent is the parser's current context, not the body, so contexts nest as their tags do;
// Begin runs once the context is current.
void TBodyContext::PushContext(TContext* context) {
    if (!context || !fParser)
        return;
    context->SetParent(fParser->GetCurrentContext());
    fParser->SetCurrentContext(context);
    context->Begin();
}

// Deletes what Flush returns; the context itself is left for the caller to delete.
void TBodyContext::PopContext(TContext* context) {
    if (!context)
        return;
    delete context->Flush();
    if (fParser)
        fParser->SetCurrentContext(context->GetParent());
}

// A link bundle with attributes is saved as a counted reference, which PopStyle or the destructor
// releases.
void TBodyContext::PushStyle() {
    if (!fBuilder)
        return;
    TSavedStyle saved{fBuilder->GetCharValues(), nullptr};
    // The link is counted, not copied: every change to a shared bundle changes a copy of it, and
    // a copy per styled stretch inside a link held the link's attributes again for each.
    TAttributeBundle* link = fBuilder->GetLinkBundle();
    if (link && link->GetCount()) {
        saved.link = link;
        saved.link->AddReference();
    }
    fStyleStack.push_back(saved);
}

// A pop with no matching push leaves the style alone; the reference PushStyle took is released
// after the builder gets the link back.
void TBodyContext::PopStyle() {
    if (fStyleStack.empty() || !fBuilder)
        return;
    TSavedStyle saved = fStyleStack.back();
    fStyleStack.pop_back();
    fBuilder->SetCharStyle(saved.style, saved.link);
    if (saved.link)
        saved.link->RemoveReference();
}

// A text with no characters yet is rebuilt at the new base size before the point size follows.
void TBodyContext::SetFontSize(int size) {
    fBaseFontSize = fCurrentFontSize = size;
    if (!fBuilder)
        return;
    SetTextBaseSize(size);
    SetBuilderFontSize(size);
}

void TBodyContext::SetBuilderFontSize(int size) {
    if (fBuilder)
        fBuilder->SetPointSize(HTMLSizeToPoints(ClampHTMLSize(size)));
}

// Falls back to fCurrentFontSize when there is no builder or font; HandleFont measures SIZE steps
// from this value.
int TBodyContext::BuilderFontSize() const {
    TFont* font = fBuilder ? fBuilder->GetCharValues().GetFont() : nullptr;
    return font ? PointsToHTMLSize(font->GetPointSize()) : fCurrentFontSize;
}

// When FindEnclosing(0) finds no enclosing context, a long kThrownUnsupportedOrOutOfRange is
// thrown; the selection marks and TITLE call this.
TFileContext* TBodyContext::GetFileContext() {
    TContext* file = FindEnclosing(0);
    if (!file)
        throw long(kThrownUnsupportedOrOutOfRange);
    return static_cast<TFileContext*>(file);
}

// The element is owned from here: it is appended or, with no builder, deleted. It is marked
// free-standing only when asked and IsAfterBreak holds.
void TBodyContext::InsertElement(TGraphicElement* element, int freeStanding) {
    if (!element)
        return;
    if (freeStanding && IsAfterBreak())
        element->SetFreeStanding(1);
    element->UpdateSize();
    if (fBuilder)
        fBuilder->AppendElement(element);
    else
        delete element;
}

// Rebuilds the tag's text as an unknown element: an end of "blink" gives "</blink>", and the
// declaration "!DOCTYPE" with attribute text " html" gives "<!DOCTYPE html>". An svg tag whose
// attribute text does not end in "/" moves fSvgDepth, floored at 0, which StartTag reads for
// TITLE.
void TBodyContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    if (!gKeepUnknownMarkup || !name)
        return;
    if (!isEnd && strcasecmp(name, "STYLE") == 0) {
        // Style sheet text is kept as written up to its end tag.
        PushContext(new TRawBlockContext(this, kPlainTextCode, name, attributeText));
        return;
    }
    bool declaration = name[0] == '!';
    // A comment-like construct lost the hyphens before its closing ">" to the tokenizer; other
    // declarations (!DOCTYPE) end at their ">" and keep what they had.
    bool commentLike = strncmp(name, "!--", 3) == 0;
    std::string text = isEnd && !declaration ? "</" : "<";
    text += name;
    if (attributeText)
        text += attributeText;
    if (commentLike)
        text += "--";
    text += ">";
    if (strcasecmp(name, "svg") == 0 && !(attributeText && std::string_view(attributeText).ends_with("/")))
        fSvgDepth = isEnd ? std::max(fSvgDepth - 1, 0) : fSvgDepth + 1;
    auto* element = new TUnknownElement;
    element->SetContent(new TCheapText(text.c_str(), long(text.size())));
    InsertElement(element, 1);
    // White space after kept markup is kept as one space wherever the markup stands, so that it
    // reads back the same from what the writer wrote.
    if (fParser)
        fParser->SetLastWasSpace(0);
}

// Works like UnknownTag without the STYLE, declaration and SVG cases, and leaves the parser's
// space state alone.
void TBodyContext::UnknownInputTag(int isEnd, const char* name, const char* attributeText) {
    if (!gKeepUnknownMarkup || !name)
        return;
    std::string text = isEnd ? "</" : "<";
    text += name;
    if (attributeText)
        text += attributeText;
    text += ">";
    auto* element = new TUnknownInputElement;
    element->SetContent(new TCheapText(text.c_str(), long(text.size())));
    InsertElement(element, 1);
}

void TBodyContext::RawText(const char* text) {
    if (!gKeepUnknownMarkup || !text)
        return;
    auto* element = new TUnknownElement;
    element->SetContent(new TCheapText(text, long(strlen(text))));
    InsertElement(element, 1);
}

void TBodyContext::Text(const char* text) {
    if (fBuilder && text)
        fBuilder->AppendText(text, -1, 0);
}

void TBodyContext::KeepTagRaw(int isEnd) {
    const char* name = fParser ? fParser->GetTagName() : nullptr;
    UnknownTag(isEnd, name, fSavedAttributeText.c_str());
}

void TBodyContext::KeepTagAsWritten(int16_t code) {
    const char* attributes = fParser ? fParser->GetAttributeText() : nullptr;
    fSavedAttributeText = attributes ? attributes : "";
    KeepTagRawWithEnd(code);
}

void TBodyContext::KeepTagRawWithEnd(int16_t code) {
    KeepNextEndTagRaw(code);
    KeepTagRaw(0);
}

int TBodyContext::OpensNestingContext(int16_t code) const {
    // Blocks (ADDRESS to H6) and lists (DIR to DL) hold further blocks and lists.
    if (code == kATag || (code >= kAddressTag && code <= kDLTag))
        return 1;
    // A FONT inside a font context goes to that context; BIG and SMALL open their own.
    if (code == kBigTag || code == kSmallTag)
        return 1;
    if (code == kFontTag)
        return !dynamic_cast<TFontContext*>(fParser->GetCurrentContext());
    return 0;
}

// Counts the levels between the body and the parser's current context: with the body at nesting 2
// and the current context at 202, the tag is too deep.
int TBodyContext::IsNestedTooDeep() const {
    // Far deeper than any page means, shallow enough that handing a tag up the chain stays cheap
    // and the written page nests no deeper than a browser's tree.
    constexpr int32_t kDeepestNesting = 200;
    TContext* current = fParser ? fParser->GetCurrentContext() : nullptr;
    return current && current->GetNesting() - GetNesting() >= kDeepestNesting;
}

TContext* TBodyContext::FindOpenLink() const {
    for (TContext* c = fParser->GetCurrentContext(); c && c != this; c = c->GetParent())
        if (dynamic_cast<TLinkContext*>(c))
            return c;
    return nullptr;
}

// CloseUpTo first closes the contexts opened inside the link; the link is popped and deleted only
// if it is then current.
void TBodyContext::EndLinkContext(TContext* link) {
    CloseUpTo(link);
    if (fParser->GetCurrentContext() != link)
        return;
    PopContext(link);
    delete link;
}

// Lowered only while positive, so a negative count of end tags still to keep raw is untouched.
void TBodyContext::CloseLink(TContext* link) {
    if (fTagCounters[kATag] > 0)
        fTagCounters[kATag]--;
    EndLinkContext(link);
}

// In fTagCounters a positive count is the handled open tags, and a negative one is the end tags
// still to keep raw. A positive count is dropped first: 2 becomes 0, then -1, so the next end tag
// of this code is kept raw.
void TBodyContext::KeepNextEndTagRaw(int16_t code) {
    if (fTagCounters[code] > 0)
        fTagCounters[code] = 0;
    fTagCounters[code]--;
}

int32_t TBodyContext::BuilderAlignment() const {
    return fBuilder ? fBuilder->GetParaValues().fAlignment : kLeftAlign;
}

void TBodyContext::SetBuilderAlignment(int32_t alignment) {
    if (fBuilder)
        fBuilder->SetParaValue(kAlignmentValue, alignment);
}

// Ends the paragraph when the tag calls for it and sets the space after it. type is compared with
// the previous break's type and position; spacingKind 1 gives kParagraphSpace, 2 gives it unless
// no paragraph is made inside a list item, and 0 gives none. force keeps a tag from making an
// empty paragraph after a line end.
void TBodyContext::BreakParagraph(int32_t type, int32_t spacingKind, int force) {
    if (!fBuilder)
        return;
    TStructureText* text = fBuilder->GetText();
    auto lastChar = [&](long at) -> int { return at >= 0 ? text->GetChar(at) : -1; };
    long last = fBuilder->GetPosition() - 1;
    int c = lastChar(last);
    if (c == ' ' && fParser && fParser->GetCollapseWhitespace() && fBuilder->RemoveLastChar())
        c = lastChar(--last);
    bool make;
    if (c == 160 && (last == 0 || IsParaSeparator(text->GetChar(last - 1)))) {
        // The no-break space the writer puts into an empty paragraph.
        fBuilder->RemoveLastChar();
        c = lastChar(--last);
        make = true;
    } else {
        // In "x<P>y</P><P>" the </P> makes a paragraph after "y"; the second <P> finds nothing
        // added after an ended paragraph, so it makes none and only adjusts the space after below.
        bool nothingAdded = last == fLastBreakPosition;
        make = !nothingAdded || fLastBreakType == kNoBlockBreak ||
               (fLastBreakType == kBlockOpened && (type == kParagraphEnded || type == kBlockClosed));
        // These pairs let "<P></P>" make its empty paragraph despite force: <P> broke with nothing
        // added since, and </P> follows it as kParagraphEnded.
        bool excepted = nothingAdded && ((fLastBreakType == kNoBlockBreak && type == kParagraphEnded) ||
                                         (fLastBreakType == kBlockOpened && type == kBlockClosed));
        // Otherwise force leaves the paragraph unmade at the start of the text or right after a
        // paragraph separator.
        if (make && force && !excepted && (last < 0 || IsParaSeparator((unsigned short)c)))
            make = false;
    }
    bool listItem = fBuilder->GetParaValues().fKind == kListItemKind;
    int32_t space = spacingKind == 1 || (spacingKind == 2 && (make || !listItem)) ? kParagraphSpace : 0;
    if (make) {
        fBuilder->SetParaValue(kSpaceAfterValue, space);
        fBuilder->AppendText("\n", 1, 1);
        if (fParser)
            fParser->SetLastWasSpace(1);
    } else if ((spacingKind != 2 || !listItem) && last >= 0) {
        if (c == 10) {
            TStyleRefPair pair;
            text->GetParaStyleAt(last, pair);
            auto* style = static_cast<TParaStyle*>(pair.GetStyleObject());
            if (style && style->GetValues().fSpaceAfter != space) {
                TParaStyleValues values;
                values.fSpaceAfter = space;
                text->ApplyParaStyleChange(kSpaceAfterValue, last, last + 1, values, nullptr);
            }
        } else {
            fBuilder->SetParaValue(kSpaceAfterValue, space);
        }
    }
    fLastBreakType = type;
    fLastBreakPosition = fBuilder->GetPosition() - 1;
}

TGraphicElement* TBodyContext::MakeImage(TAttributeBundle* bundle) {
    // No image element is made here yet: the tag is kept as written.
    delete bundle;
    return nullptr;
}

TGraphicElement* TBodyContext::MakeFormField(TAttributeBundle* bundle) {
    // Form fields have no elements here yet: the tag is kept as written.
    delete bundle;
    return nullptr;
}

// With a maker the bundle goes to it; without one it is deleted. A result of 0 means no context
// was made, and callers then keep the tag raw.
int TBodyContext::OpenMadeContext(int16_t code, TAttributeBundle* bundle, int32_t alignment) {
    TSubContextMaker maker = GetSubContextMaker(code);
    TContext* context = maker ? maker(this, code, bundle, alignment) : nullptr;
    if (!maker)
        delete bundle;
    if (!context)
        return 0;
    PushContext(context);
    return 1;
}

// BIG and SMALL step the size by one and always push a context of their own. In FONT, an
// unparsable COLOR or any attribute other than COLOR, SIZE and FACE keeps the tag and its end raw
// while markup is kept, and a black COLOR is dropped while it is not. Integer SIZE steps from the
// builder's size and relative SIZE from fCurrentFontSize: SIZE=+2 at size 3 with the builder at 4
// gives SizeStep(5, 4) = 1. FACE counts only when SIZE is absent or of one of those two kinds.
void TBodyContext::HandleFont(int16_t code) {
    TFontChange change;
    change.key = code;
    if (code == kBigTag || code == kSmallTag) {
        change.kind = kFontSizeChange;
        change.step = code == kBigTag ? 1 : -1;
    } else {
        TAttributeBundle bundle;
        fParser->GetAttributes(&bundle);
        bool other = false;
        for (TAttribute* a = bundle.GetFirst(); a; a = a->GetNext()) {
            uint16_t id = a->GetID();
            if (id == kAttrCOLOR) {
                TRGBColor rgb;
                char* text = TextOf(a);
                int parsed = text && TRGBColor::Parse(text, &rgb);
                delete[] text;
                if (!parsed) {
                    other = true;
                } else if (gKeepUnknownMarkup || rgb.red || rgb.green || rgb.blue) {
                    change.kind |= kFontColorChange;
                    change.colour = TColorTable::FindOrAddColor(rgb);
                }
            } else if (id == kAttrSIZE) {
                int builderSize = BuilderFontSize();
                if (a->GetKind() == kIntegerKind) {
                    change.kind |= kFontSizeChange;
                    change.step = SizeStep(a->GetLong(), builderSize);
                } else if (a->GetKind() == kRelativeKind) {
                    change.kind |= kFontSizeChange;
                    change.step = SizeStep(a->GetLong() + fCurrentFontSize, builderSize);
                }
            } else if (id != kAttrFACE) {
                other = true;
            }
        }
        if (TAttribute* face = bundle.GetAttribute(kAttrFACE)) {
            const TAttribute* size = bundle.GetAttribute(kAttrSIZE);
            if (!size || size->GetKind() == kIntegerKind || size->GetKind() == kRelativeKind) {
                change.kind |= kFontFaceChange;
                change.face = face;
            }
        }
        if (gKeepUnknownMarkup && other) {
            KeepTagRawWithEnd(code);
            return;
        }
        fTagCounters[code] = 0;
        ApplyFontChange(change);
        return;
    }
    fTagCounters[code] = 0;
    // BIG and SMALL end with their own end tag, which takes off their change alone.
    PushContext(new TFontContext(this, change));
}

void TBodyContext::ApplyFontChange(const TFontChange& change) {
    if (auto* font = dynamic_cast<TFontContext*>(fParser->GetCurrentContext())) {
        font->PushFontChange(change);
        return;
    }
    PushContext(new TFontContext(this, change));
}

// SIZE sets fCurrentFontSize, clamped, even when the tag is then kept raw. Before content it also
// becomes the base size, rebuilds a text that has no characters yet, and is stored as
// BASEFONTINDEX in the pending BODY attributes. The other attributes go there as one nested
// BASEFONTBUNDLE that replaces any earlier one, and the tag is kept raw only if nothing was taken.
// After content starts, only a lone SIZE is applied.
void TBodyContext::HandleBaseFont() {
    auto* bundle = new TAttributeBundle;
    fParser->GetAttributes(bundle);
    TAttribute* size = bundle->GetAttribute(kAttrSIZE);
    bool onlySize = size && bundle->GetCount() == 1;
    if (size)
        fCurrentFontSize = ClampHTMLSize(int(size->GetLong()));
    if (!fContentStarted) {
        // A page without a BODY tag keeps its base font in the BODY attributes all the same,
        // so that it is written back.
        if (!fPendingAttributes && bundle->GetCount())
            fPendingAttributes = new TAttributeBundle;
        bool taken = false;
        if (size) {
            fBaseFontSize = fCurrentFontSize;
            if (fBuilder)
                SetTextBaseSize(fBaseFontSize);
            if (fPendingAttributes) {
                bundle->RemoveAttribute(kAttrSIZE);
                fPendingAttributes->SetAttribute(kAttrBASEFONTINDEX, kIntegerKind, fBaseFontSize);
            }
            taken = true;
        }
        SetBuilderFontSize(fCurrentFontSize);
        if (bundle->GetCount() && fPendingAttributes) {
            bundle->SetID(kAttrBASEFONTBUNDLE);
            fPendingAttributes->RemoveAttribute(kAttrBASEFONTBUNDLE);
            fPendingAttributes->Append(bundle);
            bundle = nullptr;
            taken = true;
        }
        delete bundle;
        if (!taken)
            KeepTagRaw(0);
        return;
    }
    if (onlySize)
        SetBuilderFontSize(fCurrentFontSize);
    else
        KeepTagRaw(0);
    delete bundle;
}

// NAME becomes an anchor element. A text HREF opens a link context holding the URL resolved
// against the base, the TARGET moved over from the tag's bundle, the HREF as read, and the other
// attributes nested as LINK_ATTS. Either one raises the A counter from at least 0, so its end tag
// is handled; with neither, the tag and its end are kept raw.
void TBodyContext::HandleLink() {
    auto* bundle = new TAttributeBundle;
    fParser->GetAttributes(bundle);
    bool handled = false;
    if (TAttribute* name = bundle->GetAttribute(kAttrNAME)) {
        char* text = SStringUtils::strdup(name->GetText(), 0);
        InsertElement(new TAnchorElement(text), 0);
        delete[] text;
        bundle->RemoveAttribute(kAttrNAME);
        handled = true;
    }
    TAttribute* href = bundle->GetAttribute(kAttrHREF);
    if (href && href->IsText()) {
        auto* link = new TAttributeBundle;
        char* text = SStringUtils::strdup(href->GetText(), 0);
        TAttribute* target = bundle->GetAttribute(kAttrTARGET);
        if (target)
            bundle->Remove(target);
        bundle->RemoveAttribute(kAttrHREF);
        if (bundle->GetCount()) {
            bundle->SetID(kAttrLINK_ATTS);
            link->Append(bundle);
            bundle = nullptr;
        }
        // An empty HREF names the page itself, not its folder.
        const TURLHandle& base = fParser->GetBaseURL();
        link->SetAttribute(kAttrHREF, kURLKind,
                           intptr_t(*text ? new TURLHandle(text, base.GetURL()) : new TURLHandle(base)));
        if (target)
            link->Append(target);
        if (*text)
            link->SetText(kAttrHREF_AS_READ, text, kCopyText);
        delete[] text;
        if (fTagCounters[kATag] < 0)
            fTagCounters[kATag] = 0;
        fTagCounters[kATag]++;
        // One that also names an anchor has that anchor written for it: its tag is not kept.
        PushContext(handled
                        ? new TLinkContext(this, link)
                        : new TLinkContext(this, link, fParser->GetTagName(), fSavedAttributeText.c_str()));
        handled = true;
    } else if (handled) {
        if (fTagCounters[kATag] < 0)
            fTagCounters[kATag] = 0;
        fTagCounters[kATag]++;
    }
    delete bundle;
    if (!handled)
        KeepTagRawWithEnd(kATag);
}

// Only a DIV whose one attribute is a recognised ALIGN is modelled; inside CENTER the builder
// stays centred, and the paragraph breaks only when the builder's alignment changes. Any other DIV
// resets to the default alignment and is kept raw with its end.
void TBodyContext::HandleDiv() {
    TAttributeBundle bundle;
    fParser->GetAttributes(&bundle);
    int32_t alignment = bundle.GetCount() == 1 ? AlignmentOf(bundle.GetAttribute(kAttrALIGN)) : 0;
    if (!alignment) {
        fCurrentAlignment = fDefaultAlignment;
        KeepTagRawWithEnd(kDivTag);
        return;
    }
    fCurrentAlignment = alignment;
    int32_t wanted = fCentreDepth > 0 ? kCentreAlign : alignment;
    if (wanted != BuilderAlignment()) {
        BreakParagraph(kBlockOpened, 2, 1);
        SetBuilderAlignment(wanted);
    }
}

// Breaking first lets the paragraph before keep its own attributes and alignment. Every
// integer-kind ALIGN is removed, even one AlignmentOf does not map, so only a text ALIGN stays
// among the PARA_ATTS.
void TBodyContext::HandleParagraph() {
    BreakParagraph(kNoBlockBreak, 2, 0);
    TAttributeBundle* bundle = new TAttributeBundle;
    fParser->GetAttributes(bundle);
    TAttribute* align = bundle->GetAttribute(kAttrALIGN);
    int32_t alignment = AlignmentOf(align);
    if (!alignment)
        alignment = fCentreDepth > 0 ? kCentreAlign : fCurrentAlignment;
    if (align && align->GetKind() == kIntegerKind)
        bundle->RemoveAttribute(kAttrALIGN);
    if (bundle->GetCount()) {
        bundle->SetID(kAttrPARA_ATTS);
        fBuilder->SetParaAtts(bundle);
    } else {
        delete bundle;
    }
    SetBuilderAlignment(alignment);
}

// A rule whose ALIGN differs from the builder's alignment gets paragraph breaks around it at that
// alignment, and the earlier alignment is set back after it.
void TBodyContext::HandleRule() {
    auto* bundle = new TAttributeBundle;
    fParser->GetAttributes(bundle);
    int32_t alignment = AlignmentOf(bundle->GetAttribute(kAttrALIGN));
    if (alignment)
        bundle->RemoveAttribute(kAttrALIGN);
    int32_t old = BuilderAlignment();
    bool around = alignment && alignment != old;
    if (around) {
        BreakParagraph(kNoBlockBreak, 2, 0);
        SetBuilderAlignment(alignment);
    }
    auto* rule = new THorizontalRuleElement;
    rule->SetAttributes(bundle);
    InsertElement(rule, 1);
    if (around) {
        BreakParagraph(kNoBlockBreak, 2, 0);
        SetBuilderAlignment(old);
    }
}

// A BR with no attributes is a carriage return inside the paragraph; one with attributes becomes a
// break field element holding them.
void TBodyContext::HandleBreak() {
    if (fParser->GetAttributeCount() == 0) {
        fBuilder->AppendText("\r", 1, 1);
        return;
    }
    auto* bundle = new TAttributeBundle;
    fParser->GetAttributes(bundle);
    auto* element = new TBreakFieldElement;
    element->SetAttributes(bundle);
    InsertElement(element, 1);
    fParser->SetLastWasSpace(1);
}

void TBodyContext::HandleForm() {
    // Form fields have no elements here yet and are kept as written, so their FORM is too, with
    // its end tag: the form stays around its fields and submits as it did.
    KeepTagRawWithEnd(kFormTag);
}

// A BLOCKQUOTE with any attribute is kept raw. For the other blocks, ALIGN gives right or centre,
// any other value gives left, and the attribute is removed; without ALIGN the current alignment is
// used.
void TBodyContext::HandleBlock(int16_t code) {
    auto* bundle = new TAttributeBundle;
    fParser->GetAttributes(bundle);
    int32_t alignment = fCurrentAlignment;
    if (code == kBlockQuoteTag) {
        if (bundle->GetCount()) {
            delete bundle;
            KeepTagRaw(0);
            return;
        }
    } else if (TAttribute* align = bundle->GetAttribute(kAttrALIGN)) {
        int32_t named = AlignmentOf(align);
        alignment = named == kRightAlign || named == kCentreAlign ? named : kLeftAlign;
        bundle->RemoveAttribute(kAttrALIGN);
    }
    if (!OpenMadeContext(code, bundle, alignment))
        KeepTagRaw(0);
}

// Always answers 1. The attribute text is saved first for any later KeepTagRaw. A nesting tag past
// the depth limit is kept raw with its end. Any tag sets fContentStarted, so a later BASEFONT
// counts as inside content.
int TBodyContext::StartTag(int16_t code) {
    if (!fParser || !fBuilder)
        return 1;
    const char* attributes = code == kCommentTag ? nullptr : fParser->GetAttributeText();
    fSavedAttributeText = attributes ? attributes : "";
    if (OpensNestingContext(code) && IsNestedTooDeep()) {
        KeepTagRawWithEnd(code);
        fContentStarted = 1;
        return 1;
    }
    switch (code) {
    case kCenterTag:
        if (fCentreDepth++ == 0 && BuilderAlignment() != kCentreAlign) {
            BreakParagraph(kBlockOpened, 2, 1);
            SetBuilderAlignment(kCentreAlign);
        }
        break;
    case kBigTag:
    case kSmallTag:
    case kFontTag: HandleFont(code); break;
    case kBaseFontTag: HandleBaseFont(); break;
    case kATag: HandleLink(); break;
    case kCommentTag: {
        auto* comment = new TCommentElement;
        const char* text = fParser->GetCommentText();
        comment->SetContent(new TCheapText(text ? text : "", text ? long(strlen(text)) : 0));
        InsertElement(comment, 1);
        // As after kept markup: the white space that follows is kept.
        fParser->SetLastWasSpace(0);
        break;
    }
    case kDivTag: HandleDiv(); break;
    case kHRTag: HandleRule(); break;
    case kBRTag: HandleBreak(); break;
    case kPTag: HandleParagraph(); break;
    case kAddressTag:
    case kBlockQuoteTag:
    case kListingTag:
    case kPreTag:
    case kH1Tag:
    case kH2Tag:
    case kH3Tag:
    case kH4Tag:
    case kH5Tag:
    case kH6Tag: HandleBlock(code); break;
    case kTitleTag:
        // Inside SVG, TITLE is kept raw with its end rather than becoming the page title.
        if (fSvgDepth > 0)
            KeepTagRawWithEnd(kTitleTag);
        else
            PushContext(new TStringContext(kTitleTag, 1));
        break;
    case kFormTag: HandleForm(); break;
    case kScriptTag:
        PushContext(new TRawBlockContext(this, kScriptTag, fParser->GetTagName(), attributes));
        break;
    case kSelectionTag: fSelectionSeen = GetFileContext()->SelectionStart(fBuilder->GetPosition()); break;
    case kImageTag:
    case kInputTag:
    case kEmbedTag:
        // Images, form fields and plug-ins have no elements here yet: kept as written.
        KeepTagRaw(0);
        break;
    case kDirTag:
    case kMenuTag:
    case kULTag:
    case kOLTag:
    case kDLTag: {
        auto* bundle = new TAttributeBundle;
        fParser->GetAttributes(bundle);
        if (!OpenMadeContext(code, bundle, fCurrentAlignment))
            KeepTagRaw(0);
        break;
    }
    case kAppletTag:
    case kMapTag:
    case kSelectTag:
    case kTextAreaTag:
    case kTableTag:
    case kNoEditTag:
    case kMarqueeTag:
    case kObjectTag: {
        auto* bundle = new TAttributeBundle;
        fParser->GetAttributes(bundle);
        if (!OpenMadeContext(code, bundle, fCurrentAlignment))
            KeepTagRaw(0);
        break;
    }
    default:
        // The style is saved before the bit is set, so the end tag's PopStyle takes the bit off
        // again.
        if (IsPhraseTag(code)) {
            PushStyle();
            fBuilder->SetStyleBit(kPhraseBits[code - kCiteTag], 1);
            break;
        }
        KeepTagRaw(0);
        break;
    }
    fContentStarted = 1;
    return 1;
}

// Answers 1 when the end tag is taken as raw markup: a negative counter keeps it raw with its own
// attribute text and counts toward zero, while a positive one is counted down and the tag is
// handled normally.
int TBodyContext::EndsKeptTag(int16_t code) {
    if (!fParser || !fBuilder)
        return 1;
    // A context closing as its own end tag would is no end tag of the page: the counters of
    // the tags kept as written do not take it.
    TContext* current = fParser->GetCurrentContext();
    bool closing = current && current != this && current->IsClosing() && current->GetTag() == code;
    if (!closing && code >= 0 && code < int16_t(std::size(fTagCounters))) {
        int32_t& counter = fTagCounters[code];
        if (counter < 0) {
            fSavedAttributeText = fParser->GetAttributeText() ? fParser->GetAttributeText() : "";
            KeepTagRaw(1);
            counter++;
            return 1;
        }
        if (counter > 0)
            counter--;
    }
    return 0;
}

int TBodyContext::EndTag(int16_t code) {
    if (EndsKeptTag(code))
        return 1;
    return HandleEndTag(code);
}

// Handles phrase tags first, then the tags the body handles itself, then the current context's own
// tag, then BODY, A and HTML; any other end tag is kept raw with empty attribute text.
int TBodyContext::HandleEndTag(int16_t code) {
    TContext* current = fParser->GetCurrentContext();
    if (IsPhraseTag(code)) {
        PopStyle();
        return 1;
    }
    switch (code) {
    case kBigTag:
    case kSmallTag:
    case kFontTag:
        // Only a font context that is current is popped; with any other context current, the end
        // tag is dropped.
        if (auto* font = dynamic_cast<TFontContext*>(current)) {
            PopContext(font);
            delete font;
        }
        return 1;
    case kCenterTag: {
        if (fCentreDepth == 0) {
            fSavedAttributeText.clear();
            KeepTagRaw(1);
            return 1;
        }
        // Leaving the last CENTER returns to the DIV or default alignment, with a paragraph break
        // only if the builder's alignment changes.
        int32_t alignment = --fCentreDepth > 0 ? kCentreAlign : fCurrentAlignment;
        if (alignment != BuilderAlignment()) {
            BreakParagraph(kParagraphEnded, 2, 0);
            SetBuilderAlignment(alignment);
        }
        return 1;
    }
    case kBaseFontTag:
        fCurrentFontSize = 3;
        SetBuilderFontSize(3);
        return 1;
    case kDivTag: {
        fCurrentAlignment = fDefaultAlignment;
        int32_t alignment = fCentreDepth > 0 ? kCentreAlign : fCurrentAlignment;
        if (alignment != BuilderAlignment()) {
            BreakParagraph(kParagraphEnded, 2, 0);
            SetBuilderAlignment(alignment);
        }
        return 1;
    }
    case kPTag:
        BreakParagraph(kParagraphEnded, 2, 1);
        SetBuilderAlignment(fCurrentAlignment);
        fParser->SetLastWasSpace(1);
        return 1;
    // HandleForm keeps FORM raw with its end, so EndsKeptTag takes that end tag; any FORM end
    // reaching here is dropped.
    case kFormTag: return 1;
    case kSelectionTag: fSelectionSeen = GetFileContext()->SelectionEnd(fBuilder->GetPosition()); return 1;
    default: break;
    }
    if (current != this && current && code == current->GetTag()) {
        // The title goes to the head context if there is one; the text and the context are freed
        // either way.
        if (code == kTitleTag) {
            auto* title = static_cast<TStringContext*>(current);
            PopContext(title);
            unsigned short* text = title->GetText();
            if (THeadContext* head = GetFileContext()->GetHeadContext())
                head->SetTitle(text);
            delete[] text;
            delete title;
            return 1;
        }
        PopContext(current);
        delete current;
        return 1;
    }
    if (code == kBodyTag && current == this)
        return fParent ? fParent->EndTag(code) : 1;
    switch (code) {
    case kATag:
        // A link whose end comes inside a context opened within it (a font change) ends with it.
        if (TContext* link = FindOpenLink())
            EndLinkContext(link);
        return 1;
    case kHTMLTag:
    // Any contexts still open are closed up to the body, which then ends through its parent.
    case kBodyTag: CloseUpTo(this); return fParent ? fParent->EndTag(kBodyTag) : 1;
    default:
        fSavedAttributeText.clear();
        KeepTagRaw(1);
        return 1;
    }
}
