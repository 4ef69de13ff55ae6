// Site-wide string replacement: the matches within a page in both modes, the walk over a site
// (which pages are written, which are reported), its faults (a full disk, a read-only folder,
// a stop), and real documentation trees judged by grep, sed and Python's html.parser.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "site/Kernel/progress.h"
#include "site/Kernel/replace/string_replace.h"
#include "site/Kernel/tests/copied_reference.h"
#include "site/Kernel/tests/disk_faults.h"
#include "site/Kernel/tests/site_records.h"
#include "site/Kernel/tree/tests/site_oracles.h"
#include "site/Kernel/tree/tests/site_tree_fixture.h"
#include "testing/command_output.h"

namespace {

namespace fs = std::filesystem;

std::string Replaced(const char* search, const char* replacement, int textOnly, const std::string& page,
                     unsigned long* count = nullptr) {
    ReplaceInfo info;
    SetReplaceInfo(info, search, replacement, textOnly);
    std::string out;
    unsigned long n = ReplaceInBytes(info, page, out);
    if (count)
        *count = n;
    return out;
}

}  // namespace

TEST(ReplaceInBytes, MatchesAndLeavesEveryOtherByte) {
    struct TCase {
        const char* search;
        int textOnly;
        const char* page;
        const char* expected;
        unsigned long count;
    } cases[] = {
        // A match that begins on the byte that broke a partial match.
        {"ab", 0, "aab", "aX", 1},
        {"ab", 1, "<p>aab</p>", "<p>aX</p>", 1},
        {"aab", 0, "aaab", "aX", 1},
        {"abac", 0, "ababac", "abX", 1},
        // Matches do not overlap, left first.
        {"aa", 0, "aaaaa", "XXa", 2},
        // Raw mode finds the text inside a tag; text-only mode does not.
        {"title", 0, "<a title=\"t\">title</a>", "<a X=\"t\">X</a>", 2},
        {"title", 1, "<a title=\"t\">title</a>", "<a title=\"t\">X</a>", 1},
        // A blank matches a line break, and the words' bytes alone change.
        {"two words", 1, "<P>two\n   words  and <B >more</B>", "<P>X  and <B >more</B>", 1},
        {"two  words", 1, "<p>two\twords</p>", "<p>X</p>", 1},
        // Inside PRE white space is the page's own: only the same bytes match.
        {"two words", 1, "<pre>two\nwords two words</pre>", "<pre>two\nwords X</pre>", 1},
        // Script, style, comments and references are not text.
        {"x", 1, "<script>x<y</script><style>x</style><!-- x --><p title='x>'>&x; x</p>",
         "<script>x<y</script><style>x</style><!-- x --><p title='x>'>&x; X</p>", 1},
        // A match never spans markup.
        {"ab", 1, "a<b>b</b>", "a<b>b</b>", 0},
        // A partial match at the end is kept.
        {"abc", 0, "xxab", "xxab", 0},
        {"abc", 1, "<p>xxab", "<p>xxab", 0},
        {"", 0, "abc", "abc", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " in " + c.page);
        unsigned long count = 0;
        EXPECT_EQ(Replaced(c.search, "X", c.textOnly, c.page, &count), c.expected);
        EXPECT_EQ(count, c.count);
    }
}

