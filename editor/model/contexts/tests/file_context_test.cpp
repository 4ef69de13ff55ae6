/*
 * Checks how TFileContext reads a page and writes it back, mostly as whole text. TReadPage reads
 * the page through a file context. The local WriteBack then hands WriteDocument an element holding
 * the given body text, together with the body attributes taken from the context. The output can
 * then be searched for where the frame, head, top-level items and document type were placed. The
 * partial-save test swaps in its own question callback and puts the previous one back. Two tests
 * drive the context directly: one gives it a raw input stream, the other a page built through a
 * page view.
 */
#include "editor/model/contexts/file_context.h"

#include <gtest/gtest.h>

#include "editor/foundation/text/string_utils.h"
#include "editor/model/contexts/head_context.h"
#include "editor/model/contexts/string_context.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/elements/capsule_element.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/managers/page_manager.h"
#include "editor/model/managers/tests/page_test_support.h"
#include "editor/model/text/cheap_text.h"

namespace {

// The page written back, the body standing for itself as kept HTML.
std::string WriteBack(TReadPage& page, const char* body = "") {
    TPageIcons icons;
    TUnknownElement element;
    // The body text sits in an unknown element, so it is written out as it is inside BODY. With
    // the default empty text, the frame test sees only blank lines between <BODY> and </BODY>.
    element.SetContent(new TCheapText(body, long(strlen(body))));
    TWrittenPage out;
    // The caller owns the taken bundle and deletes it after the write. The BGCOLOR test finds
    // these attributes again on the written BODY tag.
    TAttributeBundle* bundle = page.file.TakeBodyAttributes();
    page.file.WriteDocument(out.writer, &element, bundle);
    delete bundle;
    return out.Text();
}

}  // namespace

// Bare text sets only the flags kBodyContentRead and kBodyClosed, and is written inside a full
// HTML, HEAD and BODY frame that carries the generator META. Reading the output again must give
// the same text, so writing is stable over a round trip.
TEST(FileContext, TextAloneGainsTheFrameOfAPage) {
    TReadPage page("hello");
    EXPECT_EQ(page.Chars(), "hello");
    EXPECT_EQ(page.file.GetFlags(), uint32_t(kBodyContentRead | kBodyClosed));
    const std::string written = WriteBack(page);
    EXPECT_EQ(written, std::string("<HTML>\n<HEAD>\n  <META NAME=\"GENERATOR\" CONTENT=\"") +
                           SStringUtils::GetCString(kGeneratorString) +
                           "\">\n</HEAD>\n<BODY>\n\n\n</BODY>\n</HTML>\n");
    // Read back, the page is written the same.
    TReadPage again(written);
    EXPECT_EQ(WriteBack(again), written);
}

TEST(FileContext, TopLevelCommentsStayWhereTheyWereRead) {
    TReadPage page(
        "<!--a--><HTML><HEAD><TITLE>t</TITLE></HEAD><!--b--><BODY BGCOLOR=#FFFFFF>x</BODY><!--c--></HTML>");
    // Only the three comments a, b and c count as top-level items; the HTML, HEAD and BODY tags do
    // not.
    ASSERT_EQ(page.file.CountTopLevelItems(), 3);
    std::string out = WriteBack(page, "x");
    size_t html = out.find("<HTML>"), a = out.find("<!--a-->"), head = out.find("</HEAD>"),
           b = out.find("<!--b-->"), body = out.find("<BODY"), endBody = out.find("</BODY>"),
           c = out.find("<!--c-->"), endHTML = out.find("</HTML>");
    ASSERT_NE(c, std::string::npos) << out;
    // A comment read before <HTML> comes out just after it, before <HEAD>. Comment b stays between
    // head and body, and c stays between </BODY> and </HTML>.
    EXPECT_LT(html, a);
    EXPECT_LT(a, out.find("<HEAD>"));
    EXPECT_LT(head, b);
    EXPECT_LT(b, body);
    EXPECT_LT(endBody, c);
    EXPECT_LT(c, endHTML);
    // The unquoted BGCOLOR value gains quotes when it is written.
    EXPECT_NE(out.find("<BODY BGCOLOR=\"#FFFFFF\">"), std::string::npos) << out;
}

