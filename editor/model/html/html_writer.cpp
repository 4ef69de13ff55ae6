/*
 * Writes a page's HTML to an output stream, counting the column and the indent so that text can be
 * wrapped at spaces and indented at line starts. Text goes in through Write, WriteWide and
 * WriteChar, which escape characters to entity names, write line breaks as BR tags and turn
 * unheld-character marks back into characters or numeric references. Attributes are written from
 * bundles, with URL values quoted so that no character of them ends the value. For styled text,
 * WriteStyleChange compares each run with the current style and keeps a stack of open style tags
 * in openChanges, closing them innermost first so that tags always nest; CloseStyles closes what
 * is left. The line-start flag is a single global shared by every writer, so an inner writer made
 * by the copy constructor and its outer one see the same value.
 */
#include "editor/model/html/html_writer.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/objects/iterator.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/character_reference.h"
#include "editor/model/html/entity_table.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/mark.h"
#include "editor/model/text/styled_text.h"

namespace {

// Set at start and after every line end, cleared by WriteIndent; shared by every writer.
bool gAtLineStart = true;

// WriteIndent writes the last two spaces per level: level 3 starts at kSpaces + 34 and writes 6
// spaces.
const char kSpaces[] = "                                        ";  // 40: twenty levels

// Each markup kind's tag, written after "<" to open and after "</" to close.
const char* const kMarkupTags[] = {"B>",    "I>",   "U>",    "CITE>", "EM>", "STRONG>", "VAR>", "STRIKE>",
                                   "CODE>", "KBD>", "SAMP>", "TT>",   "A>",  "FONT>",   "BIG>", "SMALL>"};
// The style bit of each markup kind, in the same order as the first twelve entries of kMarkupTags,
// so that an index serves both tables.
const int32_t kPhraseBits[] = {kBoldStyle, kItalicStyle, kUnderlineStyle, kCiteStyle,
                               kEmphStyle, kStrongStyle, kVarStyle,       kStrikeStyle,
                               kCodeStyle, kKeybStyle,   kSampStyle,      kTTStyle};

// A missing style or a style without a colour stands for the table's default entry, so colours are
// always compared as entries, never as null.
TColorEntry* ColourOf(const TCharStyleValues* style) {
    return style && style->fColor ? style->fColor : TColorTable::GetEntry();
}

// Space and the control characters 8 to 13 (tab and the line ends among them) are the places where
// a long line may break.
bool IsWrapSpace(unsigned c) { return c == ' ' || (c >= 8 && c <= 13); }

// Zero and form feed count as breaks too; only WriteChar uses this, for BR output.
bool IsLineBreak(unsigned c) { return c == 0 || c == '\n' || c == '\f' || c == '\r'; }

// A character the escaping may turn into an entity reference.
bool IsEscapable(unsigned c) { return IsDoubleByteScript() ? c <= 127 : c <= 255; }

// A negative length means the text runs to its first zero unit: Write(name, -1) counts the name,
// while Write("<A", 2) is taken as given.
template <class Char>
int32_t LengthOf(const Char* text, int32_t length) {
    if (length >= 0)
        return length;
    int32_t n = 0;
    while (text[n])
        ++n;
    return n;
}

}  // namespace

// The selection comments, the size form and the line-end form come from the preferences when the
// writer is made.
THTMLWriter::THTMLWriter(TOutputStream* inStream)
    : stream(inStream), selectionMarkers(TPreferences::GetSaveSelectionComments()),
      sizeForm(TPreferences::GetSourceTextSize()) {
    SetLineEnd(TPreferences::GetLineBreak());
}

// An inner writer shares the outer one's stream, base URL, URL collector, column and indent; its
// preformatted depth starts at the outer one's inherited depth, not at its current depth. Styles
// and open tags are not taken over.
THTMLWriter::THTMLWriter(const THTMLWriter& outer)
    : preformattedDepth(outer.inheritedDepth), inheritedDepth(outer.inheritedDepth),
      defaultAlignment(outer.defaultAlignment), baseFontSize(outer.baseFontSize), stream(outer.stream),
      baseURL(outer.baseURL), urlCollector(outer.urlCollector), column(outer.column),
      indentLevel(outer.indentLevel), selectionMarkers(outer.selectionMarkers), sizeForm(outer.sizeForm) {
    memcpy(lineEnd, outer.lineEnd, sizeof lineEnd);
    selectionElement = outer.selectionElement;
    selectionRange = outer.selectionRange;
}