namespace {

class StringReplace : public SiteTreeFixture {
protected:
    StringReplace() {
        Put("index.html", "<html><body><A href=\"docs/a.html\">Alpha  beta</A>\n<pre>alpha\n beta</pre></body></html>");
        Put("other.html", "<p>nothing here</p>");
        Put("docs/a.html", "<p>one alpha, two alpha</p>");
        Put("docs/b.html", "<p>Alpha</p>");
        Put("docs/notes.txt", "alpha");
    }
    // Runs the replacement over the site; answers the error it threw (0: none).
    long Run(const char* search, const char* replacement, int textOnly, TSiteURL* where = nullptr) {
        ReplaceInfo info;
        SetReplaceInfo(info, search, replacement, textOnly);
        pages = 0;
        found.Resize(0);
        unchanged = 0;
        try {
            (where ? where : Root())->ReplaceString(&info, pages, found, unchanged, nullptr);
        } catch (long code) {
            return code;
        }
        return 0;
    }
    std::vector<std::string> Found() {
        std::vector<std::string> names;
        for (unsigned long i = 0; i < found.GetNumberOfValues(); ++i)
            names.push_back(found[i]->GetRelativeTo(Root()));
        return names;
    }
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(scratch.Path("")))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), scratch.Path(""))] = ScratchFolder::Contents(entry.path());
        return files;
    }
    ino_t Inode(const std::string& name) {
        struct stat info {};
        stat(scratch.Path(name).c_str(), &info);
        return info.st_ino;
    }

    unsigned long pages = 0;
    TZQArray<TSiteURL*> found;
    int unchanged = 0;
};

}  // namespace

TEST_F(StringReplace, OnlyPagesThatHoldTheTextAreRewritten) {
    Load();
    ino_t other = Inode("other.html"), b = Inode("docs/b.html");
    EXPECT_EQ(Run("alpha", "gamma", 0), 0);
    EXPECT_EQ(pages, 4u);
    EXPECT_EQ(Found(), (std::vector<std::string>{"index.html", "docs/a.html"}));
    EXPECT_EQ(unchanged, 0);
    EXPECT_EQ(Read("docs/a.html"), "<p>one gamma, two gamma</p>");
    EXPECT_EQ(Read("index.html"),
              "<html><body><A href=\"docs/a.html\">Alpha  beta</A>\n<pre>gamma\n beta</pre></body></html>");
    // Pages without the text are not written at all, nor other kinds of file.
    EXPECT_EQ(Inode("other.html"), other);
    EXPECT_EQ(Inode("docs/b.html"), b);
    EXPECT_EQ(Read("docs/notes.txt"), "alpha");
    EXPECT_TRUE(GetReplaceMessage().empty());
}

TEST_F(StringReplace, TextOnlyChangesTheMatchedTextAlone) {
    Load();
    EXPECT_EQ(Run("Alpha beta", "Gamma", 1), 0);
    EXPECT_EQ(Found(), (std::vector<std::string>{"index.html"}));
    EXPECT_EQ(Read("index.html"),
              "<html><body><A href=\"docs/a.html\">Gamma</A>\n<pre>alpha\n beta</pre></body></html>");
    // The link in the tag is the same, and the model still has it.
    EXPECT_EQ(Texts(URL("index.html")), (std::set<std::string>{"docs/a.html"}));
}

TEST_F(StringReplace, ARawReplacementReadsTheLinksOfThePagesItChanged) {
    Put("docs/c.html", "<p>c</p>");
    Load();
    EXPECT_EQ(Run("docs/a.html", "docs/c.html", 0), 0);
    EXPECT_EQ(Texts(URL("index.html")), (std::set<std::string>{"docs/c.html"}));
    EXPECT_EQ(URL("docs/a.html")->GetNumberOfRefs(0, 1), 0u);
    EXPECT_EQ(Texts(URL("docs/c.html"), true), (std::set<std::string>{"index.html"}));
}

TEST_F(StringReplace, AWriteProtectedPageIsReportedAndLeftAsItWas) {
    Load();
    {
        TReadOnlyPath locked(scratch.Path("docs/a.html"));
        EXPECT_EQ(Run("alpha", "gamma", 0), 0);
    }
    EXPECT_EQ(Found(), (std::vector<std::string>{"index.html", "docs/a.html"}));
    EXPECT_EQ(unchanged, 1);
    EXPECT_EQ(Read("docs/a.html"), "<p>one alpha, two alpha</p>");
    EXPECT_NE(Read("index.html").find("<pre>gamma"), std::string::npos);
    EXPECT_NE(GetReplaceMessage().find("a.html"), std::string::npos) << GetReplaceMessage();
}

