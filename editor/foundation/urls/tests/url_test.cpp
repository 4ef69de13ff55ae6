/*
 * Tests how one text parses into a TURL's fields without the URL table: service, type, relative
 * flag, host, port, path, file, query and anchor. It also covers escaping, the length limit, case
 * rules, type from a file name, copying, local aliases and the field hash. A table of ParseCase
 * rows drives the first test; the others build stack TURLs with no parent or another stack TURL as
 * parent.
 */
#include "editor/foundation/urls/url.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/foundation/urls/file_kind.h"
#include "testing/thrown_code.h"
#include "editor/foundation/urls/tests/url_fixture.h"

namespace {

// One expected parse: type and service are four-character codes, and relative is 1 for texts with
// no scheme, host or root.
struct ParseCase {
    const char* text;
    const char* escaped;  // GetEscapedString(0)
    int type;
    int service;
    int relative;
};

// The rows cover removed dot segments, folded scheme and host with the path case kept, "/" escaped
// as %2F in mail and script texts, spaces escaped as %20, and "g/." or ".." read as folders. A
// ".." above the root is dropped.
const ParseCase kParseCases[] = {
    {"http://h:8080/a/b/../c.html#top", "http://h:8080/a/c.html#top", 'html', 'http', 0},
    {"HTTP://WWW.Example.COM/Docs/Index.html", "http://www.example.com/Docs/Index.html", 'html', 'http', 0},
    {"mailto:joe/doe", "mailto:joe%2Fdoe", 'mail', 'mail', 0},
    {"javascript:go('a/b')", "javascript:go('a%2Fb')", 'jvsc', 'jvsc', 0},
    {"file:///home/u/Web/index.html", "file:///home/u/Web/index.html", 'html', 'file', 0},
    {"/home/u/My File.gif", "file:///home/u/My%20File.gif", 'img ', 'file', 0},
    {"pages/a.htm", "pages/a.htm", 'html', 'file', 1},
    {"../img/x.gif", "../img/x.gif", 'img ', 'file', 1},
    {"#top", "#top", 'anch', 'file', 1},
    {"sub/dir/", "sub/dir/", 'dir ', 'file', 1},
    {"g/.", "g/", 'dir ', 'file', 1},
    {"..", "../", 'dir ', 'file', 1},
    // A colon after the first slash is part of a name, not a scheme.
    {"dir/a:b.html", "dir/a:b.html", 'html', 'file', 1},
    // A server's path keeps its doubled slashes, as the server may tell them apart.
    {"http://h/a//b/c.txt", "http://h/a//b/c.txt", 'text', 'http', 0},
    {"http://h/a//p.html#x//y", "http://h/a//p.html#x//y", 'html', 'http', 0},
    {"/../top.html", "file:///top.html", 'html', 'file', 0},
};

}  // namespace

TEST_F(URLTest, ParsesTextsIntoTheirParts)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.text);
        TURL url(c.text, nullptr);
        EXPECT_EQ(Text(url.GetEscapedString(0)), c.escaped);
        EXPECT_EQ(url.GetType(), c.type);
        EXPECT_EQ(url.GetService(0), c.service);
        EXPECT_EQ(url.IsRelative(), c.relative);
    }
}

TEST_F(URLTest, HttpTextGivesHostPortPathFileAndAnchor)
{
    // "b/.." cancels, so only "a" stays in the path.
    TURL url("http://h:8080/a/b/../c.html#top", nullptr);
    EXPECT_TRUE(url.GetHost(0) == "h");
    EXPECT_EQ(url.GetPortNumber(0), 8080);
    ASSERT_EQ(url.GetNumberOfPathComponents(), 1u);
    EXPECT_TRUE(url.GetPathComponent(0) == "a");
    EXPECT_TRUE(url.GetFile() == "c.html");
    EXPECT_TRUE(url.GetAnchor() == "top");
    // The media format stays unknown until something sets it, such as SetTypeFromFile.
    EXPECT_EQ(url.GetMediaFormat(), kUnknownKind);
}

