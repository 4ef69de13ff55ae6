// Small sites built by the test, loaded through the HTML and map-file collectors, and changed by
// moves and renames: Python's html.parser with urljoin (tree_links.py --broken) must find no
// link that a browser cannot follow afterwards, and every page must read as before except for
// the link values the action rewrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/foundation/services/alert.h"
#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/site_url.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/tree/tests/site_oracles.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url_handle.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using TFiles = std::map<std::string, std::string>;

int gAlerts = 0;
int CountAlert(const char*, int, int, int) { return ++gAlerts, TAlert::kOK; }

class SmallSite : public testing::Test {
public:
    SmallSite() {
        if (!FindURLCollector('html'))
            InstallLinkCollectors();
        gAlerts = 0;
        SetAlertPresenter(CountAlert);
        site = scratch.Path("site");
        fs::create_directories(site);
    }
    ~SmallSite() override {
        SetAlertPresenter(nullptr);
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
    }

    void Put(const TFiles& files) {
        for (const auto& [name, bytes] : files) {
            fs::path path = fs::path(site) / name;
            if (name.back() == '/') {
                fs::create_directories(path);
                continue;
            }
            fs::create_directories(path.parent_path());
            ScratchFolder::Put(path.string(), bytes);
        }
    }
    TSiteURL* Load() {
        TSiteURL* root = URL("");
        long count = 0;
        int locked = 0;
        root->LoadLinksByDirectory(count, locked, nullptr, 0);
        return root;
    }
    TSiteURL* URL(const std::string& name) { return TSiteURL::CreateURL(("file://" + site + "/" + name).c_str(), nullptr); }
    std::string Read(const std::string& name) { return ScratchFolder::Contents(site + "/" + name); }
    std::vector<std::string> Broken() { return BrokenForHtmlParser(site); }
    std::vector<std::string> BrokenForLinkchecker() {
        // The scratch folder above the site is opened to nobody too.
        fs::permissions(scratch.Path(""), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
        return ::BrokenForLinkchecker(site);
    }
    // The links of the site's pages that the site tree took as missing.
    std::vector<std::string> Missing(TSiteURL* root) {
        std::vector<std::string> texts;
        TSiteURL* missing = root->FindMissingFiles();
        for (unsigned long i = 0; i < missing->GetNumberOfLinks(); ++i)
            texts.push_back(missing->GetLink(i)->GetRelativeTo(root));
        return texts;
    }

    TComponentHost host;
    ScratchFolder scratch;
    std::string site;
};

// A site, an action on it, and what its files hold afterwards (the files not named stay as
// they were).
struct TSiteCase {
    const char* name;
    TFiles before;
    std::function<TURL::EStatus(SmallSite&)> action;
    TFiles after;
};

}  // namespace

namespace {

class SmallSites : public SmallSite {
protected:
    void Run(const TSiteCase& c) {
        SCOPED_TRACE(c.name);
        Put(c.before);
        Load();
        ASSERT_EQ(Broken(), std::vector<std::string>{}) << "the site as built";
        EXPECT_EQ(c.action(*this), TURL::kOK);
        EXPECT_EQ(Broken(), std::vector<std::string>{});
        EXPECT_EQ(BrokenForLinkchecker(), std::vector<std::string>{});
        for (const auto& [name, bytes] : c.after)
            EXPECT_EQ(Read(name), bytes) << name;
        for (const auto& [name, bytes] : c.before)
            if (!c.after.count(name) && name.back() != '/' && fs::exists(site + "/" + name))
                EXPECT_EQ(Read(name), bytes) << name;
    }
};

}  // namespace

