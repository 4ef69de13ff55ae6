// The URL collector of HTML pages on pages of a scratch site: the links, anchors, title and
// frame sets it reads into the site tree, and the pages it rewrites on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "editor/foundation/services/alert.h"
#include "editor/model/html/html_parser.h"
#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/url_table.h"
#include "testing/scratch_folder.h"
#include "testing/thrown_code.h"

namespace {

// Counts the alerts raised while a test runs; the constructor zeroes it, so each test sees only
// its own alerts.
int gAlerts = 0;
// Installed as the alert presenter: each alert bumps the count and is answered with OK at once, so
// no test waits on a dialog.
int CountAlert(const char*, int, int, int) { return ++gAlerts, TAlert::kOK; }

// Each test gets a fresh scratch folder whose file URL is the site root, and every page URL is
// created relative to it, so GetRelativeTo(fRoot) yields short names such as "sub/a.html".
class HTMLCollectorTest : public testing::Test {
protected:
    HTMLCollectorTest() {
        gAlerts = 0;
        // The presenter is set before anything can alert; the destructor takes it off and resets
        // the URL table, so URLs made in one test do not carry into the next.
        SetAlertPresenter(CountAlert);
        fRoot = TSiteURL::CreateURL(("file://" + fScratch.Path() + "/").c_str(), nullptr);
    }
    ~HTMLCollectorTest() override {
        SetAlertPresenter(nullptr);
        TURL::ResetURLTable();
    }

    // The bytes go to disk before the URL is made, so the collector reads the file exactly as
    // given.
    TSiteURL* Page(const std::string& name, const std::string& bytes) {
        ScratchFolder::Put(fScratch.Path(name), bytes);
        return URL(name);
    }
    TSiteURL* URL(const std::string& name) { return TSiteURL::CreateURL(name.c_str(), fRoot); }
    std::string Bytes(const std::string& name) { return ScratchFolder::Contents(fScratch.Path(name)); }
    // Links go into a set of root-relative strings, so the checks ignore order, and two links to
    // one URL show once.
    std::set<std::string> Links(TSiteURL* page) {
        std::set<std::string> links;
        for (unsigned long i = 0; i < page->GetNumberOfLinks(); i++)
            links.insert(page->GetLink(i)->GetRelativeTo(fRoot));
        return links;
    }
    // Reset(1) comes before SetFile because the collector is shared across runs; every helper
    // keeps that order and then starts one operation: collect, replace or delete.
    void Collect(TSiteURL* page) {
        fCollector.Reset(1);
        fCollector.SetFile(page);
        fCollector.CollectURLs(nullptr);
    }
    // The replace run rewrites the page file on disk wherever it refers to oldURL; the test then
    // reads the file back.
    void Replace(TSiteURL* page, TSiteURL* oldURL, TSiteURL* newURL) {
        fCollector.Reset(1);
        fCollector.SetFile(page);
        fCollector.SetReplacement(oldURL, newURL);
        fCollector.FixupURLs(0);
    }
    // DeleteURLs removes the page's references to target from the file on disk.
    void Delete(TSiteURL* page, TSiteURL* target) {
        fCollector.Reset(1);
        fCollector.SetFile(page);
        fCollector.SetTarget(target);
        fCollector.DeleteURLs(0);
    }

    ScratchFolder fScratch;
    TSiteURL* fRoot;
    THTMLURLCollector fCollector;
};

// The href value "  'sub/a.html'  " sheds its outer spaces and inner quotes, name='"top"' becomes
// the anchor "top", and "#top" resolves against the page to index.html#top.
TEST_F(HTMLCollectorTest, CollectingLinksTheFileToEveryURLAndLearnsAnchorsTitleAndFrameSets) {
    TSiteURL* page =
        Page("index.html", "<html><head><title>The  Home\n&amp; more</title></head><body background=bg.gif>"
                           "<a href=\"  'sub/a.html'  \" name='\"top\"'>a</a><img src=img/i.gif>"
                           "<!--#include virtual=\"inc.html\" --><frameset><frame src=f.html></frameset>"
                           "<a href=\"#top\">up</a></body></html>");
    Collect(page);
    EXPECT_EQ(Links(page),
              (std::set<std::string>{"bg.gif", "sub/a.html", "img/i.gif", "f.html", "index.html#top"}));
    // The double space and the newline collapse to one space each, and &amp; becomes "&".
    EXPECT_STREQ(page->GetTitle().GetString(), "The Home & more");
    EXPECT_EQ(page->GetMediaFormat(), TURL::EMediaFormat('hfst'));
    // GetURL only looks the URL up, so a non-null result proves the collect run made the anchor,
    // and its parent is the page that named it.
    TSiteURL* anchor = TSiteURL::GetURL("index.html#top", fRoot);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetParent(), page);
}