TEST_F(URLTest, PortNumbers)
{
    // A port that is not a positive number gives 1, and no port gives 0.
    EXPECT_EQ(TURL("http://h:abc/x", nullptr).GetPortNumber(0), 1);
    EXPECT_EQ(TURL("http://h:0/x", nullptr).GetPortNumber(0), 1);
    EXPECT_EQ(TURL("http://h/x", nullptr).GetPortNumber(0), 0);
    // A colon with an empty port keeps no port, so the text prints without the colon.
    TURL emptyPort("http://h:/x", nullptr);
    EXPECT_TRUE(emptyPort.GetPort().IsEmpty());
    EXPECT_EQ(Text(emptyPort.GetEscapedString(0)), "http://h/x");
    TURL root("http://h:81/", nullptr);
    TURL page("a/b.html", &root);
    // The page's own port is empty; resolved, it comes from the relative page's parent, 81, as do
    // the host and the service.
    EXPECT_EQ(page.GetPortNumber(0), 0);
    EXPECT_EQ(page.GetPortNumber(1), 81);
    EXPECT_TRUE(page.GetHost(1) == "h");
    EXPECT_EQ(page.GetService(1), 'http');
}

TEST_F(URLTest, QueryKeepsItsCharactersButDoubleQuotes)
{
    TURL url("find.cgi?a=1&b=x y", nullptr);
    EXPECT_TRUE(url.GetQuery() == "a=1&b=x y");
    EXPECT_EQ(url.GetType(), 'qury');
    EXPECT_TRUE(url.GetFile() == "find.cgi");
    // Double quotes become %22, and a "#" after the "?" stays inside the query.
    EXPECT_TRUE(TURL("q.cgi?say=\"hi\"#x", nullptr).GetQuery() == "say=%22hi%22#x");
    // The delimiter that comes first wins; the other stays in the text.
    EXPECT_TRUE(TURL("p.html#a?b", nullptr).GetAnchor() == "a?b");
}

TEST_F(URLTest, AnchorIsStoredUnescaped)
{
    // Text after "#" is unescaped when stored, while the file keeps its escapes.
    TURL url("page.html#Big%20Deal", nullptr);
    EXPECT_TRUE(url.GetAnchor() == "Big Deal");
    EXPECT_TRUE(url.GetFile() == "page.html");
}

TEST_F(URLTest, MailAddressKeepsItsSlashEscaped)
{
    TURL url("mailto:joe/doe", nullptr);
    // The escaped slash makes the whole address one file token, with no path components.
    EXPECT_TRUE(url.GetFile() == "joe%2Fdoe");
    EXPECT_EQ(url.GetNumberOfPathComponents(), 0u);
}

TEST_F(URLTest, FileURLGivesThePathBack)
{
    TURL url("file:///home/u/Web/index.html", nullptr);
    ASSERT_EQ(url.GetNumberOfPathComponents(), 3u);
    EXPECT_TRUE(url.GetPathComponent(0) == "home");
    EXPECT_TRUE(url.GetPathComponent(2) == "Web");
    EXPECT_EQ(Text(url.GetAsFilename(0)), "/home/u/Web/index.html");
    EXPECT_EQ(Text(url.GetAsFilename(1)), "/home/u/Web/index.html");

    // The file token keeps %20; GetFilename and GetAsFilename unescape it, and GetAsString
    // unescapes the whole text.
    TURL spaced("/home/u/My File.gif", nullptr);
    EXPECT_TRUE(spaced.GetFile() == "My%20File.gif");
    EXPECT_EQ(Text(spaced.GetFilename()), "My File.gif");
    EXPECT_EQ(Text(spaced.GetAsFilename(0)), "/home/u/My File.gif");
    EXPECT_EQ(Text(spaced.GetAsString(0)), "file:///home/u/My File.gif");
}

TEST_F(URLTest, FileNamesKeepTheirCase)
{
    TURL lower("/site/index.html", nullptr);
    TURL upper("/site/Index.html", nullptr);
    EXPECT_FALSE(lower.Match(upper));
    // Match also accepts a text, parsed and compared the same way.
    EXPECT_TRUE(lower.Match("/site/index.html", nullptr));
    // Host names and schemes fold case.
    EXPECT_TRUE(TURL("HTTP://Host/x.html", nullptr).Match("http://host/x.html", nullptr));
}

TEST_F(URLTest, TooLongTextIsRefusedNotCut)
{
    std::string longText = "/home/u/" + std::string(2100, 'a') + ".html";
    EXPECT_EQ(ThrownCode([&] { TURL url(longText.c_str(), nullptr); }), 7000);
    // Short enough as typed, but its escaped form would not fit.
    std::string blanks = std::string(1000, ' ') + ".html";
    EXPECT_EQ(ThrownCode([&] { TURL url(blanks.c_str(), nullptr); }), 7000);
    TURL base("/home/u/", nullptr);
    EXPECT_EQ(ThrownCode([&] { TURL url(blanks.c_str(), &base); }), 7000);
    // A refused parse detaches from its parent, so the base lists no kid for it.
    EXPECT_EQ(base.GetNumberOfKids(), 0u);
    // Just under the limit is fine and keeps every character.
    std::string fits = "/" + std::string(2000, 'b');
    TURL url(fits.c_str(), nullptr);
    EXPECT_EQ(url.GetFile().Length(), 2000u);
}