// Moving a folder of scripts, styles and media: every attribute that holds a URL follows it.
TEST_F(SmallSites, EveryURLAttributeFollowsAMove) {
    const std::string index =
        "<html manifest=\"js/app.appcache\"><head profile=\"js/p.html\"><link rel=stylesheet href=\"js/s.css\">"
        "<script src=\"js/a.js\"></script><script type=\"module\" src='js/b.js'></script></head>\n"
        "<body><iframe src=\"js/f.html\" longdesc=\"js/d.html\"></iframe><object data=\"js/o.svg\"></object>"
        "<embed src=\"js/o.svg\"><input type=image src=\"js/i.png\" formaction=\"js/f.html\">\n"
        "<table background=\"js/i.png\"><tr><td background=\"js/i.png\">x</td></tr></table>"
        "<picture><source srcset=\"js/i.png 1x, js/i2.png 2x\" src=\"js/i.png\"><img src=\"js/i.png\" "
        "srcset=\"js/i.png 100w, js/i2.png 200w\" alt=\"js/i.png\"></picture>\n"
        "<video src=\"js/v.webm\" poster=\"js/i.png\"><track src=\"js/t.vtt\"></video><audio src=\"js/v.webm\"></audio>"
        "<blockquote cite=\"js/d.html\">q</blockquote><a href=\"js/f.html\" ping=\"js/d.html\">f</a>"
        "<button formaction=\"js/f.html\">b</button></body></html>\n";
    std::string moved = index;
    for (size_t at = 0; (at = moved.find("js/", at)) != std::string::npos; at += 7)
        if (moved.compare(at - 4, 4, "alt=") != 0 && moved.compare(at - 5, 5, "alt=\"") != 0)
            moved.replace(at, 3, "lib/js/");
    TFiles files = {{"index.html", index}, {"lib/", ""}};
    for (const char* name : {"app.appcache", "p.html", "s.css", "a.js", "b.js", "f.html", "d.html", "o.svg",
                             "i.png", "i2.png", "v.webm", "t.vtt"})
        files[std::string("js/") + name] = name;
    Run({"a folder of scripts moves", files,
         [](SmallSite& s) { return s.URL("js/")->MoveDirectory(s.URL("lib/"), nullptr); },
         {{"index.html", moved}}});
}

// A link written with character references names the decoded file, and is written back with
// the page's references when the file gets a new name.
TEST_F(SmallSites, CharacterReferencesAreReadAndWrittenAsThePageWritesThem) {
    Run({"a page with an ampersand is renamed",
         {{"index.html", "<a href=\"a&amp;b.html\">1</a> <a href='a&#38;b.html#top'>2</a> <a href=\"x.html?p=1&amp;q=2\">3</a>\n"},
          {"a&b.html", "<h1 id=\"top\">t</h1>"},
          {"x.html", "x"}},
         [](SmallSite& s) { return s.URL("a&b.html")->RenameFile("c&d.html", nullptr); },
         {{"index.html", "<a href=\"c&amp;d.html\">1</a> <a href='c&#38;d.html#top'>2</a> <a href=\"x.html?p=1&amp;q=2\">3</a>\n"}}});
    EXPECT_EQ(Missing(URL("")), std::vector<std::string>{});
}

// An anchor defined by an ID is renamed where it is defined, as a NAME of A is.
TEST_F(SmallSites, AnAnchorDefinedByAnIdIsRenamedWithItsLinks) {
    Run({"an id anchor is renamed",
         {{"index.html", "<a href=\"page.html#s1\">s</a>\n"},
          {"page.html", "<p><a href=\"#s1\">up</a><a href=\"\">self</a></p><h2 class=\"x\" id=\"s1\">S</h2><div id=s3></div>\n"}},
         [](SmallSite& s) { return s.URL("page.html#s1")->RenameAnchor("s2", nullptr); },
         {{"index.html", "<a href=\"page.html#s2\">s</a>\n"},
          {"page.html", "<p><a href=\"#s2\">up</a><a href=\"\">self</a></p><h2 class=\"x\" id=\"s2\">S</h2><div id=s3></div>\n"}}});
}

// Renaming an anchor that the page does not define would break every link to it twice over:
// it is refused and nothing changes.
TEST_F(SmallSite, AnAnchorThePageDoesNotDefineIsNotRenamed) {
    const TFiles files = {{"index.html", "<a href=\"page.html#nowhere\">n</a><a href=\"page.html#s1\">s</a>\n"},
                          {"page.html", "<h2 id=\"s1\">S</h2>\n"}};
    Put(files);
    Load();
    EXPECT_EQ(URL("page.html#nowhere")->RenameAnchor("somewhere", nullptr), TURL::kMissing);
    EXPECT_EQ(URL("page.html#s1")->RenameAnchor("", nullptr), TURL::kMissing);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(Read(name), bytes);
}

