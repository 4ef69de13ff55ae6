/*
 * Checks how site URLs are parsed and shared. Each text that names the same URL, whether absolute
 * or resolved against a parent, comes back as one TSiteURL object from the URL table. The fixture
 * empties that table after every test, so pointer comparisons only ever meet URLs of the same
 * test. The tests follow a URL's chain of parents from anchor to page to folders and the folding
 * of dot steps. They also cover anchors, queries and service texts, ports, relative texts between
 * URLs, containment, the limit on text length, lookups that create nothing, the table's dump,
 * local aliases and types read from names.
 */
#include "site/Kernel/url.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "site/Kernel/site_url.h"
#include "site/Kernel/url_table.h"
#include "testing/thrown_code.h"

namespace {

class SiteURLTest : public testing::Test {
protected:
    // Empties the shared URL table after each test, so a pointer from one test never equals one
    // made in another.
    ~SiteURLTest() override { TURL::ResetURLTable(); }
    // With no parent the text is read alone, so a relative text stays relative; with a parent it
    // is resolved against that URL.
    static TSiteURL* Make(const char* text, TURL* parent = nullptr) { return TSiteURL::CreateURL(text, parent); }
};

}  // namespace

// An absolute path, a file: URL, and a text with an empty step and a "." step all name one file,
// so Make answers the same pointer each time.
TEST_F(SiteURLTest, FileTextsOfOneFileAreOneObject) {
    TSiteURL* url = Make("file:///site/pages/index.html");
    EXPECT_EQ(Make("/site/pages/index.html"), url);
    EXPECT_EQ(Make("file:///site//pages/./index.html"), url);
    // Argument 1 asks for the whole URL text; GetAsFilename(1) gives the local path without the
    // scheme.
    EXPECT_STREQ(url->GetEscapedString(1), "file:///site/pages/index.html");
    EXPECT_STREQ(url->GetAsFilename(1), "/site/pages/index.html");
    EXPECT_EQ(url->GetType(), 'html');
    // A backslash is no separator.
    EXPECT_NE(Make("/site\\pages\\index.html"), url);
}

TEST_F(SiteURLTest, ReductionMakesOneURLPerStep) {
    TSiteURL* anchor = Make("file:///site/pages/a.html#top");
    ASSERT_EQ(anchor->GetType(), 'anch');
    TURL* page = anchor->GetParent();
    ASSERT_TRUE(page);
    EXPECT_STREQ(page->GetFilename(), "a.html");
    TURL* pages = page->GetParent();
    TURL* site = pages->GetParent();
    // Argument 0 gives only the URL's own step ("pages/"), while argument 1 gives the whole text.
    EXPECT_STREQ(pages->GetEscapedString(0), "pages/");
    EXPECT_STREQ(site->GetEscapedString(1), "file:///site/");
    EXPECT_EQ(site->GetParent(), nullptr);
    EXPECT_EQ(Make("/site/pages/"), pages);
    // The same anchor, reached from its folder or from its page, is the object the absolute text
    // made.
    EXPECT_EQ(Make("a.html#top", pages), anchor);
    EXPECT_EQ(Make("#top", page), anchor);
}