TEST_F(URLTest, PathRootedOnAServerPageStaysOnTheServer)
{
    TURL base("http://a:81/b/c.html", nullptr);
    // A path with a root under a server page keeps that page's scheme, host and port; under a file
    // page it stays a file path.
    TURL link("/d/e.html", &base);
    EXPECT_EQ(Text(link.GetEscapedString(1)), "http://a:81/d/e.html");
    TURL fileBase("/home/u/x.html", nullptr);
    TURL local("/etc/y.html", &fileBase);
    EXPECT_EQ(Text(local.GetEscapedString(1)), "file:///etc/y.html");
}

TEST_F(URLTest, TypeFromFileName)
{
    // An upper-case extension still gives an image type; SetTypeFromFile then sets the media
    // format, and SetType resets it.
    TURL url("http://h/pics/a.JPG", nullptr);
    EXPECT_EQ(url.GetType(), 'img ');
    url.SetTypeFromFile(0);
    EXPECT_EQ(url.GetType(), 'img ');
    EXPECT_EQ(url.GetMediaFormat(), 'ijpg');
    url.SetType('text');
    EXPECT_EQ(url.GetMediaFormat(), kUnknownKind);
}

TEST_F(URLTest, CopyKeepsTheParentOnlyOfRelativeURLs)
{
    TURL base("/home/u/", nullptr);
    TURL page("p.html", &base);
    // A copy of a relative URL keeps the source's parent when given none, while a copy of an
    // absolute URL drops the parent it is given. A copy is not counted, so its count is -1.
    TURL copy(page, nullptr);
    EXPECT_EQ(copy.GetParent(), &base);
    EXPECT_EQ(copy.GetRefCount(), -1);
    EXPECT_TRUE(copy.GetFile() == "p.html");
    TURL absolute("/x/y.html", nullptr);
    TURL other(absolute, &base);
    EXPECT_EQ(other.GetParent(), nullptr);
    // A copy of a folder lists the folder's kids; letting it go leaves them with their parent.
    {
        // The copy lists the same kids but is not their parent, so letting it go leaves page
        // attached to base.
        TURL folderCopy(base, nullptr);
        EXPECT_EQ(folderCopy.GetNumberOfKids(), base.GetNumberOfKids());
    }
    EXPECT_EQ(page.GetParent(), &base);
    EXPECT_EQ(Text(page.GetEscapedString(1)), "file:///home/u/p.html");
}

TEST_F(URLTest, LocalAliasesAreFoundThroughParents)
{
    TURL server("http://h/site/", nullptr);
    TURL page("a.html", &server);
    EXPECT_FALSE(page.HasLocalAlias());
    EXPECT_FALSE(page.IsFile(1));
    // Setting the alias on the parent is enough: HasLocalAlias and IsFile walk the chain. The
    // filename maps into the alias folder, while the URL text stays the server's.
    server.SetLocalAlias("/home/u/www/");
    EXPECT_TRUE(page.HasLocalAlias());
    EXPECT_TRUE(page.IsFile(1));
    EXPECT_EQ(Text(page.GetAsFilename(1)), "/home/u/www/a.html");
    EXPECT_EQ(Text(page.GetEscapedString(1)), "http://h/site/a.html");
    TURL::RemoveAllLocalAliases();
    EXPECT_EQ(server.GetThisLocalAlias(), nullptr);
    EXPECT_FALSE(page.HasLocalAlias());
}

TEST_F(URLTest, HashIsTheSumOfTokenHashesAndPort)
{
    TURL url("http://h:8/a/f.html#x", nullptr);
    // Path components are not part of the sum, so the same file and anchor in another folder hash
    // alike.
    unsigned long expected = TToken("f.html").GetHash() + TToken("x").GetHash() + TToken("h").GetHash() + 8;
    EXPECT_EQ(url.GetHash(), expected);
    EXPECT_EQ(TURL("http://h:8/other/f.html#x", nullptr).GetHash(), expected);
}