// Only "./b.html" counts as non-minimal: it names the same file as "b.html" with an extra "./"
// segment, while "sub/" and "sub" for the real folder both count zero.
TEST_F(HTMLCollectorTest, NonMinimalLinksAreNoticed) {
    struct Case {
        const char* page;
        int nonMinimal;
    } cases[] = {{"<a href=sub/>", 0}, {"<a href=sub>", 0}, {"<a href=./b.html>", 1}, {"<a href=b.html>", 0}};
    // b.html and the sub folder exist on disk, so every link in the cases resolves to a real
    // entry.
    ScratchFolder::Put(fScratch.Path("b.html"), "");
    std::filesystem::create_directory(fScratch.Path("sub"));
    for (const Case& c : cases) {
        // The same n.html is rewritten for each case, and Collect resets the collector, so
        // GetNonMinimal reports this case alone.
        TSiteURL* page = Page("n.html", c.page);
        Collect(page);
        EXPECT_EQ(fCollector.GetNonMinimal(), c.nonMinimal) << c.page;
    }
}

// The old URL appears as a bare HREF, as a quoted './old.html' and as an absolute path into the
// scratch folder; all three become "sub/new.html". The alt text, other.html, the link inside the
// comment, the CRLF ends, tag case and the spacing around '=' stay byte for byte.
TEST_F(HTMLCollectorTest, ReplacingRewritesEverySpellingOfTheOldURLAndNothingElse) {
    const std::string before =
        "<!DOCTYPE html>\r\n<HTML><Body BGCOLOR=white>\r\n<A HREF=old.html NAME=x>one</A>\r\n"
        "<img alt='old.html' SRC = './old.html'  width=3>\r\n<a href=\"" +
        fScratch.Path() +
        "/old.html\" class=\"k\">abs</a> <a href=other.html>o</a><!-- <a href=old.html> -->\r\n";
    // A bare value that changes gains double quotes; a single-quoted one keeps its single quotes.
    const std::string after =
        "<!DOCTYPE html>\r\n<HTML><Body BGCOLOR=white>\r\n<A HREF=\"sub/new.html\" NAME=x>one</A>\r\n"
        "<img alt='old.html' SRC = 'sub/new.html'  width=3>\r\n<a href=\"sub/new.html\" class=\"k\">abs</a> "
        "<a href=other.html>o</a><!-- <a href=old.html> -->\r\n";
    TSiteURL* page = Page("index.html", before);
    Replace(page, URL("old.html"), URL("sub/new.html"));
    EXPECT_EQ(Bytes("index.html"), after);
}

// An <a> to the target loses both tags but keeps its text; an <img> whose src is the target goes
// whole, and one that keeps its src loses only lowsrc. body and form lose just the attribute, the
// refresh URL is emptied, and the applet goes with its param, leaving its inner text.
TEST_F(HTMLCollectorTest, DeletingRemovesLinkTagsButOnlyTheAttributeOfBodyAndForm) {
    const std::string before =
        "<body bgcolor=red background=\"gone.gif\" text=black><p>Text <a href=gone.gif>the link</a> "
        "stays.<img src=gone.gif alt=x><img src=kept.gif lowsrc=gone.gif>"
        "<form method=post action='gone.gif'><input name=q></form>"
        "<frameset><frame name=f src=gone.gif lowsrc=gone.gif></frameset>"
        "<meta http-equiv=refresh content=\"2; url=gone.gif\">"
        "<applet code=gone.gif width=1><param name=a value=b>alt</applet><a href=other.html>o</a></body>";
    const std::string after = "<body bgcolor=red text=black><p>Text the link stays.<img src=kept.gif>"
                              "<form method=post><input name=q></form>"
                              "<frameset><frame name=f lowsrc=gone.gif></frameset>"
                              "<meta http-equiv=refresh content=\"2; url=\">"
                              "alt<a href=other.html>o</a></body>";
    TSiteURL* page = Page("index.html", before);
    Delete(page, URL("gone.gif"));
    EXPECT_EQ(Bytes("index.html"), after);
}

