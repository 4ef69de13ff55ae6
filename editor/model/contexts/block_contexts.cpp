/*
 * On reading, each block context sets the paragraph kind, alignment, indents and character style
 * that the body's builder gives the paragraphs inside the block, and restores them when the block
 * is flushed; on writing, it puts the block's tags around its paragraphs. The aligned blocks share
 * BeginBlock and EndBlock, which bracket the block with paragraph breaks and a pushed character
 * style. They also share a WriteStartTag and WriteEndTag pair that frames the tag by the alignment
 * form, the end closing what the start opened from the stored fAlignment. Block quotes indent by
 * nesting depth instead, and paragraph contexts decide per paragraph whether P tags are written at
 * all.
 */
#include "editor/model/contexts/block_contexts.h"

#include "editor/foundation/drawing/color_table.h"
#include "editor/model/contexts/body_context.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/styled_text.h"
#include "editor/model/text/text_builder.h"

namespace {

TCharStyleValues StyleOf(int16_t family, TFont* font, int32_t bits, TColorEntry* colour) {
    TCharStyleValues style;
    style.SetFont(family, font);
    style.fBits = bits;
    style.SetColor(colour);
    return style;
}

void SetParaPointSizeFromFont(TTextBuilder* builder) {
    if (TFont* font = builder->GetCharValues().GetFont())
        builder->SetParaValue(kPointSizeValue, font->GetPointSize());
}

}  // namespace

TAlignedBlockContext::TAlignedBlockContext(int16_t tag, TBodyContext* body, int32_t alignment)
    : TBlockContext(body, tag), fAlignment(alignment) {}

// The test relies on the order of the tag codes: every code from CENTER to PARAM and from FORM to
// OBJECT is handed on, and any other code is answered 0.
int TAlignedBlockContext::StartTag(int16_t code) {
    // Character styles, fonts, links, embedded elements, P, forms, tables and the markers.
    if ((code >= kCenterTag && code <= kParamTag) || (code >= kFormTag && code <= kObjectTag)) {
        TContext::StartTag(code);
        return 1;
    }
    return 0;
}

// fStyleMark + 1 is the style depth right after BeginBlock's PushStyle, so a character end tag
// with no start inside the block finds only the block's own saved style above the mark, and it is
// kept as raw markup. In "<H2>a</B>" the </B> is kept, while in "<H2><B>a</B>" the <B> pushed a
// style of its own, so its end passes on.
int TAlignedBlockContext::EndTag(int16_t code) {
    if (code >= kCiteTag && code <= kBaseFontTag && code != kFontTag && code != fTag &&
        fBody->GetStyleTop() <= fStyleMark + 1) {
        fBody->UnknownTag(1, fBody->GetParser()->GetTagName(), "");
        return 1;
    }
    return TContext::EndTag(code);
}

// The paragraph already ended loses its space only when its line end is the last character built
// and it matches in kind, alignment and right indent; a different alignment keeps the gap.
void TAlignedBlockContext::Text(const char* text) {
    if (int32_t kind = JoinedKind(); kind >= 0) {
        // No space stands between consecutive paragraphs of an address or preformatted text.
        TTextBuilder* builder = fBody->GetBuilder();
        builder->SetParaValue(kSpaceAfterValue, 0);
        TStructureText* built = builder->GetText();
        long last = builder->GetPosition() - 1;
        if (last >= 0 && built->GetChar(last) == '\n') {
            const TParaStyleValues& before = built->GetParaStyle(last)->GetValues();
            const TParaStyleValues& now = builder->GetParaValues();
            if (before.fKind == kind && before.fAlignment == now.fAlignment &&
                before.fRightIndent == now.fRightIndent && before.fSpaceAfter != 0) {
                TParaStyleValues none;
                none.fSpaceAfter = 0;
                built->ApplyParaStyleChange(kSpaceAfterValue, last, last + 1, none, nullptr);
            }
        }
    }
    TContext::Text(text);
}