THTMLWriter::~THTMLWriter() {
    // currentStyle is deleted only when it is its own copy, since it may be the base style itself.
    DeleteContexts();
    if (currentStyle != baseStyle)
        delete currentStyle;
    delete baseStyle;
    delete listMarks;
    delete markIterator;
    // Changes still open are deleted here without their closing tags being written.
    for (int32_t i = 0; i < openCount; ++i)
        delete ChangeAt(i);
}

void THTMLWriter::SetLineEnd(int mode) {
    // Any mode other than CR or LF gives CR LF.
    strcpy(lineEnd, mode == kLineEndCR ? "\r" : mode == kLineEndLF ? "\n" : "\r\n");
}

// The flag is shared, so this reports the last line end or indent of any writer.
bool THTMLWriter::IsAtLineStart() { return gAtLineStart; }

void THTMLWriter::LineEnd() {
    stream->PutString(lineEnd);
    column = 0;
    gAtLineStart = true;
}

// The column counts characters, not bytes: a UTF-8 character of two bytes, or a double-byte
// character, advances it by one.
void THTMLWriter::Put(unsigned short c) {
    // A UTF-8 page keeps its META, so the Latin runes of kept markup go out in its encoding.
    if (GetCurrentCharset() == kUTF8Charset && c >= 0x80 && c <= 0xFF)
        PutUTF8(c, [this](int b) { stream->PutChar(b); });
    else
        stream->PutChar(c);
    ++column;
}

// The mark goes back to the character it was read from, so that scripts, comments and attribute
// values keep it as written; a page whose code page has no place for it gets its reference.
template <class Char>
int32_t THTMLWriter::PutWideReference(const Char* text, int32_t length) {
    long code = 0;
    int32_t used = UnheldCharacterMarkAt(text, length, &code);
    if (!used)
        return 0;
    if (GetCurrentCharset() == kUTF8Charset && code > 0x7F) {
        PutUTF8(code, [this](int b) { stream->PutChar(b); });
        ++column;
    } else {
        WriteEntity(("#" + std::to_string(code)).c_str());
    }
    return used;
}

void THTMLWriter::WriteEntity(const char* name) {
    stream->PutChar('&');
    stream->PutString(name);
    stream->PutChar(';');
    // The column counts the ampersand and the semicolon too: "amp" adds five.
    column += int32_t(strlen(name)) + 2;
}

void THTMLWriter::NewLine() { LineEnd(); }

// Only a line that holds something is ended, and never inside preformatted text, where line ends
// are part of the content.
void THTMLWriter::EndLine() {
    if (column != 0 && preformattedDepth <= 0)
        LineEnd();
}

// The level never drops below zero, however many decrements come.
void THTMLWriter::AddIndent(int32_t delta) {
    indentLevel += delta;
    if (indentLevel < 0)
        indentLevel = 0;
}

void THTMLWriter::WriteIndent() {
    // Nothing is indented inside preformatted text, past twenty levels, or once something has been
    // written on the line.
    if (column == 0 && preformattedDepth == 0 && indentLevel >= 1 && indentLevel <= 20) {
        stream->PutString(kSpaces + (40 - 2 * indentLevel));
        column = 1;
    }
    // The flag is cleared even when no spaces were written, so later writes on the line do not
    // indent again.
    gAtLineStart = false;
}