// The file on disk is Page.html while the URL asks for page.html; both runs throw -1 and raise one
// alert each, and the file keeps its bytes.
TEST_F(HTMLCollectorTest, FixingAndDeletingLeaveAFileOfAnotherCaseAlone) {
    const std::string bytes = "<a href=gone.gif>x</a>";
    ScratchFolder::Put(fScratch.Path("Page.html"), bytes);
    TSiteURL* page = URL("page.html");
    EXPECT_EQ(ThrownCode([&] { Delete(page, URL("gone.gif")); }), -1);
    EXPECT_EQ(ThrownCode([&] { Replace(page, URL("gone.gif"), URL("new.gif")); }), -1);
    EXPECT_EQ(gAlerts, 2);
    EXPECT_EQ(Bytes("Page.html"), bytes);
}

// An unclosed comment and an unclosed quote both throw kReadPastEnd; the replace leaves the file
// as it was, and a collect on it throws the same code.
TEST_F(HTMLCollectorTest, BrokenPagesEndInTheReadErrorAndStayAsTheyWere) {
    struct Case {
        std::string bytes;
        long code;
    } cases[] = {
        {"<a href=old.html>x</a><!-- never closed <a href=old.html>", kReadPastEnd},
        {"<a href=old.html>x</a><a href=\"old.html", kReadPastEnd},
    };
    for (const Case& c : cases) {
        TSiteURL* page = Page("broken.html", c.bytes);
        EXPECT_EQ(ThrownCode([&] { Replace(page, URL("old.html"), URL("new.html")); }), c.code);
        EXPECT_EQ(Bytes("broken.html"), c.bytes);
        EXPECT_EQ(ThrownCode([&] { Collect(page); }), c.code);
    }
    // missing.html is never written, so the collect throws ENOENT.
    TSiteURL* missing = URL("missing.html");
    fCollector.Reset(1);
    fCollector.SetFile(missing);
    EXPECT_EQ(ThrownCode([&] { fCollector.CollectURLs(nullptr); }), long(ENOENT));
}

// Blocks of about 1 KB are repeated until the page reaches 10 MiB (10u << 20 bytes).
TEST_F(HTMLCollectorTest, ALargePageIsReadToItsEnd) {
    // Every block links to old.html; the page ends inside a comment that never closes.
    const std::string block = "<p>Some text &amp; more <a href=old.html>a link</a> <img src=\"i.gif\">\r\n" +
                              std::string(950, 'x') + "\r\n";
    std::string bytes;
    while (bytes.size() < (10u << 20))
        bytes += block;
    // With the unclosed comment appended, the collect throws kReadPastEnd, yet the links read
    // before it are already recorded on the page.
    ScratchFolder::Put(fScratch.Path("big.html"), bytes + "<!-- never closed");
    TSiteURL* page = URL("big.html");
    EXPECT_EQ(ThrownCode([&] { Collect(page); }), kReadPastEnd);
    EXPECT_EQ(Links(page), (std::set<std::string>{"old.html", "i.gif"}));
    // The page is written again without the open comment so that the replace runs to the end.
    ScratchFolder::Put(fScratch.Path("big.html"), bytes);
    Replace(page, URL("old.html"), URL("new.html"));
    std::string expected;
    // In each block, href=old.html becomes href="new.html", two bytes longer because of the added
    // quotes.
    std::string moved = block;
    moved.replace(moved.find("old.html"), 8, "\"new.html\"");
    // The while loop above stops on a block boundary, so bytes holds n whole blocks of b bytes;
    // the target n*b + 2n = n*(b+2) is reached after exactly n moved blocks.
    while (expected.size() < bytes.size() + 2 * (bytes.size() / block.size()))
        expected += moved;
    // EXPECT_TRUE over == keeps a failure from printing two 10 MiB strings.
    EXPECT_TRUE(Bytes("big.html") == expected);
}

// 200000 bytes from a fixed formula, followed by one link to old.html.
TEST_F(HTMLCollectorTest, BinaryFilesNamedHtmlAreCopiedAsTheyWereOrRefused) {
    std::string bytes;
    for (int i = 0; i < 200000; i++)
        bytes += char((i * 7919 + (i >> 3)) & 0xFF);
    bytes += "<a href=old.html>";
    TSiteURL* page = Page("binary.html", bytes);
    long code = ThrownCode([&] { Collect(page); });
    // Both a refusal (-1) and a read past the end are accepted.
    EXPECT_TRUE(code == -1 || code == kReadPastEnd) << code;
    code = ThrownCode([&] { Replace(page, URL("old.html"), URL("new.html")); });
    std::string now = Bytes("binary.html");
    // On -1 the file must match the original up to its last "<a href="; on any other code it must
    // be unchanged byte for byte.
    if (code == -1) {
        size_t at = now.rfind("<a href=");
        EXPECT_EQ(now.substr(0, at), bytes.substr(0, bytes.rfind("<a href=")));
    } else {
        EXPECT_EQ(now, bytes);
    }
}

}  // namespace