// The break comes before the alignment and kind change, so the paragraph before the block keeps
// its own; the style is pushed before the style bit is set, so EndBlock's PopStyle removes the
// bit. Inside CENTER the block is centred whatever its ALIGN, and the attributes are copied,
// leaving fBundle with the context.
void TAlignedBlockContext::BeginBlock(int32_t kind, int32_t styleBit) {
    TContext::Begin();
    fStyleMark = fBody->GetStyleTop();
    fBody->PushStyle();
    fBody->BreakParagraph(kBlockOpened, 1, 0);
    TTextBuilder* builder = fBody->GetBuilder();
    fAlignmentOutside = builder->GetParaValues().fAlignment;
    builder->SetParaValue(kAlignmentValue, fBody->GetCentreDepth() > 0 ? kCentreAlign : fAlignment);
    // The block's own attributes stay with its paragraph, so that they are written back.
    if (fBundle && fBundle->GetCount())
        builder->SetParaAtts(new TAttributeBundle(*fBundle));
    if (styleBit)
        builder->SetStyleBit(styleBit, 1);
    fSavedValue = builder->GetParaValues().fKind;
    builder->SetParaValue(kParaKindValue, kind);
}

// The closing break comes before kind and alignment are restored, so the block's last paragraph
// keeps both; the point size then follows the font that the popped style brought back.
void TAlignedBlockContext::EndBlock() {
    fBody->BreakParagraph(kBlockClosed, 1, 1);
    fBody->PopStyle();
    TTextBuilder* builder = fBody->GetBuilder();
    builder->SetParaValue(kParaKindValue, fSavedValue);
    // The block's alignment is its own: what follows is aligned as before it.
    builder->SetParaValue(kAlignmentValue, fAlignmentOutside);
    SetParaPointSizeFromFont(builder);
}

// Frames the tag only when the alignment differs from the writer's default; centred, form 1 gives
// <DIV ALIGN=CENTER><H2>, form 2 <H2 ALIGN=CENTER>, form 3 <H2><CENTER>. The alignment is stored
// so WriteEndTag closes the same frame, and the block's style becomes the writer's base style.
void TAlignedBlockContext::WriteStartTag(THTMLWriter& writer, int32_t alignment) {
    fAlignment = alignment;
    writer.EndLine();
    int form = AlignmentForm();
    bool differs = alignment != writer.defaultAlignment;
    if (form == 1 && differs) {
        writer.Write("<DIV", -1, 0);
        writer.Write(AlignmentText(alignment), -1, 0);
        writer.Write(">", -1, 0);
    }
    writer.Write("<", -1, 0);
    writer.Write(GetWrittenName(), -1, 0);
    if (differs && (form == 2 || (form == 3 && alignment != kCentreAlign)))
        writer.Write(AlignmentText(alignment), -1, 0);
    if (fBundle) {
        TURLHandle base = writer.GetBaseURL();
        writer.WriteAttributes(fBundle, &base);
    }
    writer.Write(">", -1, 0);
    if (form == 3 && differs && alignment == kCentreAlign)
        writer.Write("<CENTER>", -1, 0);
    TCharStyleValues style;
    GetBlockStyle(writer, style);
    writer.SetBaseStyle(style);
}

// Closes in reverse order, CENTER, then the tag, then DIV, with the empty paragraph mark inside
// them all.
void TAlignedBlockContext::WriteEndTag(THTMLWriter& writer) {
    int form = AlignmentForm();
    bool differs = fAlignment != writer.defaultAlignment;
    if (WritesEmptyMark())
        WriteEmptyParagraphMark(writer);
    if (form == 3 && differs && fAlignment == kCentreAlign)
        writer.Write("</CENTER>", -1, 0);
    writer.Write("</", -1, 0);
    writer.Write(GetWrittenName(), -1, 0);
    writer.Write(">", -1, 0);
    if (form == 1 && differs)
        writer.Write("</DIV>", -1, 0);
    writer.EndLine();
}

THeaderContext::THeaderContext(int16_t tag, TBodyContext* body, int32_t alignment)
    : TAlignedBlockContext(tag, body, alignment) {}

// Level is fTag - 36, so H1 gets paragraph kind 3 and HTML size 6, and H6 gets kind 8 and size 1;
// all headings are bold.
void THeaderContext::Begin() {
    BeginBlock(Level() + 2, kBoldStyle);
    TTextBuilder* builder = fBody->GetBuilder();
    builder->SetPointSize(HTMLSizeToPoints(7 - Level()));
    SetParaPointSizeFromFont(builder);
}

TObject* THeaderContext::Flush() {
    EndBlock();
    return nullptr;
}