// Each character takes the first case that fits: an unheld mark, a BR line break, a wrap at a
// space, an entity, a plain line end, else the character itself. A space past the wrap column is
// replaced by the line end, not written.
template <class Char>
void THTMLWriter::WriteEach(const Char* text, int32_t length, int flags) {
    for (int32_t i = 0; i < length; ++i) {
        // Through the unsigned type, a byte above 127 in a char string stays positive and can be
        // looked up as an entity.
        unsigned c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        const char* name = nullptr;
        // used - 1, since the loop's own step adds the last one.
        if (int32_t used = PutWideReference(text + i, length - i))
            i += used - 1;
        else if ((flags & kBreaksAsBR) && (c == '\r' || c == '\n')) {
            stream->PutString("<BR>");
            LineEnd();
        } else if ((flags & kWrapAtSpace) && PastWrapColumn() && IsWrapSpace(c))
            LineEnd();
        else if ((flags & kEscaped) && IsEscapable(c) &&
                 (name = GetEntityName(static_cast<unsigned short>(c))))
            WriteEntity(name);
        else if (c == '\r' || c == '\n')
            LineEnd();
        else
            Put(static_cast<unsigned short>(c));
    }
}

// The wrap before and the indent come ahead of the opening quote, so a quoted value is never split
// from its quote by them.
template <class Body>
void THTMLWriter::WriteFramed(int flags, Body writeCharacters) {
    if ((flags & kWrapBefore) && PastWrapColumn())
        LineEnd();
    if (gAtLineStart)
        WriteIndent();
    if (flags & kQuoted)
        Put('"');
    writeCharacters();
    if (flags & kQuoted)
        Put('"');
    if ((flags & kWrapAfter) && PastWrapColumn())
        LineEnd();
}

void THTMLWriter::Write(const char* text, int32_t length, int flags) {
    length = LengthOf(text, length);
    WriteFramed(flags, [&] {
        // Any character flag sends the text through WriteEach; plain text keeps the byte-pair
        // handling below.
        if (flags & (kWrapAtSpace | kEscaped | kBreaksAsBR)) {
            WriteEach(text, length, flags);
            return;
        }
        for (int32_t i = 0; i < length; ++i) {
            auto b = static_cast<unsigned char>(text[i]);
            if (int32_t used = PutWideReference(text + i, length - i))
                i += used - 1;
            else if (b == '\r' || b == '\n')
                LineEnd();
            else if (i + 1 < length && IsLeadByte(b) &&
                     IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
                Put(static_cast<unsigned short>(b << 8 | static_cast<unsigned char>(text[i + 1])));
                ++i;
            } else
                Put(b);
        }
    });
}

void THTMLWriter::WriteWide(const unsigned short* text, int32_t length, int flags) {
    length = LengthOf(text, length);
    WriteFramed(flags, [&] { WriteEach(text, length, flags); });
}

void THTMLWriter::WriteChar(unsigned short c, int flags) {
    // A BR replaces the break character; nothing else of the call runs.
    if ((flags & kBreaksAsBR) && IsLineBreak(c)) {
        stream->PutString("<BR>");
        LineEnd();
        return;
    }
    // A wrap space past the wrap column is dropped in favour of the line end; any other character
    // gets the line end before it when kWrapBefore is set.
    if (PastWrapColumn()) {
        if ((flags & kWrapAtSpace) && IsWrapSpace(c)) {
            LineEnd();
            return;
        }
        if (flags & kWrapBefore)
            LineEnd();
    }
    const char* name = nullptr;
    if ((flags & kEscaped) && IsEscapable(c) && (name = GetEntityName(c))) {
        if (gAtLineStart)
            WriteIndent();
        WriteEntity(name);
    } else if (c == '\r' || c == '\n')
        LineEnd();
    else {
        if (gAtLineStart)
            WriteIndent();
        Put(c);
    }
    if ((flags & kWrapAfter) && PastWrapColumn())
        LineEnd();
}

void THTMLWriter::WriteNumber(int32_t number) {
    if (gAtLineStart)
        WriteIndent();
    // The column grows by what the stream took: -12 adds three.
    int32_t before = stream->GetPosition();
    stream->Print(kTypeInt, number);
    column += stream->GetPosition() - before;
}

