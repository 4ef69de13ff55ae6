// A page or a body written into memory with the local files it refers to: each file counted and
// listed once, in the reverse order of reporting, and what is written reads back as it was.

#include "editor/model/html/selection_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/model/contexts/embedded_object_maker.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/model/contexts/tests/page_reading_support.h"
#include "testing/scratch_folder.h"

namespace {

// An applet that refers to its code file, written back as its tag.
class TCodeElement : public TBoxElement {
public:
    // Keeps the code URL for CollectURLs and its text for writing the tag back.
    TCodeElement(const TURLHandle& code, std::string text) : fCode(code), fText(std::move(text)) {}
    THTMLElement* Clone() const override { return new TCodeElement(*this); }
    // Reporting the code URL is how the selection writer learns of the file.
    void CollectURLs(TZQArray<TURLHandle>& urls) override { urls.Append(fCode); }
    void WriteTagStart(THTMLWriter& writer) override {
        writer.Write("<APPLET CODE=", -1, 0);
        // kQuoted puts the URL text in quotes, as the second test finds in <APPLET
        // CODE="b.class"></APPLET>.
        writer.Write(fText.c_str(), -1, kQuoted);
    }
    void WriteTagEnd(THTMLWriter& writer) override { writer.Write("></APPLET>", -1, 0); }

private:
    TURLHandle fCode;
    std::string fText;
};

// Makes each APPLET read from a page into a TCodeElement; every other kind of object is refused or
// ignored.
class TCodeObjects : public TEmbeddedObjectMaker {
public:
    TGraphicElement* MakeApplet(const TURLHandle& code, TAttributeBundle* bundle) override {
        // The maker is handed the bundle to own, and this element has no use for it.
        delete bundle;
        return new TCodeElement(code, code.GetURL()->GetAsString(0));
    }
    TGraphicElement* MakeActiveX(const char*, TAttributeBundle*) override { return nullptr; }
    void AddParameter(TGraphicElement*, const char*) override {}
    void SetAlternateContent(TGraphicElement*, TCheapText* content) override { delete content; }
    int TypeAppletKey(TGraphicElement*, int, int) override { return 0; }
};

class SelectionWriter : public PageReadingTest {
protected:
    void SetUp() override {
        PageReadingTest::SetUp();
        // Installed for each test and removed in TearDown, so the page reader makes applets with
        // these makers.
        TEmbeddedObjectMaker::Install(&objects);
        // These sizes, 100 and 30 bytes, are what GetSize must add to the written length.
        ScratchFolder::Put(folder.Path("a.class"), std::string(100, 'a'));
        ScratchFolder::Put(folder.Path("b.class"), std::string(30, 'b'));
    }
    void TearDown() override {
        TEmbeddedObjectMaker::Install(nullptr);
        PageReadingTest::TearDown();
    }
    TURLHandle PageURL() const { return TURLHandle(("file://" + folder.Path("page.html")).c_str(), nullptr); }
    // Copies what the selection writer has put into its memory buffer so far; the flush comes
    // first so that bytes held by the stream reach the buffer, and the stream position gives the
    // length.
    static std::string Written(TSelectionWriter& writer) {
        auto* memory = static_cast<TMemoryBuffer*>(writer.GetWriter().GetStream()->buffer);
        writer.GetWriter().GetStream()->Flush();
        return std::string(memory->GetData(), size_t(writer.GetWriter().GetStream()->GetPosition()));
    }

    ScratchFolder folder;
    TCodeObjects objects;
};

}  // namespace