const char* THeaderContext::GetWrittenName() const {
    static const char* const kNames[] = {"H1", "H2", "H3", "H4", "H5", "H6"};
    return kNames[Level() - 1];
}

void THeaderContext::GetBlockStyle(THTMLWriter&, TCharStyleValues& style) const {
    // The heading's family, at the size its reading gives it.
    int16_t family = 0;
    GetHeadingFont(Level(), &family);
    TFont* font = GetFont(family, HTMLSizeToPoints(7 - Level()), FaceForBits(kBoldStyle));
    style = StyleOf(family, font, kBoldStyle, TColorTable::GetFixedEntry(0));
}

TAddressContext::TAddressContext(TBodyContext* body, int32_t alignment)
    : TAlignedBlockContext(kAddressTag, body, alignment) {}

void TAddressContext::Begin() { BeginBlock(kAddressKind, kItalicStyle); }

TObject* TAddressContext::Flush() {
    EndBlock();
    return nullptr;
}

void TAddressContext::GetBlockStyle(THTMLWriter& writer, TCharStyleValues& style) const {
    int16_t family = 0;
    TFont* font = GetItalicFontForHTMLSize(writer.baseFontSize, &family);
    style = StyleOf(family, font, kItalicStyle, nullptr);
}

TPreformatContext::TPreformatContext(int16_t tag, TBodyContext* body, int32_t alignment)
    : TAlignedBlockContext(tag, body, alignment) {}

// The fixed font follows the body's current font size; the parser's collapse setting is saved so
// Flush can restore it on both parser and builder.
void TPreformatContext::Begin() {
    BeginBlock(kPreformattedKind, 0);
    TTextBuilder* builder = fBody->GetBuilder();
    int16_t family = 0;
    TFont* font = GetFixedFontForHTMLSize(fBody->GetCurrentFontSize(), &family);
    builder->SetFamily(family, font);
    builder->SetParaValue(kSpaceAfterValue, 0);
    // Spaces and line ends reach the text as written.
    TPageParser* parser = fBody->GetParser();
    fSavedCollapse = parser->GetCollapseWhitespace();
    parser->SetCollapseWhitespace(0);
    builder->SetCollapseWhiteSpace(0);
}

TObject* TPreformatContext::Flush() {
    // The block ends while whitespace is still kept, so that its last spaces stay its own.
    EndBlock();
    fBody->GetParser()->SetCollapseWhitespace(fSavedCollapse);
    fBody->GetBuilder()->SetCollapseWhiteSpace(fSavedCollapse);
    return nullptr;
}

// The writer's preformatted depth counts open PRE blocks; WriteEndTag lowers it, never below 0.
void TPreformatContext::WriteStartTag(THTMLWriter& writer, int32_t alignment) {
    TAlignedBlockContext::WriteStartTag(writer, alignment);
    ++writer.preformattedDepth;
}

void TPreformatContext::WriteEndTag(THTMLWriter& writer) {
    // An empty last line of the block is written as a line end of its own: the end tag alone
    // would end the line before it.
    if (const TStyledText* text = writer.text) {
        // ended holds when text follows the offset or the character before it ends a paragraph;
        // the extra line end also needs the offset to be 1 or the character two before it to be a
        // separator. With separators at 3 and 4 and the offset at 5, both hold.
        long at = writer.offset;
        bool ended = at < text->GetLength() - 1 || (at > 0 && IsParaSeparator(text->GetChar(at - 1)));
        if (ended && at > 0 && (at == 1 || IsParaSeparator(text->GetChar(at - 2))))
            writer.WriteChar('\n', 0);
    }
    if (writer.preformattedDepth > 0)
        --writer.preformattedDepth;
    TAlignedBlockContext::WriteEndTag(writer);
}

void TPreformatContext::GetBlockStyle(THTMLWriter& writer, TCharStyleValues& style) const {
    int16_t family = 0;
    TFont* font = GetFixedFontForHTMLSize(writer.baseFontSize, &family);
    style = StyleOf(family, font, 0, nullptr);
}

TBlockQuoteContext::TBlockQuoteContext(TBodyContext* body) : TBlockContext(body, kBlockQuoteTag) {}