int THTMLWriter::WriteAttributes(const TAttributeBundle* bundle, const TURLHandle* base) {
    for (const TAttribute* a = bundle->GetFirst(); a; a = a->GetNext()) {
        // These entries are kept for the editor's own use and are not written as attributes.
        if (a->GetID() == kAttrBASEFONTBUNDLE || a->GetID() == kAttrBASEFONTINDEX ||
            a->GetID() == kAttrHREF_AS_READ)
            continue;
        // Nested bundles are written in place, as if their attributes stood in this one.
        if (a->GetKind() == kBundleKind)
            WriteAttributes(static_cast<const TAttributeBundle*>(a), base);
        else
            WriteAttribute(a, base);
    }
    return 0;
}

// A URL is written as the user gave it, in the quote it does not hold, so that no character of
// it can end the value; a value holding both quotes has them and its ampersands escaped. An
// ampersand the reader would take for a reference is escaped too, so the URL reads back the same.
void THTMLWriter::WriteURLValue(const char* text) {
    // The quote is the one the text does not hold; with both in it, quote is 0, the value is still
    // framed in double quotes, and every double quote and ampersand inside is escaped.
    const char quote = !strchr(text, '"') ? '"' : !strchr(text, '\'') ? '\'' : 0;
    const char open[2] = {quote ? quote : '"', 0};
    Write(open, 1, 0);
    const char* run = text;
    for (const char* p = text;; ++p) {
        // With a quote chosen, an ampersand is escaped only where it would start a reference: for
        // a&b=1&#38 only the second one is. Escaping never splits a run needlessly, since plain
        // runs are written whole.
        bool escape = *p == '&' ? !quote || StartsCharacterReference(p) : *p == '"' && !quote;
        if (*p && !escape)
            continue;
        if (p > run)
            Write(run, int32_t(p - run), 0);
        if (!*p)
            break;
        WriteEntity(*p == '"' ? "quot" : "amp");
        run = p + 1;
    }
    Write(open, 1, 0);
}

// The link's HREF as the page wrote it, while that text still leads to the link's URL from where
// the page is written; else null, and the URL is written from where it leads.
const char* THTMLWriter::LinkTextAsRead(const TAttributeBundle* bundle, const TAttribute* href) const {
    const TAttribute* read = bundle->GetAttribute(kAttrHREF_AS_READ);
    // Only an as-read text paired with a URL-kind HREF can stand in for the link's URL.
    if (!read || read->GetKind() != kTextKind || href->GetKind() != kURLKind)
        return nullptr;
    const char* text = read->GetText();
    // The as-read text is resolved against the page's base URL and kept only when it still reaches
    // the same URL.
    return TURLHandle(text, baseURL.GetURL()) == href->GetURL() ? text : nullptr;
}

void THTMLWriter::WriteAttribute(const TAttribute* attribute, const TURLHandle* base, const char* urlText) {
    // The space before the attribute is a wrap point, so a long tag breaks between attributes.
    WriteChar(' ', kWrapBefore | kWrapAtSpace | kWrapAfter);
    uint16_t id = attribute->GetID();
    int32_t kind = attribute->GetKind();
    // An attribute with id 0 has no name written, and below its value is written unquoted and
    // unescaped.
    const char* name = id ? GetAttributeName(id) : nullptr;
    if (name && *name) {
        Write(name, -1, kEscaped);
        if (kind != kNoValueKind)
            WriteChar('=', 0);
    }
    if (kind == kNoValueKind)
        return;
    if (kind == kURLKind) {
        // The as-read text given by the caller wins; else the URL is made relative to base, or
        // written whole when base is null.
        const char* text =
            urlText ? urlText : attribute->GetURL().GetRelativeTo(base ? base->GetURL() : nullptr);
        WriteURLValue(text ? text : "");
        return;
    }
    if (kind == kIntegerKind) {
        const char* keyword = nullptr;
        // ALIGN, VALIGN, CLEAR and SHAPE store keyword codes; a code KeywordName finds is written
        // as its keyword, and any other code falls through to the text forms below.
        auto code = static_cast<int16_t>(attribute->GetLong());
        if (id == kAttrALIGN || id == kAttrVALIGN)
            keyword = KeywordName(code, kAlignKeywords, 12);
        else if (id == kAttrCLEAR)
            keyword = KeywordName(code, kClearKeywords, 3);
        else if (id == kAttrSHAPE)
            keyword = KeywordName(code, kShapeKeywords, 6);
        if (keyword) {
            Write(keyword, -1, kQuoted | kEscaped);
            return;
        }
    }
    int flags = id ? kQuoted | kEscaped : 0;
    if (kind == kTextKind || kind == kBorrowedTextKind)
        Write(attribute->GetText(), -1, flags);
    else
        WriteWide(attribute->GetWideText(), -1, flags);
}

