/*
 * Checks the head context. Each page is read through TReadPage, and the head is written on its own
 * through Write so its text can be searched. The tests cover the order of the generator META, what
 * is dropped or kept from the read head, BASE, script and style text, and how a META charset
 * changes how the rest of the page is decoded. Because the current charset is global, the tests
 * that switch it set it back to Latin before they end.
 */
#include "editor/model/contexts/head_context.h"

#include <gtest/gtest.h>

#include "editor/model/contexts/string_context.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/foundation/text/encoder_buffer.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"

namespace {

// What the head writes between "<HEAD>" and "</HEAD>".
std::string HeadOf(TReadPage& page) {
    TWrittenPage out;
    page.file.GetHeadContext()->Write(out.writer);
    return out.Text();
}

std::string Narrow(const unsigned short* text) {
    std::string out;
    for (const unsigned short* p = text; p && *p; p++)
        out += char(*p);
    // Narrow takes ownership of the array and deletes it. Each unit is cut to one char, which is
    // enough for the ASCII titles here.
    delete[] text;
    return out;
}

}  // namespace

TEST(HeadContext, ATitleAloneIsWrittenAfterTheGeneratorMeta) {
    TReadPage page("<HEAD><TITLE>A  page\n title</TITLE></HEAD>");
    EXPECT_EQ(Narrow(page.file.GetHeadContext()->GetTitleText()), "A page title");
    std::string head = HeadOf(page);
    // Offset 3 means the newline and two spaces that follow <HEAD> come just before the generator
    // META. A Latin page writes no CHARSET.
    EXPECT_EQ(head.find("<META NAME=\"GENERATOR\""), 3u) << head;
    EXPECT_EQ(head.find("CHARSET"), std::string::npos) << head;
    EXPECT_NE(head.find("<TITLE>A page title</TITLE>"), std::string::npos) << head;
}

TEST(HeadContext, TheReadGeneratorIsDroppedAndOtherItemsKept) {
    TReadPage page("<HEAD><META NAME=generator CONTENT=\"Other 1.0\"><META NAME=keywords CONTENT=\"a, b\">"
                   "<LINK REL=stylesheet HREF=\"s.css\"><!-- kept --></HEAD>");
    std::string head = HeadOf(page);
    // The read generator META is dropped in favour of the editor's own. The other items keep their
    // names, but their values gain quotes.
    EXPECT_EQ(head.find("Other 1.0"), std::string::npos) << head;
    EXPECT_NE(head.find("<META NAME=\"keywords\" CONTENT=\"a, b\">"), std::string::npos) << head;
    EXPECT_NE(head.find("<LINK REL=\"stylesheet\" HREF=\"s.css\">"), std::string::npos) << head;
    EXPECT_NE(head.find("<!-- kept -->"), std::string::npos) << head;
}

TEST(HeadContext, BaseAndTarget) {
    TReadPage two("<HEAD><BASE HREF=\"http://a.example/\"><BASE HREF=\"http://b.example/x/\"></HEAD>");
    std::string head = HeadOf(two);
    // Of two BASE tags, only the last HREF is written.
    EXPECT_NE(head.find("<BASE HREF=\"http://b.example/x/\">"), std::string::npos) << head;
    TReadPage target("<HEAD><BASE TARGET=main></HEAD>");
    head = HeadOf(target);
    EXPECT_NE(head.find("<BASE TARGET=\"main\">"), std::string::npos) << head;
}

TEST(HeadContext, TextAndBodyTagsInAnExplicitHeadStayThere) {
    TReadPage page("<HEAD>stray<IMG SRC=a.gif></HEAD><BODY>b</BODY>");
    EXPECT_EQ(page.Chars(), "b");
    std::string head = HeadOf(page);
    EXPECT_NE(head.find("stray"), std::string::npos) << head;
    // Text and a body tag inside an explicit HEAD stay in the head, and the IMG is kept unquoted,
    // as read. When there is no HEAD tag, the text after the TITLE goes to the body.
    EXPECT_NE(head.find("<IMG SRC=a.gif>"), std::string::npos) << head;
    TReadPage implicit("<TITLE>t</TITLE>text");
    EXPECT_EQ(implicit.Chars(), "text");
}

TEST(HeadContext, AScriptWithASourceKeepsItsEndTag) {
    // Without its end tag the rest of the page would be read as script.
    TReadPage page("<HEAD><SCRIPT SRC=\"a.js\"></SCRIPT><TITLE>t</TITLE></HEAD><BODY>b</BODY>");
    EXPECT_EQ(page.Chars(), "b");
    std::string head = HeadOf(page);
    EXPECT_NE(head.find("<SCRIPT SRC=\"a.js\"></SCRIPT>"), std::string::npos) << head;
    EXPECT_NE(head.find("<TITLE>t</TITLE>"), std::string::npos) << head;
}