TEST_F(StringReplace, AReadOnlyFolderLeavesItsPagesAndSaysWhich) {
    Load();
    const auto before = Snapshot();
    long code;
    bool refused;
    {
        TReadOnlyPath folder(scratch.Path("docs"));
        refused = folder.Refused();
        code = Run("alpha", "gamma", 0);
    }
    ASSERT_TRUE(refused);
    // Each file is old or new: the folder's page is old, and named.
    auto after = Snapshot();
    EXPECT_EQ(after["docs/a.html"], before.at("docs/a.html"));
    EXPECT_NE(GetReplaceMessage().find("a.html"), std::string::npos) << GetReplaceMessage();
    if (code == 0) {
        // A read-only mount: its pages count as write-protected.
        EXPECT_EQ(unchanged, 1);
        EXPECT_NE(after["index.html"], before.at("index.html"));
    } else {
        // A folder that cannot be written: no page is changed.
        EXPECT_EQ(code, EACCES);
        EXPECT_EQ(after, before);
    }
}

TEST_F(StringReplace, AFullDiskLeavesEveryPageAsItWas) {
    TFullDisk disk(scratch.Path(""), "256k");
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += "<p>alpha " + std::to_string(i) + "</p>\n";
    Put("index.html", "<p>alpha</p>");
    Put("big.html", big);
    Load();
    disk.FillUp();
    const auto before = Snapshot();
    EXPECT_EQ(Run("alpha", "gamma", 0), ENOSPC);
    EXPECT_EQ(Snapshot(), before);
    disk.Room();
    EXPECT_NE(GetReplaceMessage().find(std::strerror(ENOSPC)), std::string::npos) << GetReplaceMessage();
    // With room again it goes through, and no temporary file is left.
    EXPECT_EQ(Run("alpha", "gamma", 0), 0);
    EXPECT_EQ(Read("index.html"), "<p>gamma</p>");
    for (const auto& [name, bytes] : Snapshot())
        EXPECT_EQ(name.find("vql"), std::string::npos) << name;
}