void THTMLWriter::SetBaseStyle(const TCharStyleValues& style) {
    // The old current style is freed first while it can still be told apart from the old base.
    if (currentStyle != baseStyle)
        delete currentStyle;
    delete baseStyle;
    baseStyle = new TCharStyleValues(style);
    currentStyle = baseStyle;
    // With no bundle recorded, the next run's face and link are compared against nothing.
    runBundle = nullptr;
}

void THTMLWriter::GetBaseStyle(TCharStyleValues& out) const {
    if (baseStyle)
        out = *baseStyle;
}

void THTMLWriter::ResetCurrentStyle() {
    if (currentStyle != baseStyle)
        delete currentStyle;
    currentStyle = baseStyle;
    runBundle = nullptr;
}

// A style without a font stands at the base font size.
int32_t THTMLWriter::HTMLSizeOf(const TCharStyleValues* style) const {
    TFont* font = style ? style->GetFont() : nullptr;
    return font ? PointsToHTMLSize(font->GetPointSize()) : baseFontSize;
}

void THTMLWriter::OpenTag(int32_t kind) {
    // '<' goes through WriteChar so that a tag at a line start is indented first.
    WriteChar('<', 0);
    Write(kMarkupTags[kind], -1, 0);
}

void THTMLWriter::CloseTag(int32_t kind) {
    Write("</", 2, 0);
    Write(kMarkupTags[kind], -1, 0);
}

void THTMLWriter::PushChange(TStyleChange* change) {
    // openCount must always equal the length of openChanges; ChangeAt reads by the same index.
    openChanges.Append(change);
    ++openCount;
}

void THTMLWriter::CloseStyles() {
    for (int32_t i = openCount - 1; i >= 0; --i) {
        CloseTag(ChangeAt(i)->kind);
        delete ChangeAt(i);
    }
    openChanges.SetCount(0);
    openCount = 0;
    // Raw text ends with the styles, and the depth never goes below zero.
    if (rawFlag) {
        preformattedDepth = preformattedDepth > 0 ? preformattedDepth - 1 : 0;
        rawFlag = 0;
    }
    ResetCurrentStyle();
}

void THTMLWriter::OpenStyleTags(int32_t bits) {
    // Bits the base style already has are never written as tags.
    if (baseStyle)
        bits &= ~baseStyle->fBits;
    for (int32_t kind = 0; kind < kLinkMarkup; ++kind)
        if (bits & kPhraseBits[kind]) {
            OpenTag(kind);
            PushChange(new TStyleChange(kind, 1));
        }
}

void THTMLWriter::OpenLink(const TStyleRefPair& run) {
    const TAttributeBundle* bundle = run.GetBundle();
    // A run without a bundle writes no A tag and records no change.
    if (!bundle)
        return;
    Write("<A", 2, 0);
    if (const TAttribute* href = bundle->GetAttribute(kAttrHREF))
        WriteAttribute(href, &baseURL, LinkTextAsRead(bundle, href));
    if (const TAttribute* target = bundle->GetAttribute(kAttrTARGET))
        WriteAttribute(target, &baseURL);
    const TAttribute* more = bundle->GetAttribute(kAttrLINK_ATTS);
    if (more && more->GetKind() == kBundleKind)
        WriteAttributes(static_cast<const TAttributeBundle*>(more), &baseURL);
    Write(">", 1, 0);
    // The link is recorded only after its whole open tag is written.
    PushChange(new TStyleChange(kLinkMarkup, 1));
}