// "./" and "." on a page name its folder, not the page: making the links minimal keeps them.
TEST_F(SmallSites, DotLinksNameThePagesFolder) {
    Run({"minimal links",
         {{"a/q.html", "<a href=\"./\">f</a> <a href=\".\">g</a> <a href=\"././b.html\">b</a> <a href=\"\">self</a>\n"},
          {"a/b.html", "b"}},
         [](SmallSite& s) {
             s.Load();
             TSiteURL* warned = TSiteURL::FindWarningURLs();
             EXPECT_NE(warned, nullptr);
             return warned ? TSiteURL::MinimizeLinks(warned, nullptr) : TURL::kMissing;
         },
         {{"a/q.html", "<a href=\"./\">f</a> <a href=\"./\">g</a> <a href=\"b.html\">b</a> <a href=\"q.html\">self</a>\n"}}});
    TSiteURL* page = URL("a/q.html");
    EXPECT_EQ(TSiteURL::CreateURL("./", page), URL("a/"));
}

// Network paths and a scheme's texts without a host are links of the page of their own, listed
// among the external URLs; none is taken for a file of the site's disk.
TEST_F(SmallSite, NetworkPathsAndSchemeOnlyLinksAreListedAsExternal) {
    Put({{"index.html", "<a href=\"//host/x.html\">n</a><a href=\"http:\">a</a><a href=\"http://\">b</a>"
                        "<a href=\"http:www.example.com/\">c</a><a href=\"//host/index.html\">d</a>\n"}});
    TSiteURL* root = Load();
    TSiteURL* page = URL("index.html");
    std::set<std::string> links, external;
    for (unsigned long i = 0; i < page->GetNumberOfLinks(); ++i) {
        links.insert(page->GetLink(i)->GetAsString(1));
        EXPECT_NE(page->GetLink(i)->GetStatus(1), TURL::kOK) << page->GetLink(i)->GetAsString(1);
    }
    EXPECT_EQ(links, (std::set<std::string>{"file://host/x.html", "http:", "http://", "http:www.example.com/",
                                            "file://host/index.html"}));
    TSiteURL* listed = root->FindExternalURLs();
    for (unsigned long i = 0; i < listed->GetNumberOfLinks(); ++i)
        external.insert(listed->GetLink(i)->GetAsString(1));
    EXPECT_EQ(external, (std::set<std::string>{"file://host/", "http:", "http://", "http:www.example.com/"}));
    EXPECT_EQ(Missing(root), std::vector<std::string>{});
}

// A link with more ".." than its page is deep names the file at the root (RFC 3986 drops the
// steps above it), from the page's old place and from its new one.
TEST_F(SmallSites, LinksThatClimbAboveTheRootKeepTheirFile) {
    const std::string deep = "a/b/c/d/e/f/g/h/";
    std::string up;
    for (size_t depth = std::count(site.begin(), site.end(), '/') + 8 + 3; depth > 0; --depth)
        up += "../";
    const std::string link = up + "etc/passwd";
    TSiteURL* page = nullptr;
    Put({{deep + "p.html", "<a href=\"" + link + "\">x</a><a href=\"../../x.html\">y</a>\n"}, {"a/b/c/d/e/f/x.html", "x"}});
    Load();
    page = URL(deep + "p.html");
    ASSERT_EQ(page->GetNumberOfLinks(), 2u);
    EXPECT_STREQ(page->GetLink(0)->GetAsString(1), "file:///etc/passwd");
    ASSERT_EQ(Broken(), std::vector<std::string>{});
    EXPECT_EQ(URL(deep)->MoveDirectory(URL("a/b/c/d/e/f/"), nullptr), TURL::kOK);
    EXPECT_EQ(Broken(), std::vector<std::string>{});
    // The link, however it is written now, names /etc/passwd from the page's new place.
    std::string now = Read("a/b/c/d/e/f/h/p.html");
    size_t start = now.find("href=\"") + 6;
    std::string written = now.substr(start, now.find('"', start) - start);
    TSiteURL* moved = URL("a/b/c/d/e/f/h/p.html");
    EXPECT_EQ(TSiteURL::CreateURL(written.c_str(), moved), TSiteURL::CreateURL("file:///etc/passwd", nullptr)) << now;
    EXPECT_NE(now.find("href=\"../x.html\""), std::string::npos) << now;
}