TEST(FileContext, ItemsFittingNoWindowAreStillWritten) {
    // A comment read after head content in a page without body content.
    TReadPage page("<HEAD><TITLE>t</TITLE></HEAD><!--after the head--><SCRIPT>var a = 1 < 2;</SCRIPT>");
    // The comment and the SCRIPT are the two top-level items. Although there is no body content,
    // both are written between </HEAD> and <BODY>, in the order read, and the script's raw '<'
    // stays as it is.
    ASSERT_EQ(page.file.CountTopLevelItems(), 2);
    std::string out = WriteBack(page);
    size_t comment = out.find("<!--after the head-->"), script = out.find("<SCRIPT>var a = 1 < 2;</SCRIPT>");
    ASSERT_NE(comment, std::string::npos) << out;
    ASSERT_NE(script, std::string::npos) << out;
    EXPECT_LT(out.find("</HEAD>"), comment);
    EXPECT_LT(comment, script);
    EXPECT_LT(script, out.find("<BODY>"));
    // Each once.
    EXPECT_EQ(out.find("<!--after the head-->", comment + 1), std::string::npos);
}

TEST(FileContext, APageReadInPartAsksBeforeItIsSaved) {
    // The counters are static so that the capture-free lambda can reach them and still convert to
    // the callback type.
    static int asked = 0;
    static int answer = 0;
    TPartialSaveQuestion previous = SetPartialSaveQuestion([](const TURLHandle&) {
        asked++;
        return answer;
    });
    TReadPage whole("<P>all of it");
    EXPECT_EQ(whole.file.WasReadInPart(), 0);
    // A page read whole is saved without asking: ConfirmSave gives 1 and the callback is never
    // called.
    EXPECT_EQ(whole.file.ConfirmSave(), 1);
    EXPECT_EQ(asked, 0);

    // The unclosed attribute value leaves the page read in part.
    TReadPage cut("<P>text<IMG SRC=\"a.gif");
    EXPECT_EQ(cut.file.WasReadInPart(), 1);
    // ConfirmSave passes on the callback's answer, first 0 and then 1. Those two calls bring asked
    // to 2.
    EXPECT_EQ(cut.file.ConfirmSave(), 0);
    answer = 1;
    EXPECT_EQ(cut.file.ConfirmSave(), 1);
    EXPECT_EQ(asked, 2);
    SetPartialSaveQuestion(nullptr);
    // With no callback installed, a page read in part is refused: ConfirmSave gives 0.
    EXPECT_EQ(cut.file.ConfirmSave(), 0);
    SetPartialSaveQuestion(previous);
}

TEST(FileContext, AStrayScriptEndTagIsKeptInTheBody) {
    TReadPage page("</SCRIPT>text");
    // The stray end tag becomes one kept item, shown as '#', ahead of the text.
    ASSERT_EQ(page.Chars(), "#text");
    EXPECT_EQ(page.KeptAt(0), "</SCRIPT>");
}

TEST(FileContext, SelectionMarkersGiveTheSelectedRange) {
    TReadPage page("a<!--SELECTION-->bc<!--/SELECTION-->d");
    EXPECT_EQ(page.Chars(), "abcd");
    // The markers add no characters: offsets 1 and 3 in "abcd" bracket "bc".
    EXPECT_EQ(page.file.GetSelection().start, 1);
    EXPECT_EQ(page.file.GetSelection().end, 3);
    TReadPage twice("a<!--SELECTION-->b<!--SELECTION-->c");
    // A second opening marker does not close the range. The selection collapses to offset 1, where
    // the first marker was read.
    EXPECT_EQ(twice.file.GetSelection().start, 1);
    EXPECT_EQ(twice.file.GetSelection().end, 1);
}

TEST(FileContext, ScriptsOutsideHeadAndBodyAreKeptAsWritten) {
    const char* script = "<SCRIPT LANGUAGE=\"JavaScript\">document.write(\"<P>&amp;\" + a[i] > b);</SCRIPT>";
    TReadPage page(std::string("<HTML><HEAD></HEAD>") + script + "<BODY>x</BODY></HTML>");
    // The script between head and body is the only top-level item, and it is written back byte for
    // byte, with its entity and its '<' and '>' unchanged.
    ASSERT_EQ(page.file.CountTopLevelItems(), 1);
    std::string out = WriteBack(page, "x");
    EXPECT_NE(out.find(script), std::string::npos) << out;
}

TEST(FileContext, DetectCharsetFindsTheContentTypeMeta) {
    std::string page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">";
    TInputStream stream(new TStreamBuffer(int(page.size()), page.data(), int(page.size()), 1));
    EXPECT_EQ(TFileContext::DetectCharset(&stream), kEUCJPCharset);
    // Detection leaves the stream at its start, so reading then begins again from the first '<'.
    EXPECT_EQ(stream.GetChar(), '<');
    std::string plain = "<html><body>no charset here</body></html>";
    TInputStream none(new TStreamBuffer(int(plain.size()), plain.data(), int(plain.size()), 1));
    EXPECT_EQ(TFileContext::DetectCharset(&none), kLatinCharset);
}