void THTMLWriter::WriteFontChange(int32_t current, int32_t size, TColorEntry* colour,
                                  const TAttributeBundle* faceBundle) {
    const TAttribute* face = faceBundle ? faceBundle->GetAttribute(kAttrFACE) : nullptr;
    // An empty face counts as no face.
    if (face && !(face->GetWideText() && *face->GetWideText()))
        face = nullptr;
    bool sized = false;
    int32_t relative = 0;
    if (size != current) {
        if (sizeForm == 2) {
            // In size form 2 the size moves one step per BIG or SMALL tag, each recording the size
            // it reaches: from 3 to 5 gives two BIG tags, recorded as 4 and 5.
            for (; current != size; current += current < size ? 1 : -1) {
                int32_t kind = current < size ? kBigMarkup : kSmallMarkup;
                OpenTag(kind);
                PushChange(new TStyleChange(kind, kind == kBigMarkup ? current + 1 : current - 1));
            }
        } else if (size != HTMLSizeOf(baseStyle)) {
            sized = true;
            relative = size - baseFontSize;
        }
    }
    if (!colour && !sized && !face)
        return;
    // A FONT with only a BIG or SMALL step, or with nothing at all, is not written.
    PushChange(new TStyleChange(kFontMarkup, relative, colour, face != nullptr));
    // Outside preformatted text the line may break before each FONT attribute.
    int w = preformattedDepth == 0 ? kWrapBefore : 0;
    Write("<FONT", -1, 0);
    if (colour) {
        Write(" COLOR=", -1, w);
        Write(TColorTable::FormatEntryColor(colour), -1, kQuoted);
    }
    if (sized) {
        Write(" SIZE=\"", -1, w);
        if (relative >= 0)
            WriteChar('+', 0);
        WriteNumber(relative);
        WriteChar('"', 0);
    }
    if (face) {
        // The face is the user's text: escaped, so that no character of it ends the value.
        Write(" FACE=", -1, w);
        WriteWide(face->GetWideText(), -1, kQuoted | kEscaped);
    }
    Write(">", 1, 0);
}

