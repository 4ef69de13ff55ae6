/*
 * Checks how TURL resolves a reference text against a base and how the URL table reduces each text
 * to one shared URL. The main test pairs every base with every reference and asks python3's
 * urllib.parse.urljoin for all expected texts in one run. For each pair it then checks a plain
 * parse under the base, the URL CreateURL reduces into the table, and the relative text
 * GetRelativeTo gives back. The other tests cover the chain of folder URLs the table builds,
 * relative texts, IsWithin, local aliases, Reparent, lookups through GetURL and a seeded random
 * mix of URL pieces. URLs made by CreateURL are compared by pointer, since the table is expected
 * to hold one URL per address.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/thrown_code.h"
#include "editor/foundation/urls/tests/url_fixture.h"
#include "editor/foundation/urls/url_table.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

// Each base is joined with every reference below. The bases are a path ending in a file-like
// segment, a page on a port, file URLs with and without a trailing slash, a file in the root, and
// a folder with an anchor.
const char* const kBases[] = {
    "http://a/b/c/d",
    "http://a:8080/b/c/d.html",
    "file:///home/u/site/pages/index.html",
    "file:///home/u/site/pages/",
    "file:///index.html",
    "http://a/b/#top",
};

const char* const kReferences[] = {
    "g", "./g", "g/", "/g", "?y", "g?y", "#s", "g#s", "g?y#s", "g#s?y", ".", "./", "..", "../",
    "../g", "../..", "../../", "../../g", "../../../g", "../../../../g", "/./g", "/../g", "g.",
    ".g", "g..", "..g", "./../g", "./g/.", "g/./h", "g/../h", "h/i/j.html", "../x/y/z.gif",
    "g?a=1&b=2", "g#a/b", "sub/dir/", "../img/My%20Pic.gif", "index.html#top", "../../../../../x",
    "http://other/p/q.html", "http://a/b/x.html", "file:///etc/hosts", "/etc/hosts",
    "http://web.archive.org/web/1997/http://example.org/", "https://h/a//b/c.html",
};

// urljoin of every (base, reference) pair, one line each; the pairs go to python3 on stdin.
bool JoinWithPython(const std::vector<std::pair<std::string, std::string>>& pairs,
                    std::vector<std::string>& joined)
{
    // The pairs file lives in this scratch folder, which lasts until the function returns and so
    // outlives the python3 run inside Capture.
    ScratchFolder scratch;
    std::string input = scratch.Path("pairs.txt");
    // A tab separates base from reference. No text in either list holds a tab or a newline, so
    // each line splits back into exactly the two arguments urljoin takes.
    std::string lines;
    for (const auto& [base, ref] : pairs)
        lines += base + "\t" + ref + "\n";
    ScratchFolder::Put(input, lines);
    // Starts at a value other than 0, so the final check only passes once Capture reports a zero
    // status.
    int status = -1;
    // The script prints one urljoin result per input line, in input order, so output line i
    // belongs to pairs[i]. The input file is redirected through Quote so its path reaches the
    // shell as one word.
    std::istringstream out(Capture(
        "python3 -c 'import sys, urllib.parse as p\n"
        "for line in sys.stdin: print(p.urljoin(*line.rstrip(\"\\n\").split(\"\\t\")))' < " + Quote(input),
        &status));
    for (std::string line; std::getline(out, line);)
        joined.push_back(line);
    // One output line per pair is required as well as a zero status, because a missing or extra
    // line would shift every later expected[i] onto the wrong pair.
    return status == 0 && joined.size() == pairs.size();
}

}  // namespace

// python3's urllib is the judge of how a reference resolves against a base.
TEST_F(URLTest, ResolvesLikeUrljoinAndRelativisesBack)
{
    // Pairs are built base-major: with 6 bases and 44 references, pair i holds base i / 44 and
    // reference i % 44, 264 pairs in all.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* base : kBases) {
        for (const char* ref : kReferences)
            pairs.emplace_back(base, ref);
    }
    std::vector<std::string> expected;
    // Every later comparison rests on this single python3 run, so a failed or partial run stops
    // the test instead of comparing against misaligned answers.
    ASSERT_TRUE(JoinWithPython(pairs, expected)) << "python3's urllib answered " << expected.size() << " of "
                                                 << pairs.size() << " pairs (scripts/setup installs python3)";

    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [baseText, ref] = pairs[i];
        SCOPED_TRACE(baseText + "  +  " + ref);
        // Each base must print back exactly as written, so the texts in kBases are already in the
        // form the table gives back.
        TURL* base = TURL::CreateURL(baseText.c_str(), nullptr);
        EXPECT_EQ(Text(base->GetEscapedString(1)), baseText);

        // A stack TURL with the base as its parent; GetEscapedString(1) resolves it through that
        // parent chain.
        TURL link(ref.c_str(), base);
        EXPECT_EQ(Text(link.GetEscapedString(1)), expected[i]) << "parsed under the base";

        // The same reference reduced into the table must print the same text. It must also be the
        // very URL the resolved text gives when created with no base.
        TURL* made = TURL::CreateURL(ref.c_str(), base);
        EXPECT_EQ(Text(made->GetEscapedString(1)), expected[i]) << "reduced into the table";
        EXPECT_EQ(TURL::CreateURL(expected[i].c_str(), nullptr), made) << "one URL per address";

        // Round trip: the relative text must lead back, under the same base, both to the same
        // table entry and to the same urljoin text.
        std::string relative = Text(made->GetRelativeTo(base));
        SCOPED_TRACE("relative: " + relative);
        EXPECT_EQ(TURL::CreateURL(relative.c_str(), base), made);
        TURL again(relative.c_str(), base);
        EXPECT_EQ(Text(again.GetEscapedString(1)), expected[i]);
    }
}

TEST_F(URLTest, ExpandsThroughADirectoryParent)
{
    // Both URLs are relative with no root, so ".." only removes "b" and the result keeps no
    // scheme: "a/b/" plus "../img/x.gif" gives "a/img/x.gif".
    TURL dir("a/b/", nullptr);
    TURL link("../img/x.gif", &dir);
    EXPECT_EQ(Text(link.GetEscapedString(1)), "a/img/x.gif");
    const TToken* tokens[8];
    TFieldMap map;
    // The expansion of "a/img/x.gif" yields three tokens. The map records where the file and the
    // outer path sit, marks the result relative and gives -1 for the host, since there is none.
    ASSERT_EQ(link.GetExpandedTokens(tokens, 8, map, 0), 3u);
    EXPECT_TRUE(*tokens[map.file] == "x.gif");
    EXPECT_TRUE(*tokens[map.outerPath] == "a");
    EXPECT_EQ(map.relative, 1);
    EXPECT_EQ(map.host, -1);
    // A buffer of two tokens cannot hold the three of this expansion, so the call throws 7000
    // instead of filling it partly.
    EXPECT_EQ(ThrownCode([&] { link.GetExpandedTokens(tokens, 2, map, 0); }), 7000);
}

TEST_F(URLTest, AnchorUnderAPageNamesAPlaceInIt)
{
    // The page text has a root but no scheme, so the anchor resolves to a file URL. GetAsFilename
    // drops the anchor, while GetServerString keeps it without the scheme.
    TURL page("/site/page.html", nullptr);
    TURL anchor("#top", &page);
    EXPECT_EQ(anchor.GetType(), 'anch');
    EXPECT_EQ(Text(anchor.GetEscapedString(1)), "file:///site/page.html#top");
    EXPECT_EQ(Text(anchor.GetAsFilename(1)), "/site/page.html");
    EXPECT_EQ(Text(anchor.GetServerString(1)), "/site/page.html#top");
}

TEST_F(URLTest, RelativeTexts)
{
    TURL* image = TURL::CreateURL("file:///home/u/site/img/x.gif", nullptr);
    TURL* pages = TURL::CreateURL("file:///home/u/site/pages/", nullptr);
    TURL* page = TURL::CreateURL("file:///home/u/site/pages/p.html", nullptr);
    TURL* anchor = TURL::CreateURL("file:///home/u/site/pages/p.html#end", nullptr);
    // Seen from a page, a relative text is measured from the page's folder, so the folder and a
    // page inside it give the same text.
    EXPECT_EQ(Text(image->GetRelativeTo(pages)), "../img/x.gif");
    EXPECT_EQ(Text(image->GetRelativeTo(page)), "../img/x.gif");
    // A folder seen from itself gives "./", and a page seen from itself gives its own file name.
    EXPECT_EQ(Text(pages->GetRelativeTo(pages)), "./");
    EXPECT_EQ(Text(page->GetRelativeTo(page)), "p.html");
    EXPECT_EQ(Text(anchor->GetRelativeTo(page)), "#end");
    EXPECT_EQ(Text(pages->GetRelativeTo(image)), "../pages/");
    // A name with a colon must not read as a scheme.
    TURL* colon = TURL::CreateURL("file:///home/u/site/pages/a:b.html", nullptr);
    // "./" keeps "a:b.html" from reading as a scheme "a" with the rest after its colon; CreateURL
    // under the page must undo the prefix.
    EXPECT_EQ(Text(colon->GetRelativeTo(page)), "./a:b.html");
    EXPECT_EQ(TURL::CreateURL("./a:b.html", page), colon);
    // Nothing in common but the root: the full text.
    TURL* other = TURL::CreateURL("file:///etc/x.conf", nullptr);
    EXPECT_EQ(Text(other->GetRelativeTo(page)), "file:///etc/x.conf");
    TURL* web = TURL::CreateURL("http://h/a/x.html", nullptr);
    EXPECT_EQ(Text(web->GetRelativeTo(page)), "http://h/a/x.html");
    // Another server, or no base at all, leaves nothing to be relative to, so the full text comes
    // back.
    EXPECT_EQ(Text(web->GetRelativeTo(nullptr)), "http://h/a/x.html");
    // A place in a folder, seen from a page: a bare "#" or "?" text would name the page.
    struct Case { const char* url; const char* base; } cases[] = {
        {"http://h/c/#t", "http://h/c/a.html"},
        {"http://h/c/?q", "http://h/c/a.html"},
        {"file:///home/u/site/#t", "file:///home/u/site/pages/p.html"},
        {"file:///home/u/site/pages/#t", "file:///home/u/site/pages/"},
    };
    // Only the round trip is checked for these cases; the exact relative text is left to
    // GetRelativeTo.
    for (const Case& c : cases) {
        TURL* url = TURL::CreateURL(c.url, nullptr);
        TURL* from = TURL::CreateURL(c.base, nullptr);
        std::string relative = Text(url->GetRelativeTo(from));
        EXPECT_EQ(TURL::CreateURL(relative.c_str(), from), url) << c.url << " from " << c.base << ": " << relative;
    }
}

TEST_F(URLTest, WithinTest)
{
    TURL* page = TURL::CreateURL("file:///site/pages/p.html", nullptr);
    TURL* site = TURL::CreateURL("file:///site/", nullptr);
    TURL* sites = TURL::CreateURL("file:///sites/", nullptr);
    TURL* pages = TURL::CreateURL("file:///site/pages/", nullptr);
    // IsWithin holds for every folder on the URL's own chain and for the URL itself.
    EXPECT_TRUE(page->IsWithin(site));
    EXPECT_TRUE(page->IsWithin(pages));
    EXPECT_TRUE(page->IsWithin(page));
    // "sites" starts with the letters of "site" but is another folder: containment goes by whole
    // path components, not by the text's prefix.
    EXPECT_FALSE(page->IsWithin(sites));
    EXPECT_FALSE(site->IsWithin(pages));
    EXPECT_FALSE(page->IsWithin(nullptr));
    // Not yet in the tree: the tokens decide.
    TURL loose("/site/pages/q.html", nullptr);
    EXPECT_TRUE(loose.IsWithin(site));
    EXPECT_FALSE(loose.IsWithin(sites));
}

TEST_F(URLTest, ReductionBuildsOneChainOfFolders)
{
    // Reducing one page creates a folder URL for every level: the page's parent is "b", whose own
    // path holds only its own name, then "a", then the server root, which has no parent.
    TURL* c = TURL::CreateURL("http://h/a/b/c.html", nullptr);
    TURL* b = c->GetParent();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetType(), 'dir ');
    ASSERT_EQ(b->GetNumberOfPathComponents(), 1u);
    EXPECT_TRUE(b->GetPathComponent(0) == "b");
    TURL* a = b->GetParent();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->GetPathComponent(0) == "a");
    TURL* root = a->GetParent();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(Text(root->GetEscapedString(1)), "http://h/");
    EXPECT_EQ(root, TURL::CreateURL("http://h", nullptr));
    // Inside the table a page stores only its own part, with no host of its own; GetHost(1) finds
    // "h" on the root up the chain.
    EXPECT_TRUE(c->GetHost(0).IsEmpty());
    EXPECT_TRUE(c->GetHost(1) == "h");

    TURL* d = TURL::CreateURL("http://h/a/b/d.gif", nullptr);
    // A second page in the same folder shares the existing folder URL, which now lists two kids.
    EXPECT_EQ(d->GetParent(), b);
    EXPECT_EQ(b->GetNumberOfKids(), 2u);
    // Texts relative to table URLs reduce to the same entries; "../b/d.gif" from c climbs to "a"
    // and back into "b".
    EXPECT_EQ(TURL::CreateURL("b/", a), b);
    EXPECT_EQ(TURL::CreateURL("d.gif", c), d);
    EXPECT_EQ(TURL::CreateURL("../b/d.gif", c), d);

    // An anchor hangs below the URL of its page.
    TURL* top = TURL::CreateURL("http://h/a/b/c.html#top", nullptr);
    EXPECT_EQ(top->GetParent(), c);
    EXPECT_EQ(top->GetType(), 'anch');
    EXPECT_EQ(Text(top->GetEscapedString(1)), "http://h/a/b/c.html#top");
}

TEST_F(URLTest, ParentStepsAboveTheStartStayRelative)
{
    // With no base, the two climbs have nothing to resolve against. The URL stays relative, keeps
    // both ".." in its texts and is a different URL from one with a single climb.
    TURL* up = TURL::CreateURL("../../x.html", nullptr);
    EXPECT_TRUE(up->ParentsRelative());
    EXPECT_EQ(Text(up->GetEscapedString(1)), "../../x.html");
    EXPECT_EQ(Text(up->GetAsFilename(1)), "../../x.html");
    EXPECT_EQ(TURL::CreateURL("../../x.html", nullptr), up);
    EXPECT_NE(TURL::CreateURL("../x.html", nullptr), up);
}

TEST_F(URLTest, TextsThatDifferInCaseAreTwoURLs)
{
    // Names are compared with case kept: "a.html" and "A.html" are two URLs in one folder, while
    // "Site" is a different folder from "site".
    TURL* lower = TURL::CreateURL("file:///site/a.html", nullptr);
    TURL* upper = TURL::CreateURL("file:///site/A.html", nullptr);
    TURL* folder = TURL::CreateURL("file:///Site/a.html", nullptr);
    EXPECT_NE(lower, upper);
    EXPECT_NE(lower, folder);
    EXPECT_EQ(lower->GetParent(), upper->GetParent());
    EXPECT_NE(lower->GetParent(), folder->GetParent());
}

TEST_F(URLTest, AbsoluteAndRelativeTextsOfOneNameDiffer)
{
    // A text with a root and the same text without one name different things, so neither Match nor
    // the table joins them.
    TURL absolute("/a/b.html", nullptr);
    TURL relative("a/b.html", nullptr);
    EXPECT_FALSE(absolute.Match(relative));
    EXPECT_NE(TURL::CreateURL("/a/b.html", nullptr), TURL::CreateURL("a/b.html", nullptr));
}

TEST_F(URLTest, LocalFolderStandsForItsServer)
{
    TURL* server = TURL::CreateURL("http://h/site/", nullptr);
    server->SetLocalAlias("/home/u/www/");
    TURL* page = TURL::CreateURL("/home/u/www/docs/p.html", nullptr);
    EXPECT_EQ(Text(page->GetEscapedString(1)), "http://h/site/docs/p.html");
    EXPECT_EQ(page, TURL::CreateURL("http://h/site/docs/p.html", nullptr));
    EXPECT_EQ(Text(page->GetAsFilename(1)), "/home/u/www/docs/p.html");
    // IsFile(1) holds only while an alias exists somewhere on the URL's parent chain; removing the
    // server's alias makes it false again.
    EXPECT_TRUE(page->IsFile(1));
    server->SetLocalAlias(nullptr);
    EXPECT_FALSE(page->IsFile(1));
}

TEST_F(URLTest, ReparentMovesWhatLiesBelow)
{
    TURL* oldDir = TURL::CreateURL("file:///site/old/", nullptr);
    TURL* newDir = TURL::CreateURL("file:///site/new/", nullptr);
    TURL* page = TURL::CreateURL("file:///site/old/sub/p.html", nullptr);
    // After Reparent, everything below the old folder lies below the new one, and its texts change
    // to match.
    oldDir->Reparent(newDir);
    EXPECT_EQ(Text(page->GetEscapedString(1)), "file:///site/new/sub/p.html");
    EXPECT_TRUE(page->IsWithin(newDir));
    EXPECT_FALSE(page->IsWithin(oldDir));
    // The table finds what moved under its new text, and no longer under the old one.
    EXPECT_EQ(TURL::GetURL("file:///site/new/sub/p.html", nullptr), page);
    EXPECT_EQ(TURL::GetURL("file:///site/old/sub/p.html", nullptr), nullptr);
}

// Names that recur in many folders (index.html, README) are different URLs in each, and every
// text still gives its one URL, however it is written and however many URLs the table holds.
TEST_F(URLTest, EqualNamesInOtherFoldersAreOtherURLs)
{
    std::vector<TURL*> pages, readmes;
    // Folder "d{i%30}/e{i}/" is unique for each i, because e{i} is, so the 300 index pages and 300
    // READMEs make 600 different addresses.
    for (int i = 0; i < 300; ++i) {
        std::string folder = "file:///site/d" + std::to_string(i % 30) + "/e" + std::to_string(i) + "/";
        pages.push_back(TURL::CreateURL((folder + "index.html").c_str(), nullptr));
        readmes.push_back(TURL::CreateURL((folder + "README").c_str(), nullptr));
    }
    std::set<TURL*> distinct(pages.begin(), pages.end());
    distinct.insert(readmes.begin(), readmes.end());
    EXPECT_EQ(distinct.size(), 600u);
    std::set<unsigned long> hashes;
    for (TURL* url : distinct)
        hashes.insert(url->GetTableHash());
    EXPECT_EQ(hashes.size(), 600u);  // the table files each under a hash of its own
    // Samples every 37th i, which checks nine folders: 0, 37, …, 296.
    for (int i = 0; i < 300; i += 37) {
        SCOPED_TRACE(i);
        std::string folder = "file:///site/d" + std::to_string(i % 30) + "/e" + std::to_string(i) + "/";
        EXPECT_EQ(TURL::CreateURL((folder + "index.html").c_str(), nullptr), pages[i]);
        EXPECT_EQ(TURL::CreateURL((folder + "README").c_str(), nullptr), readmes[i]);
        TURL* folderURL = pages[i]->GetParent();
        EXPECT_EQ(folderURL, readmes[i]->GetParent());
        EXPECT_EQ(TURL::CreateURL("index.html", folderURL), pages[i]);
        EXPECT_EQ(TURL::CreateURL("./README", pages[i]), readmes[i]);
        // From README in d{i%30}/e{i}/, "../e{i}/" climbs to d{i%30} and comes back into the same
        // folder.
        std::string sibling = "../e" + std::to_string(i) + "/index.html";
        EXPECT_EQ(TURL::CreateURL(sibling.c_str(), readmes[i]), pages[i]);
    }
}

TEST_F(URLTest, GetURLNeverAddsToTheTable)
{
    // Makes sure the table already holds something, so the record count compared below is not
    // trivially empty.
    TURL::CreateURL("http://h/a/b.html", nullptr);
    unsigned long before = TURL::GetURLTable()->GetRecordCount();
    // GetURL only looks up: an unknown path on a known host, or an unknown host, answers nullptr
    // and leaves the record count unchanged.
    EXPECT_EQ(TURL::GetURL("http://h/new/folder/x.html", nullptr), nullptr);
    EXPECT_EQ(TURL::GetURL("http://other/x.html", nullptr), nullptr);
    EXPECT_EQ(TURL::GetURLTable()->GetRecordCount(), before);
    TURL* known = TURL::GetURL("http://h/a/b.html", nullptr);
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(Text(known->GetEscapedString(1)), "http://h/a/b.html");
    EXPECT_EQ(TURL::GetURLTable()->GetRecordCount(), before);
}

// Texts made of URL pieces in every order: parsing never fails but with 7000, and the URL the
// table reduces answers the same resolved text as the one parsed under its base.
TEST_F(URLTest, ReductionKeepsWhatEveryTextNames)
{
    // The empty start appears three times, so about three in eight texts have no prefix at all.
    const char* const starts[] = {"", "", "", "/", "http://h2/", "file:///", "#", "?"};
    const char* const pieces[] = {"/", "/", "..", ".", "#", "?", "a", "B", "/:", "%41", " ", "\"",
                                  "\\", "x.html", "&=", "~"};
    // The bases are a server page, a file folder, a relative folder that climbs with no base, and
    // a relative page with an anchor.
    const char* const bases[] = {"http://h/p/q/r.html", "file:///home/u/s/", "../up/", "rel/x.html#m"};
    // A fixed seed gives the same 1000 texts on every run, so a failure can be reproduced.
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        // Takes the higher bits of the state, modulo n, to choose an index below n.
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 1000; ++round) {
        // Doubled slashes inside a path are folded away by any text with a scheme.
        std::string tail;
        // Each tail has between one and eight pieces.
        for (unsigned n = 1 + next(8); n-- > 0;) {
            const char* piece = pieces[next(sizeof pieces / sizeof *pieces)];
            // A slash is skipped when the tail already ends in one, so no tail holds a doubled
            // slash.
            if (!(*piece == '/' && !tail.empty() && tail.back() == '/'))
                tail += piece;
        }
        std::string start = starts[next(sizeof starts / sizeof *starts)];
        // The same rule applies where start and tail meet: a start ending in "/" and a tail
        // beginning with one would make a doubled slash.
        if (!start.empty() && start.back() == '/' && !tail.empty() && tail[0] == '/')
            tail.erase(0, 1);
        std::string text = start + tail;
        // next(4) matches the four entries of bases.
        TURL* base = TURL::CreateURL(bases[next(4)], nullptr);
        SCOPED_TRACE(text + "  under  " + Text(base->GetEscapedString(1)));
        // Any thrown long must be 7000; an exception of another type leaves the test and fails it.
        try {
            // The first parse may enter a new scheme name, which later parses then recognise.
            TURL(text.c_str(), nullptr);
            TURL parsed(text.c_str(), base);
            std::string resolved = Text(parsed.GetEscapedString(1));
            TURL* made = TURL::CreateURL(text.c_str(), base);
            EXPECT_EQ(Text(made->GetEscapedString(1)), resolved);
            EXPECT_EQ(Text(made->GetAsFilename(1)), Text(parsed.GetAsFilename(1)));
            // Below a base that is itself relative to the end, texts stay relative to that end.
            if (base->ParentsRelative())
                continue;
            std::string relative = Text(made->GetRelativeTo(base));
            // The relative text parsed under the same base must resolve to the same text the
            // original did.
            EXPECT_EQ(Text(TURL(relative.c_str(), base).GetEscapedString(1)), resolved) << relative;
        } catch (long code) {
            EXPECT_EQ(code, 7000);
        }
    }
}

TEST_F(URLTest, AServersNameAndDoubledSlashesAreKept)
{
    // In these cases a scheme followed directly by a name takes that name as the server, an
    // upper-case scheme folds to lower case, and doubled slashes in the path stay as written. A
    // full URL inside a path is kept unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"http:www.example.com/", "http://www.example.com/"},
        {"http:www.example.com/a.html", "http://www.example.com/a.html"},
        {"HTTPS:h/x//y.html", "https://h/x//y.html"},
        {"http://h/web/1997/http://example.org/", "http://h/web/1997/http://example.org/"},
    };
    for (const auto& [text, expected] : cases) {
        TURL url(text, nullptr);
        EXPECT_EQ(Text(url.GetEscapedString(1)), expected) << text;
        // The table's reduced URL must print the same text as the plain parse.
        EXPECT_EQ(Text(TURL::CreateURL(text, nullptr)->GetEscapedString(1)), expected) << text;
    }
}