// Without a parent, "." steps drop out and "b/.." cancels, so "a/./b/../c.html" becomes
// "a/c.html". Leading ".." steps have nothing to cancel and are kept.
TEST_F(SiteURLTest, RelativeTextsFoldTheirSteps) {
    struct Case {
        const char* text;
        const char* own;
    } cases[] = {
        {"a/./b/../c.html", "a/c.html"},
        {"../../x.html", "../../x.html"},
        {"./x.html", "x.html"},
        {"dir/", "dir/"},
    };
    for (const Case& c : cases) {
        TSiteURL* url = Make(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(url->GetEscapedString(1), c.own);
    }
}

// After "#" the rest, "?" included, is the anchor and the query stays empty. After "?" the rest,
// "#" included, is the query, with the quote escaped as %22, and the type becomes 'qury'.
TEST_F(SiteURLTest, AnchorsQueriesAndServices) {
    TSiteURL* a = Make("http://h/page.html#a?b");
    EXPECT_STREQ(a->GetAnchor().GetString(), "a?b");
    EXPECT_TRUE(a->GetQuery().IsEmpty());
    TSiteURL* q = Make("http://h/page.html?a#b\"c");
    EXPECT_STREQ(q->GetQuery().GetString(), "a#b%22c");
    EXPECT_EQ(q->GetType(), 'qury');
    // A mailto: text is not relative. Its escaped form escapes "/" and "#" as %2F and %23, as they
    // are no path steps there, while GetAsString gives the text back as written.
    TSiteURL* mail = Make("mailto:someone@example.org/x#y");
    EXPECT_EQ(mail->GetType(), 'mail');
    EXPECT_FALSE(mail->IsRelative());
    EXPECT_STREQ(mail->GetEscapedString(1), "mailto:someone@example.org%2Fx%23y");
    EXPECT_STREQ(mail->GetAsString(1), "mailto:someone@example.org/x#y");
    // A javascript: text comes back as written, with its spaces and quotes unescaped.
    TSiteURL* script = Make("javascript:go(\"a b\")");
    EXPECT_EQ(script->GetType(), 'jvsc');
    EXPECT_STREQ(script->GetEscapedString(1), "javascript:go(\"a b\")");
    // Doubled slashes of a path collapse; a scheme's text without a host is a URL of its own,
    // kept as written (RFC 3986 reads "http:junk//h" as the path "junk//h").
    EXPECT_STREQ(Make("http://h//a///b.html")->GetEscapedString(1), "http://h/a/b.html");
    EXPECT_STREQ(Make("http:junk//h//a///b.html")->GetAsString(1), "http:junk//h//a///b.html");
    EXPECT_NE(Make("http:junk//h//a///b.html"), Make("http://h/a/b.html"));
    // The scheme's letter case does not matter: "HTTP" and "http" give one object.
    EXPECT_EQ(Make("HTTP://h/a/b.html"), Make("http://h/a/b.html"));
}

// The port is read from the host URL, the page's parent. A number answers itself; a port that is
// not a number, and port 0, answer 1; an empty port answers 0 and gives the same URL as no port.
TEST_F(SiteURLTest, PortsCountAsNumbers) {
    EXPECT_EQ(Make("http://h:8080/x.html")->GetParent()->GetPortNumber(0), 8080);
    EXPECT_EQ(Make("http://h:abc/x.html")->GetParent()->GetPortNumber(0), 1);
    EXPECT_EQ(Make("http://h:0/x.html")->GetParent()->GetPortNumber(0), 1);
    EXPECT_EQ(Make("http://h:/x.html")->GetParent()->GetPortNumber(0), 0);
    EXPECT_EQ(Make("http://h:/x.html"), Make("http://h/x.html"));
}

// GetRelativeTo(y) is the text that leads from y to this URL. From /s/b/y.html it goes up one step
// into a ("../a/x.html"); from a sibling or itself it is only the name; from a folder to itself it
// is "./". From the page to its anchor it is "#part", and from a file: URL to an http URL it is
// the whole text. The last check resolves the relative text against y and must reach x again.
TEST_F(SiteURLTest, RelativeReferences) {
    TSiteURL* x = Make("file:///s/a/x.html");
    TSiteURL* y = Make("file:///s/b/y.html");
    TSiteURL* sibling = Make("file:///s/a/y.html");
    EXPECT_STREQ(x->GetRelativeTo(y), "../a/x.html");
    EXPECT_STREQ(x->GetRelativeTo(sibling), "x.html");
    EXPECT_STREQ(x->GetRelativeTo(x), "x.html");
    TURL* folder = x->GetParent();
    EXPECT_STREQ(folder->GetRelativeTo(folder), "./");
    EXPECT_STREQ(Make("file:///s/a/x.html#part")->GetRelativeTo(x), "#part");
    TSiteURL* remote = Make("http://h/a/x.html");
    EXPECT_STREQ(remote->GetRelativeTo(x), "http://h/a/x.html");
    EXPECT_STREQ(Make("http://h/b/c/z.html")->GetRelativeTo(remote), "../b/c/z.html");
    EXPECT_EQ(Make(x->GetRelativeTo(y), y), x);
}

// IsWithin holds for a URL itself and for anything below a folder. It never holds for null, for a
// folder inside its own page, or for the same path under another service.
TEST_F(SiteURLTest, Containment) {
    TSiteURL* page = Make("file:///s/a/x.html");
    TSiteURL* folder = Make("file:///s/");
    EXPECT_TRUE(page->IsWithin(folder));
    EXPECT_TRUE(page->IsWithin(page));
    EXPECT_FALSE(page->IsWithin(nullptr));
    EXPECT_FALSE(folder->IsWithin(page));
    EXPECT_FALSE(Make("http://h/s/a/x.html")->IsWithin(folder));
}

// The folder and the name are each under the limit but together pass it, so Make throws 7000
// rather than cutting the text.
TEST_F(SiteURLTest, OverlongTextsAreRefusedNeverCut) {
    std::string folder = "file:///" + std::string(1000, 'd') + "/";
    std::string name = std::string(1050, 'n') + ".html";
    EXPECT_EQ(ThrownCode([&] { Make((folder + name + std::string(10, 'x')).c_str()); }), 7000);
    // 2,047 characters are the longest text taken, and its text comes back whole.
    std::string longest = folder + std::string(2047 - folder.size() - 5, 'n') + ".html";
    EXPECT_STREQ(Make(longest.c_str())->GetEscapedString(1), longest.c_str());
    EXPECT_EQ(ThrownCode([&] { Make((longest + "l").c_str()); }), 7000);
    // Each step is short, but the whole text would pass 2047 characters.
    TSiteURL* parent = Make(folder.c_str());
    TSiteURL* page = Make(name.c_str(), parent);
    // Only the whole text throws, in escaped and plain form alike; the page's own step (argument
    // 0) is still given.
    EXPECT_EQ(ThrownCode([&] { page->GetEscapedString(1); }), 7000);
    EXPECT_EQ(ThrownCode([&] { page->GetAsString(1); }), 7000);
    EXPECT_NO_THROW(page->GetEscapedString(0));
}

// GetURL only looks up. A page not yet made answers null, while a page already made is found under
// another text for the same file.
TEST_F(SiteURLTest, FindingMakesNothingButFolders) {
    EXPECT_EQ(TSiteURL::GetURL("/s/x.html", nullptr), nullptr);
    TSiteURL* page = Make("/s/x.html");
    EXPECT_EQ(TSiteURL::GetURL("file:///s/x.html", nullptr), page);
    unsigned long before = TURL::GetURLTable()->GetRecordCount();
    // "/s/" already exists from the page made above, so the unchanged record count shows the
    // failed lookup added nothing.
    EXPECT_EQ(TSiteURL::GetURL("/s/y.html", nullptr), nullptr);
    EXPECT_EQ(TURL::GetURLTable()->GetRecordCount(), before);
    // TURL::CreateURL answers null for this path, while TSiteURL::CreateURL made it above.
    EXPECT_EQ(TURL::CreateURL("/s/x.html", nullptr), nullptr);
}

// A table with no URLs dumps its heading and two zero lines.
TEST_F(SiteURLTest, TheDumpOfAnEmptyTable) {
    TURL::GetURLTable();
    testing::internal::CaptureStdout();
    TURL::DumpURLTable(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "!table\n0\n0\n");
}

TEST_F(SiteURLTest, ALocalAliasMapsAFolderOntoItsServer) {
    TSiteURL* remote = Make("http://h/site/");
    remote->SetLocalAlias("file:///local/site/");
    EXPECT_TRUE(remote->HasLocalAlias());
    EXPECT_STREQ(remote->GetLocalAlias()->GetAsString(1), "file:///local/site/");
    // A site URL's alias names the local folder of the URLs below; the local texts stay local
    // URLs of their own.
    TSiteURL* page = Make("http://h/site/docs/a.html");
    EXPECT_STREQ(page->GetAsFilename(1), "/local/site/docs/a.html");
    EXPECT_TRUE(page->IsFile(1));
    EXPECT_NE(Make("file:///local/site/docs/a.html"), page);
    EXPECT_EQ(TURL::fgLocalAliases.GetNumberOfValues(), 0u);
    remote->SetLocalAlias(nullptr);
    EXPECT_FALSE(remote->HasLocalAlias());
}

TEST_F(SiteURLTest, TypesFromNamesAndServerPaths) {
    EXPECT_EQ(Make("/s/a.gif")->GetMediaFormat(), 'igif');
    EXPECT_EQ(Make("/s/a.gif")->GetType(), 'img ');
    EXPECT_EQ(Make("/s/x.unknown")->GetType(), '\?\?\?\?');
    EXPECT_EQ(Make("/s/")->GetType(), 'dir ');
    EXPECT_STREQ(Make("http://h/a%20b/c.html#x")->GetServerString(0), "/a b/c.html#x");
    EXPECT_STREQ(Make("http://h/a%20b/c.html#x")->GetServerString(1), "/a%20b/c.html#x");
}

// A page whose file does not exist dumps its full text with err=Missing and locked. Its own step
// dumps with a parent line, and the dump ends in "0\n".
TEST_F(SiteURLTest, TheDumpNumbersEachURLAndShowsItsState) {
    TSiteURL* page = Make("/nowhere/a.html");
    testing::internal::CaptureStdout();
    TURL::DumpURLTable(nullptr);
    std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_NE(dump.find("\"file:///nowhere/a.html\" err=Missing locked\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"a.html\"\n  parent: "), std::string::npos) << dump;
    EXPECT_EQ(dump.rfind("0\n"), dump.size() - 2);
    EXPECT_EQ(page->GetStatus(), TURL::kMissing);
    // Setting loaded adds "loaded" to the same dump line.
    page->SetLoaded(1);
    testing::internal::CaptureStdout();
    TURL::DumpURLTable(nullptr);
    dump = testing::internal::GetCapturedStdout();
    EXPECT_NE(dump.find("\"file:///nowhere/a.html\" err=Missing locked loaded\n"), std::string::npos) << dump;
}

// Links read from a page resolve as RFC 3986 resolves them against the page's URL.
TEST_F(SiteURLTest, DotStepsAndEmptyLinksResolveAsRFC3986Does) {
    // Each link is made against the page and must also be found by GetURL under the same text. "."
    // and "./" reach the page's folder, ".." its parent folder, the empty text the page itself and
    // "#x" the page's anchor.
    TSiteURL* page = Make("file:///site/a/q.html");
    struct Case {
        const char* text;
        const char* resolved;
    } cases[] = {
        {"./", "file:///site/a/"},         {".", "file:///site/a/"},
        {"..", "file:///site/"},           {"../", "file:///site/"},
        {"./.", "file:///site/a/"},        {"b/..", "file:///site/a/"},
        {"b/.", "file:///site/a/b/"},      {"b/./", "file:///site/a/b/"},
        {"", "file:///site/a/q.html"},     {"#x", "file:///site/a/q.html#x"},
        {"./q.html", "file:///site/a/q.html"}, {"../a/.", "file:///site/a/"},
    };
    for (const Case& c : cases) {
        TSiteURL* url = Make(c.text, page);
        EXPECT_STREQ(url->GetEscapedString(1), c.resolved) << c.text;
        EXPECT_EQ(TSiteURL::GetURL(c.text, page), url) << c.text;
    }
    // The folder of the page is written "./" from the page, and reads back as that folder.
    TSiteURL* folder = Make("file:///site/a/");
    // The folder made on its own is the object the link "./" reaches; "." from an anchor of the
    // page reaches it too.
    EXPECT_EQ(Make("./", page), folder);
    EXPECT_STREQ(folder->GetRelativeTo(page), "./");
    EXPECT_EQ(Make(".", Make("#x", page)), folder);
}

// Links without a host, and network paths, are URLs of their own, resolved as RFC 3986 resolves
// them against the page, and never read from the local disk.
TEST_F(SiteURLTest, SchemeOnlyTextsAndNetworkPathsAreURLsOfTheirOwn) {
    // "//host/x.html" takes the base's scheme: file: from the page, http: from the remote page.
    TSiteURL* page = Make("file:///site/a/q.html");
    TSiteURL* remote = Make("http://h/dir/p.html");
    struct Case {
        const char* text;
        TSiteURL* base;
        const char* resolved;
    } cases[] = {
        {"http:", page, "http:"},
        {"http://", page, "http://"},
        {"http:www.example.com/", page, "http:www.example.com/"},
        {"http:/", page, "http:/"},
        {"tel:+1-555", page, "tel:+1-555"},
        {"//host/x.html", page, "file://host/x.html"},
        {"//host/x.html", remote, "http://host/x.html"},
        {"file://host/x.html", nullptr, "file://host/x.html"},
        {"file:///site/a/q.html", nullptr, "file:///site/a/q.html"},
    };
    std::set<TSiteURL*> distinct;
    for (const Case& c : cases) {
        TSiteURL* url = Make(c.text, c.base);
        EXPECT_STREQ(url->GetAsString(1), c.resolved) << c.text;
        // Each URL read back from its own full text is the same object.
        EXPECT_EQ(Make(url->GetAsString(1)), url) << c.text;
        if (std::string(c.text) != "file://host/x.html")
            EXPECT_TRUE(distinct.insert(url).second) << c.text;
        // Every URL but the page reports a status other than kOK, since none is a local file.
        if (url != page)
            EXPECT_NE(url->GetStatus(1), TURL::kOK) << c.text;
    }
    // A host's root is no local root.
    EXPECT_NE(Make("http://h/")->GetStatus(1), TURL::kOK);
    EXPECT_NE(Make("file://h/")->GetStatus(1), TURL::kOK);
}