void THTMLWriter::WriteStyleChange(const TStyleRefPair& run, int breaksOnly, int& textFlags) {
    const auto* style = static_cast<const TCharStyle*>(run.GetStyleObject());
    TAttributeBundle* bundle = run.GetBundle();
    int32_t cur = currentStyle ? currentStyle->fBits : 0;
    // The bits are compared with the current style's: current bold and italic, new bold and
    // underline, open underline and close italic.
    int32_t bits = style->GetBits();
    // A link run without a bundle has no address: its text is written without a link.
    if (!bundle)
        bits &= ~kLinkStyle;
    int32_t opened = bits & ~cur;
    int32_t closed = cur & ~bits;
    // A link whose HREF changes from one run to the next is closed and opened again even though
    // its bit stays set.
    if ((cur & bits & kLinkStyle) && !HaveSameAttribute(runBundle, bundle, kAttrHREF)) {
        opened |= kLinkStyle;
        closed |= kLinkStyle;
    }
    // Raw style writes no tag; it raises the preformatted depth for as long as it lasts.
    if (!rawFlag && (bits & kRawStyle)) {
        ++preformattedDepth;
        rawFlag = 1;
        opened &= ~kRawStyle;
    } else if ((closed & kRawStyle) && rawFlag) {
        preformattedDepth = preformattedDepth > 0 ? preformattedDepth - 1 : 0;
        rawFlag = 0;
        closed &= ~kRawStyle;
    }
    // Outside preformatted text, text wraps, escapes and writes BR; preformatted text only
    // escapes; raw text is written as it stands.
    textFlags = preformattedDepth == 0 ? kWrapAtSpace | kEscaped | kBreaksAsBR : rawFlag ? 0 : kEscaped;
    // When only breaks are written, nothing is opened and everything is closed only if a link or
    // raw text ends.
    if (breaksOnly) {
        if (closed & (kLinkStyle | kRawStyle))
            CloseStyles();
        return;
    }

    // A link over several runs opens outside every other tag, so that theirs open inside it.
    TStyleRefPair next;
    // The next run is looked up at nextRunBoundary; only when it has a bundle with the same HREF
    // does the link span runs and take the outermost place.
    if ((opened & kLinkStyle) && nextRunBoundary >= 0 && text &&
        text->GetCharStyleAt(nextRunBoundary, next) >= 0 && next.GetBundle() &&
        HaveSameAttribute(next.GetBundle(), bundle, kAttrHREF)) {
        // CloseStyles would end raw text, so raw mode is put back for the link's content.
        bool raw = rawFlag;
        CloseStyles();
        if (raw) {
            ++preformattedDepth;
            rawFlag = 1;
        }
        OpenLink(run);
        // Closing reopened nothing: every tag of the run opens again inside the link.
        opened = bits & ~(kLinkStyle | kRawStyle);
        closed = 0;
    }

    int32_t newSize = HTMLSizeOf(&style->GetValues());
    int32_t curSize = HTMLSizeOf(currentStyle);
    bool sizeChanged = newSize != curSize;
    int colourChange = TColorTable::CompareEntries(ColourOf(currentStyle), ColourOf(&style->GetValues()));
    bool faceChange = !HaveSameAttribute(runBundle, bundle, kAttrFACE);
    // Nothing is closed unless a tag is open and a bit ends, or the size, face or colour changes.
    if ((openCount && closed) || sizeChanged || faceChange || colourChange) {
        auto mustClose = [&](const TStyleChange* c) {
            switch (c->kind) {
            case kFontMarkup: return colourChange || faceChange || (sizeChanged && sizeForm != 2);
            case kBigMarkup: return c->value > newSize;
            case kSmallMarkup: return c->value < newSize;
            case kLinkMarkup: return (closed & kLinkStyle) != 0;
            default: return (closed & kPhraseBits[c->kind]) != 0;
            }
        };
        int32_t first = 0;
        // first is the lowest open change that must close; every change above it must close too,
        // since tags nest.
        while (first < openCount && !mustClose(ChangeAt(first)))
            ++first;
        for (int32_t i = openCount - 1; i >= first; --i) {
            TStyleChange* c = ChangeAt(i);
            CloseTag(c->kind);
            bool removed = true;
            // A closed FONT is always dropped; what it carried is marked changed so that
            // WriteFontChange writes it again as needed.
            if (c->kind == kFontMarkup) {
                // Without this FONT the text stands at the base size again.
                if (sizeForm != 2) {
                    curSize = HTMLSizeOf(baseStyle);
                    sizeChanged = curSize != newSize;
                }
                // Setting 1 makes the new FONT carry the colour again; only 1 and 3 pass a colour
                // on below.
                if (c->colour && colourChange == 0)
                    colourChange = 1;
                if (c->face)
                    faceChange = true;
            } else if (c->kind == kBigMarkup)
                --curSize;
            else if (c->kind == kSmallMarkup)
                ++curSize;
            else
                removed = mustClose(c);
            if (removed) {
                delete c;
                openChanges.RemoveAt(i);
                --openCount;
            }
        }
        // The changes that were closed only to keep nesting are opened again, each by its kind's
        // tag.
        for (int32_t i = first; i < openCount; ++i)
            OpenTag(ChangeAt(i)->kind);
    }
    OpenStyleTags(opened & ~(kLinkStyle | kRawStyle));
    WriteFontChange(curSize, newSize,
                    colourChange == 1 || colourChange == 3 ? style->GetValues().fColor : nullptr,
                    faceChange ? bundle : nullptr);
    if (opened & kLinkStyle)
        OpenLink(run);

    // The current style becomes a copy of the run's, with the bits actually written, so a link bit
    // dropped for a missing bundle stays dropped.
    if (currentStyle != baseStyle)
        delete currentStyle;
    currentStyle = new TCharStyleValues(style->GetValues());
    currentStyle->fBits = bits;
    runBundle = bundle;
}