TEST(HeadContext, ScriptAndStyleTextIsKeptAsWritten) {
    const char* script = "<SCRIPT>if (a<b && c>d) { x = '&lt;' + \"</P>\"; }</SCRIPT>";
    const char* style = "<STYLE TYPE=\"text/css\">\n  p > a:after { content: \"&amp;\" }\n</STYLE>";
    TReadPage page(std::string("<HEAD>") + script + style + "</HEAD><BODY>b</BODY>");
    EXPECT_EQ(page.Chars(), "b");
    std::string head = HeadOf(page);
    EXPECT_NE(head.find(script), std::string::npos) << head;
    // The first 24 characters are the STYLE start tag and its newline. The next check covers the
    // rule line through the end tag, with entity and '>' unchanged.
    EXPECT_NE(head.find(std::string(style).substr(0, 24)), std::string::npos) << head;
    EXPECT_NE(head.find("p > a:after { content: \"&amp;\" }\n</STYLE>"), std::string::npos) << head;
}

TEST(HeadContext, AMetaCharsetSwitchesTheReading) {
    // "日本" in Shift_JIS.
    std::string page =
        "<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\"></HEAD>"
        "<BODY>\x93\xfa\x96\x7b</BODY>";
    {
        TReadPage read(page);
        EXPECT_EQ(GetCurrentCharset(), kShiftJISCharset);
        // After the META switches the reading, the four bytes become two characters; a length of 3
        // means one more character follows them.
        ASSERT_EQ(read.text->GetLength(), 3);
        // The first two bytes decode together to the single character 0x93fa.
        EXPECT_EQ(read.text->GetChar(0), 0x93fa);
        std::string head = HeadOf(read);
        std::string written =
            std::string("CHARSET=") + GetCharsetName(GetCharsetNameRow(kShiftJISCharset)) + "\">";
        EXPECT_NE(head.find(written), std::string::npos) << head;
    }
    SetCurrentCharset(kLatinCharset);
}

TEST(HeadContext, AnUnknownCharsetFallsBackToTheDefault) {
    static std::string named;
    // The alert receives the META's charset text upper-cased; reading then goes on in Latin.
    TCharsetAlert previous = SetCharsetAlert([](const char* name) { named = name; });
    TReadPage read("<HEAD><META HTTP-EQUIV=content-type CONTENT=\"text/html; charset=x-nothing\"></HEAD>x");
    SetCharsetAlert(previous);
    EXPECT_EQ(named, "CHARSET=X-NOTHING");
    EXPECT_EQ(GetCurrentCharset(), kLatinCharset);
    EXPECT_EQ(read.Chars(), "x");
}

TEST(HeadContext, JapaneseCharsetsDecodeTheRestOfThePage) {
    // "日本" in EUC-JP and in ISO-2022-JP; both read as the same characters.
    const struct {
        const char* name;
        std::string bytes;
        int32_t charset;
    } cases[] = {{"EUC-JP", "\xc6\xfc\xcb\xdc", kEUCJPCharset},
                 {"ISO-2022-JP", "\x1b$BF|K\\\x1b(B", kJISCharset}};
    std::vector<unsigned short> first;
    for (const auto& c : cases) {
        std::string page =
            std::string("<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=") + c.name +
            "\"></HEAD><BODY>" + c.bytes + "</BODY>";
        TReadPage read(page);
        EXPECT_EQ(GetCurrentCharset(), c.charset) << c.name;
        ASSERT_EQ(read.text->GetLength(), 3) << c.name;
        // Both code pages must give the same two characters, which are compared with those of the
        // first case.
        std::vector<unsigned short> chars = {read.text->GetChar(0), read.text->GetChar(1)};
        if (first.empty())
            first = chars;
        else
            EXPECT_EQ(chars, first) << c.name;
        // Saved in the page's code page: the same bytes come back, ISO-2022-JP back in ASCII.
        TBodyElement body(read.text.release());
        TWrittenPage out;
        // The encoder buffer turns the written characters into the page's code page. FinishOutput
        // comes before Flush, and the popped buffer is deleted here.
        out.stream.PushBuffer(new TEncoderBuffer(c.charset));
        read.file.WriteDocument(out.writer, &body, nullptr);
        out.stream.buffer->FinishOutput();
        out.stream.Flush();
        delete out.stream.PopBuffer();
        std::string saved = out.Text();
        EXPECT_NE(saved.find("<BODY>\n\n" + c.bytes), std::string::npos) << c.name << "\n" << saved;
    }
    SetCurrentCharset(kLatinCharset);
}