TEST_F(SelectionWriter, APageIsWrittenWithItsFilesOnceEachAndReadsBack) {
    const std::string page = "<TITLE>t</TITLE><P>one <APPLET CODE=a.class></APPLET> two "
                             "<APPLET CODE=b.class></APPLET><APPLET CODE=a.class></APPLET></P>";
    TReadPage read(page, PageURL());
    const std::string chars = read.Chars();
    // Each applet reads as one "#" character, so the page has three of them.
    ASSERT_EQ(chars, "one #two ##");
    const std::string saved = read.WriteBack();

    TSelectionWriter selection;
    selection.GetWriter().SetLineEnd(kLineEndLF);
    selection.Reset();
    read.file.WriteDocument(selection.GetWriter(), read.body.get(), read.bodyBundle.get());
    const std::string written = Written(selection);
    EXPECT_EQ(written, saved);

    int32_t size = 0;
    // GetSize returns 1 when every reported file could be measured; here the size is the written
    // bytes plus 100 for a.class, once, and 30 for b.class.
    EXPECT_EQ(selection.GetSize(size), 1);
    // The same file reported twice counts once.
    EXPECT_EQ(size, int32_t(written.size()) + 100 + 30);
    CStringArray urls;
    selection.GetURLs(urls);
    // a.class is reported first and b.class second; the repeated a.class adds nothing, and the
    // list comes back newest first: b, then a.
    ASSERT_EQ(urls.GetSize(), 2);
    EXPECT_EQ(std::string(urls[0]), "file://" + folder.Path("b.class"));
    EXPECT_EQ(std::string(urls[1]), "file://" + folder.Path("a.class"));

    // What was written reads back as the same page.
    TReadPage again(written, PageURL());
    // Reading the written text again at the same page URL gives the same characters and the same
    // saved text.
    EXPECT_EQ(again.Chars(), chars);
    EXPECT_EQ(again.WriteBack(), saved);

    // Used again, the writer starts from nothing.
    selection.Reset();
    // After Reset only this one byte is counted, and no URLs from the earlier page remain.
    selection.GetWriter().Write("x", 1, 0);
    urls.RemoveAll();
    selection.GetURLs(urls);
    EXPECT_EQ(urls.GetSize(), 0);
    EXPECT_EQ(selection.GetSize(size), 1);
    EXPECT_EQ(size, 1);
}

// An http URL or a missing local file each make GetSize return 0, yet the markup is still written
// and the measurable b.class is still listed.
TEST_F(SelectionWriter, AFileThatCannotBeMeasuredMakesTheSizeUnreliable) {
    const struct {
        const char* code;
        const char* why;
    } cases[] = {
        {"http://example.com/a.class", "a network URL"},
        {"missing.class", "a file that is not there"},
    };
    for (const auto& c : cases) {
        TReadPage read("<TITLE>t</TITLE><P>x <APPLET CODE=\"" + std::string(c.code) +
                           "\"></APPLET><APPLET CODE=b.class></APPLET></P>",
                       PageURL());
        read.WriteBack();
        TSelectionWriter selection;
        read.body->WriteSelection(selection.GetWriter(), 1);
        const std::string body = Written(selection);
        // The markup is still written.
        EXPECT_NE(body.find("<APPLET CODE=\"b.class\"></APPLET>"), std::string::npos) << body;
        int32_t size = -1;
        EXPECT_EQ(selection.GetSize(size), 0) << c.why;
        CStringArray urls;
        selection.GetURLs(urls);
        // The unmeasurable URL is left out of the list, so only b.class remains.
        ASSERT_EQ(urls.GetSize(), 1) << c.why;
        EXPECT_EQ(std::string(urls[0]), "file://" + folder.Path("b.class")) << c.why;
    }
}

TEST_F(SelectionWriter, AWholePageReportsItsOwnFile) {
    ScratchFolder::Put(folder.Path("page.html"), std::string(7, 'p'));
    TSelectionWriter selection;
    TURLHandle url = PageURL();
    // AddURL returns 1 for a new URL, 0 for a repeat and 0 for null; the size is then the page
    // file's own 7 bytes.
    EXPECT_EQ(selection.AddURL(url.GetURL()), 1);
    EXPECT_EQ(selection.AddURL(url.GetURL()), 0);
    EXPECT_EQ(selection.AddURL(nullptr), 0);
    int32_t size = 0;
    EXPECT_EQ(selection.GetSize(size), 1);
    EXPECT_EQ(size, 7);
}
