/*
 * Checks the HTML writer piece by piece: line-end modes, escaping and wrapping at a space past
 * column 60, indentation, attribute and URL values, and what becomes of block contexts still open
 * when the writer goes. Each test writes into a small memory buffer. Take copies out what was
 * written and puts an empty buffer in its place, so each expectation sees only the bytes since the
 * last Take.
 */
#include "editor/model/html/html_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/contexts/block_context.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/tag_codes.h"

namespace {

class HTMLWriter : public testing::Test {
protected:
    // One line end is written and thrown away, so every test starts at a fresh line with an empty
    // buffer.
    HTMLWriter() : stream(new TMemoryBuffer(256)), writer(&stream) {
        writer.SetLineEnd(kLineEndLF);
        writer.NewLine();
        Take();
    }
    std::string Take() {
        auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
        memory->Rewind();
        std::string text(memory->GetData(), size_t(memory->GetLength()));
        // The stream's pointer is cleared before the buffer is deleted, so the stream never holds
        // a freed buffer.
        stream.buffer = nullptr;
        delete memory;
        stream.buffer = new TMemoryBuffer(256);
        return text;
    }

    TOutputStream stream;
    THTMLWriter writer;
};

}  // namespace

TEST_F(HTMLWriter, LineEnds) {
    struct Case {
        int mode;
        const char* end;
    } cases[] = {{kLineEndCR, "\r"}, {kLineEndLF, "\n"}, {kLineEndCRLF, "\r\n"}, {0, "\r\n"}};
    for (const Case& c : cases) {
        writer.SetLineEnd(c.mode);
        // The "\r" in the input becomes whatever line end the current mode writes.
        writer.Write("<HTML>\r", -1, 0);
        EXPECT_EQ(Take(), std::string("<HTML>") + c.end);
    }
}

// Fourteen "word " make 70 characters. Twelve words reach column 60, so the next space is the
// first one past column 60. That space is at index 64, and it becomes the line end.
TEST_F(HTMLWriter, EscapedTextWrapsAtItsNextSpacePastColumn60) {
    std::string words;
    for (int i = 0; i < 14; ++i)
        words += "word ";
    writer.Write(words.c_str(), -1, kWrapAtSpace | kEscaped);
    std::string text = Take();
    EXPECT_EQ(text.substr(0, 65), words.substr(0, 64) + "\n");
    std::string long_word(80, 'x');
    // Eighty characters with no space have nowhere to wrap, so they are written unbroken.
    writer.Write(long_word.c_str(), -1, kWrapAtSpace | kEscaped);
    EXPECT_EQ(Take(), long_word);
    // The 0xE9 unit is written as the named entity &eacute;, alongside the three markup
    // characters.
    const unsigned short wide[] = {'<', 0xE9, '&', '>', 0};
    writer.WriteWide(wide, -1, kEscaped);
    EXPECT_EQ(Take(), "&lt;&eacute;&amp;&gt;");
}

TEST_F(HTMLWriter, IndentsTwoSpacesALevelUpToTwenty) {
    // Three levels give six spaces before the tag.
    writer.AddIndent(3);
    writer.Write("<LI>", -1, 0);
    EXPECT_EQ(Take(), "      <LI>");
    EXPECT_EQ(writer.GetColumn(), 5);
    writer.NewLine();
    // This brings the total to 21 levels, past the limit of twenty, and the next line gets no
    // indent at all.
    writer.AddIndent(18);
    writer.Write("x", -1, 0);
    EXPECT_EQ(Take(), "\nx");
}

TEST_F(HTMLWriter, Attributes) {
    TAttributeBundle bundle;
    bundle.SetText(kAttrALT, "a & b", kCopyText);
    bundle.Append(new TAttribute(kAttrALIGN, kIntegerKind, kAlignCenter));
    bundle.Append(new TAttribute(kAttrSHAPE, kIntegerKind, kShapeRect));
    // The no-value attribute is written as its bare name.
    bundle.Append(new TAttribute(kAttrNOSHADE, kNoValueKind, 0));
    // This attribute is absent from the expected output.
    bundle.Append(new TAttribute(kAttrBASEFONTINDEX, kIntegerKind, 2));
    // An attribute with ID 0 is written as its raw text, after the named ones, in the order they
    // were appended.
    bundle.SetText(0, "data-x=1", kCopyText);
    writer.WriteAttributes(&bundle, nullptr);
    EXPECT_EQ(Take(), " ALT=\"a &amp; b\" ALIGN=\"CENTER\" SHAPE=\"RECT\" NOSHADE data-x=1");
}

// A URL is written as given, but no character of it can end the value.
TEST_F(HTMLWriter, URLValuesCannotEndTheirAttribute) {
    struct Case {
        const char* url;
        const char* written;
    } cases[] = {
        {"http://example.com/a.html", " HREF=\"http://example.com/a.html\""},
        {"javascript:alert(\"x\")", " HREF='javascript:alert(\"x\")'"},
        {"javascript:f(\"a\",'b')&c", " HREF=\"javascript:f(&quot;a&quot;,'b')&amp;c\""},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh line with an empty buffer.
        writer.NewLine();
        Take();
        TAttribute link(kAttrHREF, kURLKind, intptr_t(new TURLHandle(c.url, nullptr)));
        writer.WriteAttribute(&link, nullptr);
        EXPECT_EQ(Take(), c.written);
    }
}

namespace {

// A block context that counts its going.
class TCountedContext : public TBlockContext {
public:
    // Counts its own destruction through the shared counter. Its end tag writes </P>, so any end
    // tag written for it would show up in the output.
    explicit TCountedContext(int& inGone) : TBlockContext(nullptr, kPTag), gone(inGone) {}
    ~TCountedContext() override { ++gone; }
    void WriteEndTag(THTMLWriter& writer) override { writer.Write("</P>", -1, 0); }

    int& gone;
};

}  // namespace

// A writer that goes while block contexts are open (a write cut short) deletes them all and
// writes no end tag for them.
TEST_F(HTMLWriter, OpenBlockContextsGoWithTheWriter) {
    int gone = 0;
    {
        // A second writer on the same stream, destroyed at the end of the block with both contexts
        // still pushed.
        THTMLWriter inner(&stream);
        inner.PushContext(new TCountedContext(gone), TStyleRefPair());
        inner.PushContext(new TCountedContext(gone), TStyleRefPair());
        Take();
    }
    // Both contexts are deleted, and the empty output shows that no </P> was written for either.
    EXPECT_EQ(gone, 2);
    EXPECT_EQ(Take(), "");
}