namespace {

// The links of an NCSA map file: the second word of every line that is not a comment.
std::vector<std::string> MapLinks(const std::string& bytes) {
    std::vector<std::string> links;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? bytes.size() : end + 1;
        size_t word = line.find_first_not_of(" \t");
        if (word == std::string::npos || line[word] == '#')
            continue;
        size_t space = line.find(' ', word);
        size_t link = line.find_first_not_of(' ', space);
        links.push_back(line.substr(link, line.find_first_of(" \r", link) - link));
    }
    return links;
}

}  // namespace

// A map file in a moved folder keeps its links to the rest of the site, as the pages beside it do.
TEST_F(SmallSites, MapFilesInAMovedFolderKeepTheirOutwardLinks) {
    const std::string map = "# nav\ndefault ../../index.html\nrect ../../c/x.html 0,0 10,10\ncircle near.html 5,5 5,9\n";
    const std::string page = "<a href=\"../../index.html\">i</a><a href=\"../../c/x.html\">x</a><a href=\"near.html\">n</a>\n";
    for (const char* to : {"d/", "d/e/f/", ""}) {
        SCOPED_TRACE(to);
        fs::remove_all(site);
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        Put({{"index.html", "i"}, {"c/x.html", "x"}, {"a/b/nav.map", map}, {"a/b/page.html", page},
             {"a/b/near.html", "n"}, {std::string("d/e/f/"), ""}});
        Load();
        EXPECT_EQ(URL("a/b/nav.map")->GetNumberOfLinks(), 3u);
        EXPECT_EQ(URL("a/b/")->MoveDirectory(URL(to), nullptr), TURL::kOK);
        const std::string moved = std::string(to) + "b/";
        EXPECT_EQ(Broken(), std::vector<std::string>{});
        std::string now = Read(moved + "nav.map");
        TSiteURL* mapURL = URL(moved + "nav.map");
        std::vector<std::string> links = MapLinks(now);
        ASSERT_EQ(links.size(), 3u) << now;
        EXPECT_EQ(TSiteURL::CreateURL(links[0].c_str(), mapURL), URL("index.html")) << now;
        EXPECT_EQ(TSiteURL::CreateURL(links[1].c_str(), mapURL), URL("c/x.html")) << now;
        EXPECT_EQ(TSiteURL::CreateURL(links[2].c_str(), mapURL), URL(moved + "near.html")) << now;
        for (const std::string& link : links)
            EXPECT_TRUE(fs::exists(fs::path(site) / moved / link)) << link;
        // Every byte but the links stays.
        std::string expected = map;
        for (const auto& [from, to2] : std::vector<std::pair<std::string, std::string>>{
                 {"../../index.html", links[0]}, {"../../c/x.html", links[1]}})
            expected.replace(expected.find(from), from.size(), to2);
        EXPECT_EQ(now, expected);
    }
}

// A page's links to itself, written empty or as "./", stay as they are when it gets a new name.
TEST_F(SmallSites, APagesEmptyAndDotLinksStayWhenItIsRenamed) {
    Run({"a page with empty and dot links is renamed",
         {{"a/p.html", "<a href=\"\">self</a><a href=\"./\">folder</a><a href=\"p.html#x\">x</a><i id=x></i>\n"}},
         [](SmallSite& s) { return s.URL("a/p.html")->RenameFile("q.html", nullptr); },
         {{"a/q.html", "<a href=\"\">self</a><a href=\"./\">folder</a><a href=\"#x\">x</a><i id=x></i>\n"}}});
}