// Depth is one more than the parent's GetDepth, or 1 without a parent, and both indents are that
// many kIndentSteps: a quote inside one of depth 1 is indented 2 steps on each side.
void TBlockQuoteContext::Begin() {
    TContext::Begin();
    fBody->BreakParagraph(kBlockOpened, 1, 1);
    fDepth = fParent ? fParent->GetDepth() + 1 : 1;
    TTextBuilder* builder = fBody->GetBuilder();
    builder->SetParaValue(kLeftIndentValue, fDepth * kIndentStep);
    builder->SetParaValue(kRightIndentValue, fDepth * kIndentStep);
}

// Both indents drop to depth - 1 steps only after the closing break, so the quote's last paragraph
// keeps its indents.
TObject* TBlockQuoteContext::Flush() {
    fBody->BreakParagraph(kBlockClosed, 1, 1);
    TTextBuilder* builder = fBody->GetBuilder();
    builder->SetParaValue(kLeftIndentValue, (fDepth - 1) * kIndentStep);
    builder->SetParaValue(kRightIndentValue, (fDepth - 1) * kIndentStep);
    return nullptr;
}

void TBlockQuoteContext::WriteStartTag(THTMLWriter& writer, int32_t) {
    writer.EndLine();
    writer.Write("<BLOCKQUOTE>", -1, 0);
    writer.AddIndent(1);
}

void TBlockQuoteContext::WriteEndTag(THTMLWriter& writer) {
    writer.AddIndent(-1);
    writer.EndLine();
    writer.Write("</BLOCKQUOTE>", -1, 0);
    writer.EndLine();
}

TParagraphContext::TParagraphContext(int ownParagraph)
    : TBlockContext(nullptr, kPTag), fOwnParagraph(ownParagraph) {}

// The alignment is stored for WriteEndTag. When it differs from the default, form 1 writes <DIV
// ALIGN=X><P>, form 2 <P ALIGN=X>, and form 3 the same except that centre gives <P><CENTER>.
void TParagraphContext::WriteStartTag(THTMLWriter& writer, int32_t alignment) {
    fAlignment = alignment;
    writer.EndLine();
    bool differs = alignment != writer.defaultAlignment;
    // A further paragraph of a list item has no end tag before it: without its own start tag it
    // would be read back as part of the paragraph before.
    if (differs || !fOwnParagraph)
        ClearOnlyFreeStanding();
    // A paragraph of free-standing elements alone, or a lone plain paragraph, has no tags.
    if (IsOnlyFreeStanding() || (!differs && IsWholeText() && !fBundle))
        return;
    int form = AlignmentForm();
    if (!differs) {
        writer.Write("<P", -1, 0);
    } else if (form == 1) {
        writer.Write("<DIV", -1, 0);
        writer.Write(AlignmentText(alignment), -1, 0);
        writer.Write("><P", -1, 0);
    } else {
        writer.Write("<P", -1, 0);
        if (form == 2 || alignment != kCentreAlign)
            writer.Write(AlignmentText(alignment), -1, 0);
    }
    if (fBundle) {
        TURLHandle base = writer.GetBaseURL();
        writer.WriteAttributes(fBundle, &base);
    }
    writer.Write(">", -1, 0);
    if (differs && form == 3 && alignment == kCentreAlign)
        writer.Write("<CENTER>", -1, 0);
}

// A tagless paragraph only ends its line. Otherwise the empty mark comes first; a further item
// paragraph, or one that reaches the text's last character or has no text, gets no </P> and closes
// only its DIV or CENTER, while the others close CENTER, then P, then DIV in form 1.
void TParagraphContext::WriteEndTag(THTMLWriter& writer) {
    if (IsOnlyFreeStanding()) {
        writer.EndLine();
        return;
    }
    WriteEmptyParagraphMark(writer);
    int form = AlignmentForm();
    bool differs = fAlignment != writer.defaultAlignment;
    bool centredInside = differs && form == 3 && fAlignment == kCentreAlign;
    bool lastOfText = !writer.text || writer.offset >= writer.text->GetLength() - 1;
    if (!fOwnParagraph || lastOfText) {
        if (differs && form == 1)
            writer.Write("</DIV>", -1, 0);
        else if (centredInside)
            writer.Write("</CENTER>", -1, 0);
        return;
    }
    if (centredInside)
        writer.Write("</CENTER>", -1, 0);
    writer.Write(differs && form == 1 ? "</P></DIV>" : "</P>", -1, 0);
    writer.EndLine();
}