TEST_F(StringReplace, AStopChangesNothing) {
    Load();
    TTestStatusBar bar;
    bar.cancelAfter = 2;
    const auto before = Snapshot();
    ReplaceInfo info;
    SetReplaceInfo(info, "alpha", "gamma", 0);
    TProgressIndicator progress("Replacing", 10, TProgressIndicator::kCancelAnswers, nullptr, 60);
    EXPECT_THROW(Root()->ReplaceString(&info, pages, found, unchanged, &progress), TProgressCancel);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(StringReplace, AFolderThatIsNotThereIsSkipped) {
    Load();
    fs::rename(scratch.Path("docs"), scratch.Path("moved"));
    URL("docs/")->UpdateModDate();
    EXPECT_EQ(Run("alpha", "gamma", 0), 0);
    EXPECT_EQ(Found(), (std::vector<std::string>{"index.html"}));
    EXPECT_EQ(pages, 2u);
}

TEST_F(StringReplace, OnePageIsSearchedAndWrittenWhereAsked) {
    ReplaceInfo info;
    SetReplaceInfo(info, "alpha", "gamma", 0);
    TSiteURL* page = URL("docs/a.html");
    std::string copy = scratch.Path("copy.html");
    EXPECT_EQ(page->ReplaceRawString(&info, scratch.Path("docs/a.html").c_str(), nullptr), 1);
    EXPECT_EQ(page->ReplaceTextString(&info, scratch.Path("other.html").c_str(), copy.c_str()), 0);
    EXPECT_EQ(Read("copy.html"), "<p>nothing here</p>");
    EXPECT_EQ(page->ReplaceTextString(&info, scratch.Path("docs/a.html").c_str(), copy.c_str()), 1);
    EXPECT_EQ(Read("copy.html"), "<p>one gamma, two gamma</p>");
    EXPECT_EQ(Read("docs/a.html"), "<p>one alpha, two alpha</p>");
    long code = 0;
    try {
        page->ReplaceRawString(&info, scratch.Path("none.html").c_str(), nullptr);
    } catch (long thrown) {
        code = thrown;
    }
    EXPECT_EQ(code, ENOENT);
}

namespace {

class RealSiteReplace : public CopiedReference {
protected:
    RealSiteReplace() { Load(); }
    std::string PageList() {
        std::string list;
        for (const auto& [name, bytes] : before)
            list += " " + Quote(site + "/" + name);
        return list;
    }
    unsigned long Count(const std::string& command) {
        return std::stoul(Capture("cat" + PageList() + " | " + command + " | wc -l"));
    }
    void Replace(const char* search, const char* replacement, int textOnly) {
        ReplaceInfo info;
        SetReplaceInfo(info, search, replacement, textOnly);
        unsigned long pages = 0;
        TZQArray<TSiteURL*> found;
        int unchanged = 0;
        root->ReplaceString(&info, pages, found, unchanged, nullptr);
        EXPECT_EQ(pages, before.size());
        EXPECT_EQ(unchanged, 0);
        // Only the pages that held the text were written.
        std::set<std::string> holding;
        for (const auto& [name, bytes] : before)
            if (bytes.find(search) != std::string::npos)
                holding.insert(name);
        std::set<std::string> listed;
        for (unsigned long i = 0; i < found.GetNumberOfValues(); ++i)
            listed.insert(fs::path(found[i]->GetAsFilename(1)).filename());
        if (!textOnly) {
            EXPECT_EQ(listed, holding);
        }
    }
};

}  // namespace

// Raw mode: exactly the occurrences grep counts change, as sed changes them, and no other byte.
TEST_F(RealSiteReplace, ARawReplacementChangesExactlyWhatGrepCounts) {
    const std::set<std::string> brokenBefore = [&] {
        auto broken = BrokenForHtmlParser(site);
        return std::set<std::string>(broken.begin(), broken.end());
    }();
    // "Chapter" stands only as a whole word here, in text and in attribute values alike.
    const unsigned long words = Count("grep -o -w Chapter");
    ASSERT_GT(words, 50u);
    ASSERT_EQ(Count("grep -o Chapter"), words);
    ASSERT_EQ(Count("grep -o Kapitel"), 0u);
    Replace("Chapter", "Kapitel", 0);
    EXPECT_EQ(Count("grep -o -w Kapitel"), words);
    EXPECT_EQ(Count("grep -o -w Chapter"), 0u);
    ScratchFolder expected;
    for (const auto& [name, bytes] : before) {
        std::string path = site + "/" + name;
        ScratchFolder::Put(expected.Path(name), bytes);
        Capture("sed -i 's/Chapter/Kapitel/g' " + Quote(expected.Path(name)));
        EXPECT_EQ(ScratchFolder::Contents(path), ScratchFolder::Contents(expected.Path(name))) << name;
    }
    auto broken = BrokenForHtmlParser(site);
    EXPECT_EQ(std::set<std::string>(broken.begin(), broken.end()), brokenBefore);
}

// Text-only mode: exactly the occurrences in the text Python's html.parser reads change, and
// no other byte; no link breaks, for html.parser and linkchecker alike.
TEST_F(RealSiteReplace, ATextOnlyReplacementChangesTheTextHtmlParserReadsAlone) {
    const auto brokenBefore = BrokenForHtmlParser(site);
    const auto checkerBefore = BrokenForLinkchecker(site);
    ScratchFolder expected;
    int status = -1;
    std::string total = Capture("python3 site/Kernel/replace/tests/oracle/text_replace.py which WHICH " +
                                    Quote(expected.Path("")) + PageList(),
                                &status);
    ASSERT_EQ(status, 0);
    ASSERT_GT(std::stoul(total), 100u);
    // Some occurrences lie in tags or scripts, which stay.
    ASSERT_GT(Count("grep -o -w which"), std::stoul(total));
    Replace("which", "WHICH", 1);
    EXPECT_EQ(Count("grep -o WHICH"), std::stoul(total));
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(ScratchFolder::Contents(site + "/" + name), ScratchFolder::Contents(expected.Path(name))) << name;
    EXPECT_EQ(BrokenForHtmlParser(site), brokenBefore);
    EXPECT_EQ(BrokenForLinkchecker(site), checkerBefore);
}