TEST(FileContext, TheSourceConstructorKeepsTheTextWithLineFeeds) {
    std::string page = "<P>a\r\nb\rc\n</P>";
    TInputStream stream(new TStreamBuffer(int(page.size()), page.data(), int(page.size()), 1));
    SetCurrentCharset(kLatinCharset);
    TFileContext file(TURLHandle(), &stream);
    // This constructor builds neither a head nor a body context.
    EXPECT_EQ(file.GetHeadContext(), nullptr);
    EXPECT_EQ(file.GetBodyContext(), nullptr);
    std::unique_ptr<TOutputStream> source(file.TakeSourceStream());
    ASSERT_NE(source, nullptr);
    // The source stream can be taken only once; a second call gives null.
    EXPECT_EQ(file.TakeSourceStream(), nullptr);
    auto* memory = static_cast<TMemoryBuffer*>(source->buffer);
    memory->Rewind();
    // CR LF and a lone CR both become LF, and the kept text ends in a NUL byte.
    EXPECT_EQ(std::string(memory->GetData(), size_t(memory->GetLength())),
              std::string("<P>a\nb\nc\n</P>") + '\0');
}

TEST(FileContext, TheWriterLearnsWhereThePageIsSelected) {
    TPageIcons icons;
    TPageView view;
    TPageManager* page = view.MakePage();
    TBodyElement* body = view.MakeBody(new TStructureText(3, "abcdef", 6));
    page->MakeCurrent();
    page->SetSelectionRange(TRangeSpecifier(1, 3));
    TFileContext file{TURLHandle()};
    TWrittenPage out;
    file.WriteDocument(out.writer, body, nullptr);
    // WriteDocument tells the writer which element is selected and over what range, here 1 to 3 as
    // set on the current page.
    EXPECT_EQ(out.writer.selectionElement, body);
    EXPECT_EQ(out.writer.selectionRange.start, 1);
    EXPECT_EQ(out.writer.selectionRange.end, 3);
    EXPECT_NE(out.Text().find("abcdef"), std::string::npos);

    // A body outside any manager has no selection to give.
    TBodyElement alone(new TStructureText(3, "x", 1));
    TWrittenPage plain;
    file.WriteDocument(plain.writer, &alone, nullptr);
    EXPECT_EQ(plain.writer.selectionElement, nullptr);
}

// The document type read before the first element is written back as it was read, before the
// HTML element, by every save; one read later is no document type (it stays where it was read,
// or goes, as browsers ignore it).
TEST(FileContext, TheDocumentTypeIsWrittenBackBeforeTheHTMLElement) {
    const std::string strict =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">";
    const struct {
        std::string page;
        std::string starts;  // the written page's beginning
    } cases[] = {
        {"<!DOCTYPE html>\n<html><body>x</body></html>", "<!DOCTYPE html>\n<HTML>"},
        {"<!doctype html><p>x", "<!doctype html>\n<HTML>"},
        {strict + "\n<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>x</BODY></HTML>", strict + "\n<HTML>"},
        {"<!DOCTYPE html SYSTEM 'about:legacy-compat'>x", "<!DOCTYPE html SYSTEM 'about:legacy-compat'>\n<HTML>"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE html>x", "<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<HTML>"},
        {"<!-- c -->\n<!DOCTYPE html>x", "<!DOCTYPE html>\n<HTML>"},
        {"<p>x<!DOCTYPE html>", "<HTML>"},
        {"<html><!DOCTYPE html>x", "<HTML>"},
    };
    // Each case is read twice, from the page and from the first output, and both outputs must
    // begin the same way. That shows a kept document type survives a second save.
    for (const auto& c : cases) {
        TReadPage page(c.page);
        const std::string first = page.WriteBack();
        EXPECT_EQ(first.substr(0, c.starts.size()), c.starts) << c.page;
        // Where a document type is kept, it must appear only once. For the "<HTML>" cases this
        // check is skipped, because a late document type may stay where it was read.
        if (c.starts != "<HTML>")
            EXPECT_EQ(first.find("DOCTYPE", c.starts.size()), std::string::npos) << c.page;
        TReadPage again(first);
        const std::string second = again.WriteBack();
        EXPECT_EQ(second.substr(0, c.starts.size()), c.starts) << c.page;
        if (c.starts != "<HTML>")
            EXPECT_EQ(second.find("DOCTYPE", c.starts.size()), std::string::npos) << c.page;
    }
}
