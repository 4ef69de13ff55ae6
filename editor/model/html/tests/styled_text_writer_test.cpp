/*
 * Checks how THTMLWriter::WriteStyledText turns a structure text into HTML: paragraph kinds into
 * block tags, lists and indents into nested UL, OL and BLOCKQUOTE, alignment in the form a
 * preference picks, paragraph IDs, character styles and anchors, escapes, selection comments and
 * the form that loose form fields need. Build makes each text from a list of Para rows through a
 * TTextBuilder. Written runs a new writer over that text into a memory stream and returns the
 * bytes. The fixture saves the two preferences the tests change in SetUp and puts them back in
 * TearDown, so each test starts from the same settings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/elements/anchor_element.h"
#include "editor/model/elements/capsule_element.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/text/cheap_text.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/text_builder.h"
#include "platform/win32/device_context.h"

namespace {

// One paragraph of a built text. Headings take the bold heading font and size their reading
// gives them.
struct Para {
    // The paragraph kind; Build gives kinds from kHeading1Kind up to, but not including,
    // kListItemKind a bold heading font.
    int32_t kind;
    const char* text;
    int32_t alignment = kLeftAlign;
    // Build sets both the right and the left indent from this one value.
    int32_t rightIndent = 0;
    // Passed to SetListData; in these tests only list items set it.
    int32_t listData = 0;
    // Character style bits for the whole paragraph; headings have kBoldStyle added to them.
    int32_t bits = 0;
    const char* id = nullptr;  // the paragraph's own ID attribute
};

// Each row becomes one paragraph with its own character values, paragraph values and list data,
// plus its own attribute bundle when an id is given; the caller owns the detached text.
std::unique_ptr<TStructureText> Build(const std::vector<Para>& paragraphs) {
    TStyleRefPair chars(GetDefaultCharStyle()), para(GetDefaultParaStyle());
    TTextBuilder builder(new TStructureText(3), chars, para);
    const TCharStyleValues plain = builder.GetCharValues();
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const Para& p = paragraphs[i];
        TCharStyleValues values = plain;
        values.fBits = p.bits;
        if (p.kind >= kHeading1Kind && p.kind < kListItemKind) {
            int16_t family = 0;
            // GetHeadingFont picks the family; the HTML size 7 - (kind - 2) drops by one for each
            // later heading kind, so the first heading kind gets the largest size.
            GetHeadingFont(p.kind - 2, &family);
            values.SetFont(family, GetFont(family, HTMLSizeToPoints(7 - (p.kind - 2)), kBoldFace));
            values.fBits |= kBoldStyle;
        }
        builder.SetCharValues(values);
        builder.SetParaValue(kParaKindValue, p.kind);
        builder.SetParaValue(kAlignmentValue, p.alignment);
        builder.SetParaValue(kRightIndentValue, p.rightIndent);
        builder.SetParaValue(kLeftIndentValue, p.rightIndent);
        builder.SetListData(p.listData);
        if (p.id) {
            // A fresh bundle for each row that has an id, handed to the builder with SetParaAtts.
            auto* own = new TAttributeBundle;
            own->SetText(kAttrID, p.id, kCopyText);
            builder.SetParaAtts(own);
        }
        builder.AppendText(p.text, -1, 1);
        // Only rows before the last end with '\n', so n rows make n paragraphs and no empty one at
        // the end.
        if (i + 1 < paragraphs.size())
            builder.AppendChar('\n');
    }
    builder.Finish();
    return std::unique_ptr<TStructureText>(builder.DetachText());
}

class StyledTextWriting : public testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        // Saved because tests set these globals; TearDown restores them even when an expectation
        // fails.
        savedAlign = gPreferences.sourceTextAlign;
        savedMarkers = gPreferences.saveSelectionComments;
    }
    void TearDown() override {
        gPreferences.sourceTextAlign = savedAlign;
        gPreferences.saveSelectionComments = savedMarkers;
    }

    // The text written by a new writer with LF line ends.
    static std::string Written(TStyledText* text, TAttributeBundle** formSlot = nullptr,
                               void (*prepare)(THTMLWriter&) = nullptr) {
        // A fresh 256-byte memory buffer for each call, so nothing carries over from an earlier
        // writing.
        TOutputStream stream(new TMemoryBuffer(256));
        {
            THTMLWriter writer(&stream);
            writer.SetLineEnd(kLineEndLF);
            // Where the writer finds the page's form for fields that need one; null when the test
            // gives none.
            writer.formSlot = formSlot;
            if (prepare)
                prepare(writer);
            writer.WriteStyledText(text, nullptr);
            // After WriteStyledText the writer must have closed every context and cleared its text
            // pointer.
            EXPECT_EQ(writer.GetInnermostContext(), nullptr);
            EXPECT_EQ(writer.text, nullptr);
        }
        auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
        // Rewound before reading, then copied out by its length.
        memory->Rewind();
        return std::string(memory->GetData(), size_t(memory->GetLength()));
    }
    static std::string Written(const std::vector<Para>& paragraphs) {
        return Written(Build(paragraphs).get());
    }

    int32_t savedAlign = 0;
    int32_t savedMarkers = 0;
    // Installed as the icon source by the tests that embed elements, and removed at their end.
    TSixteenSquareIcons icons;
};

constexpr int32_t kUL0 = 0x000101;  // a UL item at level 0
constexpr int32_t kUL1 = 0x010201;  // a UL item at level 1
constexpr int32_t kOL0 = 0x000404;

}  // namespace

// The expected strings show the rules: a lone plain paragraph has no tags, and the last P is left
// unclosed while PRE, ADDRESS, headings and lists close and end with a line end. An empty
// paragraph or heading gets &nbsp;, and a right indent of 72 nests two BLOCKQUOTEs. A list item
// alone at a deep level is written inside three ULs with no BLOCKQUOTE.
TEST_F(StyledTextWriting, ParagraphsAndTheirBlocks) {
    struct Case {
        const char* name;
        std::vector<Para> paragraphs;
        const char* written;
    } cases[] = {
        {"a lone paragraph has no tags", {{kParagraphKind, "hello"}}, "hello"},
        {"paragraphs", {{kParagraphKind, "a"}, {kParagraphKind, "b"}}, "<P>a</P>\n\n<P>b"},
        {"an empty paragraph",
         {{kParagraphKind, "a"}, {kParagraphKind, ""}, {kParagraphKind, "b"}},
         "<P>a</P>\n\n<P>&nbsp;</P>\n\n<P>b"},
        {"PRE shares one block",
         {{kPreformattedKind, "a  b"}, {kPreformattedKind, " c"}},
         "<PRE>a  b\n c</PRE>\n"},
        {"another alignment closes the PRE",
         {{kPreformattedKind, "a"}, {kPreformattedKind, "b", kCentreAlign}},
         "<PRE>a</PRE>\n\n<PRE ALIGN=CENTER>b</PRE>\n"},
        {"heading", {{kHeading1Kind + 1, "Title"}, {kParagraphKind, "text"}}, "<H2>Title</H2>\n\n<P>text"},
        {"an empty heading", {{kHeading1Kind, ""}, {kParagraphKind, "x"}}, "<H1>&nbsp;</H1>\n\n<P>x"},
        {"address", {{kAddressKind, "me"}}, "<ADDRESS>me</ADDRESS>\n"},
        {"right indent 72 is two quotes",
         {{kParagraphKind, "q", kLeftAlign, 72}, {kParagraphKind, "out"}},
         "<BLOCKQUOTE>\n  <BLOCKQUOTE>\n    <P>q</P>\n  </BLOCKQUOTE>\n</BLOCKQUOTE>\n\n<P>out"},
        {"a list",
         {{kListItemKind, "one", kLeftAlign, 0, kUL0}, {kListItemKind, "two", kLeftAlign, 0, kUL0}},
         "<UL>\n  <LI>one\n  <LI>two\n</UL>\n"},
        {"a nested list keeps the outer one open",
         {{kListItemKind, "one", kLeftAlign, 0, kUL0},
          {kListItemKind, "inner", kLeftAlign, 0, kUL1},
          {kListItemKind, "two", kLeftAlign, 0, kUL0}},
         "<UL>\n  <LI>one\n  <UL>\n    <LI>inner\n  </UL>\n  <LI>two\n</UL>\n"},
        {"a further paragraph of an item",
         {{kListItemKind, "one", kLeftAlign, 0, kOL0}, {kListItemKind, "more", kLeftAlign, 0, 0x000004}},
         "<OL>\n  <LI>one\n  <P>more\n</OL>\n"},
        {"another list type at the same level",
         {{kListItemKind, "u", kLeftAlign, 0, kUL0}, {kListItemKind, "o", kLeftAlign, 0, kOL0}},
         "<UL>\n  <LI>u\n</UL>\n\n<OL>\n  <LI>o\n</OL>\n"},
        {"a list item indented by its level alone opens no quote",
         {{kListItemKind, "deep", kLeftAlign, 0, 0x020101}},
         "<UL>\n  <UL>\n    <UL>\n      <LI>deep\n    </UL>\n  </UL>\n</UL>\n"},
    };
    // Each case is built and written afresh; its name is printed on a mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.paragraphs), c.written) << c.name;
}

// sourceTextAlign picks the form: 1 wraps the block in a DIV with ALIGN, 2 puts ALIGN on the block
// tag, 3 puts CENTER inside it. In the last case a lone centred paragraph under form 1 keeps its
// DIV, while its P stays unclosed as any last paragraph does.
TEST_F(StyledTextWriting, AlignmentForms) {
    struct Case {
        int form;
        std::vector<Para> paragraphs;
        const char* written;
    } cases[] = {
        {1,
         {{kHeading1Kind + 1, "t", kCentreAlign}, {kParagraphKind, "x"}},
         "<DIV ALIGN=CENTER><H2>t</H2></DIV>\n\n<P>x"},
        {2,
         {{kHeading1Kind + 1, "t", kCentreAlign}, {kParagraphKind, "x"}},
         "<H2 ALIGN=CENTER>t</H2>\n\n<P>x"},
        {3,
         {{kHeading1Kind + 1, "t", kCentreAlign}, {kParagraphKind, "x"}},
         "<H2><CENTER>t</CENTER></H2>\n\n<P>x"},
        {1,
         {{kParagraphKind, "r", kRightAlign}, {kParagraphKind, "x"}},
         "<DIV ALIGN=RIGHT><P>r</P></DIV>\n\n<P>x"},
        {2, {{kParagraphKind, "r", kRightAlign}, {kParagraphKind, "x"}}, "<P ALIGN=RIGHT>r</P>\n\n<P>x"},
        {3,
         {{kParagraphKind, "c", kCentreAlign}, {kParagraphKind, "x"}},
         "<P><CENTER>c</CENTER></P>\n\n<P>x"},
        {1, {{kParagraphKind, "c", kCentreAlign}}, "<DIV ALIGN=CENTER><P>c</DIV>"},
    };
    for (const Case& c : cases) {
        // Restored by TearDown after the test.
        gPreferences.sourceTextAlign = c.form;
        EXPECT_EQ(Written(c.paragraphs), c.written) << c.form;
    }
}

// The ID from a row's own bundle goes on the P, the H1 and the LI alike.
TEST_F(StyledTextWriting, ParagraphAttributesGoOnTheBlockTag) {
    std::unique_ptr<TStructureText> text = Build({{kParagraphKind, "a", kLeftAlign, 0, 0, 0, "intro"},
                                                  {kHeading1Kind, "h", kLeftAlign, 0, 0, 0, "top"},
                                                  {kListItemKind, "i", kLeftAlign, 0, kUL0, 0, "first"}});
    EXPECT_EQ(Written(text.get()),
              "<P ID=\"intro\">a</P>\n\n<H1 ID=\"top\">h</H1>\n\n<UL>\n  <LI ID=\"first\">i\n</UL>\n");
    // The attributes stay the paragraph's: a second writing gives the same.
    EXPECT_EQ(Written(text.get()),
              "<P ID=\"intro\">a</P>\n\n<H1 ID=\"top\">h</H1>\n\n<UL>\n  <LI ID=\"first\">i\n</UL>\n");
}

// The anchor splits the bold run: B is closed before the anchor and opened again after it, and the
// plain text that follows has its & escaped.
TEST_F(StyledTextWriting, CharacterMarkupAndAnchors) {
    // Bold "ab", an anchor inside it, then plain text.
    TStyleRefPair chars(GetDefaultCharStyle()), para(GetDefaultParaStyle());
    TTextBuilder builder(new TStructureText(3), chars, para);
    builder.SetStyleBit(kBoldStyle, 1);
    builder.AppendText("a", -1, 0);
    // The icon source is in place before the anchor element is made and is removed only at the
    // end.
    TIconBitmapSource::Install(&icons);
    auto* anchor = new TAnchorElement("n");
    builder.AppendElement(anchor);
    builder.AppendText("b", -1, 0);
    builder.SetStyleBit(kBoldStyle, 0);
    builder.AppendText(" c & d", -1, 0);
    builder.Finish();
    std::unique_ptr<TStructureText> text(builder.DetachText());
    EXPECT_EQ(Written(text.get()), "<B>a</B><A NAME=\"n\"></A><B>b</B> c &amp; d");
    delete anchor;
    TIconBitmapSource::Install(nullptr);
}

// A '\r' inside a paragraph becomes <BR> and a line end outside PRE, but only a line end inside
// it; < and > are escaped in both.
TEST_F(StyledTextWriting, LineBreaksAndEscapes) {
    EXPECT_EQ(Written({{kParagraphKind, "a\rb <c>"}}), "a<BR>\nb &lt;c&gt;");
    EXPECT_EQ(Written({{kPreformattedKind, "a\rb <c>"}}), "<PRE>a\nb &lt;c&gt;</PRE>\n");
}

TEST_F(StyledTextWriting, SelectionMarkers) {
    // Turns on the SELECTION comments; TearDown restores the setting.
    gPreferences.saveSelectionComments = 1;
    std::unique_ptr<TStructureText> text = Build({{kParagraphKind, "hello"}});
    static int element;
    auto* owner = reinterpret_cast<TTextElement*>(&element);
    // Markers are written only when the element given to SetSelection is the one passed to
    // WriteStyledText. Range (1, 3) of "hello" puts the opening comment after "h" and the closing
    // one after "el", an empty range puts both together, and a null element writes no markers.
    struct Case {
        TRangeSpecifier range;
        TTextElement* marked;
        const char* written;
    } cases[] = {
        {TRangeSpecifier(2, 2), owner, "he<!--SELECTION--><!--/SELECTION-->llo"},
        {TRangeSpecifier(1, 3), owner, "h<!--SELECTION-->el<!--/SELECTION-->lo"},
        {TRangeSpecifier(5, 5), owner, "hello<!--SELECTION--><!--/SELECTION-->"},
        {TRangeSpecifier(1, 3), nullptr, "hello"},
    };
    for (const Case& c : cases) {
        // Each case uses its own stream and writer, so the selection set for one case does not
        // reach the next.
        TOutputStream stream(new TMemoryBuffer(256));
        THTMLWriter writer(&stream);
        writer.SetLineEnd(kLineEndLF);
        writer.SetSelection(c.marked, c.range);
        writer.WriteStyledText(text.get(), owner);
        auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
        memory->Rewind();
        EXPECT_EQ(std::string(memory->GetData(), size_t(memory->GetLength())), c.written) << c.range.start;
    }
}

// The implicit form keeps the attributes the page gave it: a METHOD or ENCTYPE added on saving
// would change what the form sends.
TEST_F(StyledTextWriting, FormFieldsOutsideAFormGetTheirPagesForm) {
    // The icon source is installed before the field element is made.
    TIconBitmapSource::Install(&icons);
    TStyleRefPair chars(GetDefaultCharStyle()), para(GetDefaultParaStyle());
    TTextBuilder builder(new TStructureText(3), chars, para);
    builder.AppendText("x", -1, 0);
    auto* field = new TUnknownInputElement;
    // The field keeps its markup as content, which is written back as "<INPUT TYPE=file>".
    field->SetContent(new TCheapText("<INPUT TYPE=file>", -1));
    builder.AppendElement(field);
    builder.Finish();
    std::unique_ptr<TStructureText> text(builder.DetachText());
    // TextNeedsForm is true for a text holding this field and false for plain text.
    EXPECT_TRUE(THTMLWriter::TextNeedsForm(text.get()));
    EXPECT_FALSE(THTMLWriter::TextNeedsForm(Build({{kParagraphKind, "plain"}}).get()));

    struct Case {
        const char* method;
        const char* enctype;
        const char* written;
    } cases[] = {
        {nullptr, nullptr, "<FORM ACTION=\"http://example.com/a.cgi\">\nx<INPUT TYPE=file></FORM>"},
        {"GET", "text/plain",
         "<FORM ACTION=\"http://example.com/a.cgi\" METHOD=\"GET\" ENCTYPE=\"text/plain\">\nx<INPUT "
         "TYPE=file></FORM>"},
    };
    for (const Case& c : cases) {
        // A new form bundle for each case, holding ACTION alone or also METHOD and ENCTYPE;
        // Written passes the address of this pointer as formSlot.
        auto* form = new TAttributeBundle;
        form->Append(new TAttribute(kAttrACTION, kURLKind,
                                    intptr_t(new TURLHandle("http://example.com/a.cgi", nullptr))));
        if (c.method)
            form->SetText(kAttrMETHOD, c.method, kCopyText);
        if (c.enctype)
            form->SetText(kAttrENCTYPE, c.enctype, kCopyText);
        // The form tag, with only the attributes the bundle holds, is written before the text and
        // followed by a line end, and it is closed after the text.
        EXPECT_EQ(Written(text.get(), &form), c.written);
        // A second save writes the same form.
        EXPECT_EQ(Written(text.get(), &form), c.written);
        EXPECT_EQ(form->GetAttribute(kAttrMETHOD) != nullptr, c.method != nullptr);
        EXPECT_EQ(form->GetAttribute(kAttrENCTYPE) != nullptr, c.enctype != nullptr);
        delete form;
    }
    delete field;
    TIconBitmapSource::Install(nullptr);
}

// TFieldElement only reports the kind it is given; wrapped in a TManagerElement, "txtf", "popm"
// and "rbtn" make TextNeedsForm true and "tabl" does not.
TEST_F(StyledTextWriting, ManagedFormControlsNeedAForm) {
    class TFieldElement : public TBoxElement {
    public:
        explicit TFieldElement(TElementKind kind) : fKind(kind) {}
        THTMLElement* Clone() const override { return new TFieldElement(*this); }
        TElementKind GetKind() const override { return fKind; }

    private:
        TElementKind fKind;
    };
    for (TElementKind kind :
         {ElementKind("txtf"), ElementKind("popm"), ElementKind("rbtn"), ElementKind("tabl")}) {
        TStyleRefPair chars(GetDefaultCharStyle()), para(GetDefaultParaStyle());
        TTextBuilder builder(new TStructureText(3), chars, para);
        // The manager lives in the loop body, and the text that embeds it is declared later, so
        // the text is destroyed first.
        TManagerElement manager(new TFieldElement(kind), 0);
        builder.AppendElement(&manager);
        builder.Finish();
        std::unique_ptr<TStructureText> text(builder.DetachText());
        EXPECT_EQ(THTMLWriter::TextNeedsForm(text.get()), kind != ElementKind("tabl"));
    }
}
