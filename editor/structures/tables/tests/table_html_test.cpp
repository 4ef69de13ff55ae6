// Tables read from pages and written back: their attributes, the markup kept between cells, tables
// nested deeper than the grid opens, and the grids themselves judged by headless Chromium on the
// saved pages (generated span shapes and real documentation pages with tables).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/model/contexts/tests/documentation_pages.h"
#include "editor/structures/tables/tests/table_test_support.h"
#include "testing/chromium.h"
#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

std::string Page(const std::string& body) { return "<HTML><BODY>\n" + body + "\n</BODY></HTML>\n"; }

// The page saved, and saved again from what the first save wrote: the two must be the same.
std::string SavedTwice(const std::string& page, const TURLHandle& url = TURLHandle()) {
    std::string first;
    {
        TReadPage read(page, url);
        first = read.WriteBack();
    }
    TReadPage again(first, url);
    EXPECT_EQ(again.WriteBack(), first);
    return first;
}

std::string ModelGrids(const std::string& page) {
    TReadPage read(page);
    std::string out;
    for (TTableElement* element : TablesOf(read))
        out += GridListing(element->GetTable());
    return out;
}

// Every span shape over a small grid: spans of one to three rows and columns at every place,
// ROWSPAN=0, spans beyond the table, cells pushed by spans from above, ragged rows.
std::vector<std::string> SpanShapes() {
    std::vector<std::string> pages;
    for (int rs = 0; rs <= 4; ++rs)
        for (int cs = 1; cs <= 3; ++cs)
            for (int at = 0; at < 3; ++at) {
                std::string body = "<TABLE BORDER>";
                for (int r = 0; r < 3; ++r) {
                    body += "<TR>";
                    for (int c = 0; c < 3 - (r == 2 && at == 1); ++c) {
                        if (r == at % 2 && c == at)
                            body += "<TD ROWSPAN=" + std::to_string(rs) + " COLSPAN=" + std::to_string(cs) + ">s";
                        else
                            body += "<TD>" + std::to_string(r) + std::to_string(c);
                        if (c == 1 && r == 0)
                            body += "</TD>";
                    }
                }
                pages.push_back(Page(body + "</TABLE>"));
            }
    pages.push_back(Page("<TABLE><TR><TD>a<TD><TABLE><TR><TD ROWSPAN=2>x<TD>y<TR><TD>z</TABLE>"
                         "<TR><TD COLSPAN=2><TABLE><TR><TD>n<TD>m</TABLE></TABLE>"));
    return pages;
}

// The grids Chromium gives the tables of each page file, one block per file (see table_grid.js).
std::vector<std::string> BrowserGrids(const ScratchFolder& scratch, const std::vector<std::string>& files) {
    std::string frames;
    for (const std::string& file : files)
        // Sandboxed: the pages' own scripts do not run, so none takes its frame away.
        frames += "<iframe sandbox=\"allow-same-origin\" src=\"" + fs::path(file).filename().string() + "\"></iframe>\n";
    std::string view = scratch.Path("grids.html");
    ScratchFolder::Put(view, "<!DOCTYPE html><html><body>\n" + frames + "<script src=\"file://" +
                                 fs::absolute("editor/structures/tables/tests/fixtures/table_grid.js").string() +
                                 "\"></script></body></html>\n");
    int status = 0;
    std::string dom = ChromiumDumpDom(ChromiumPath(), scratch.Path("profile"), "file://" + view,
                                      "--allow-file-access-from-files", &status);
    EXPECT_EQ(status, 0) << "chromium runs";
    size_t begin = dom.find("<body>"), end = dom.rfind("</body>");
    if (begin == std::string::npos || end == std::string::npos)
        return {};
    std::stringstream lines(UnescapeSerialisedText(dom.substr(begin + 6, end - begin - 6)));
    std::vector<std::string> blocks;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("F\t", 0) == 0)
            blocks.emplace_back();
        else if (!blocks.empty() && !line.empty())
            blocks.back() += line + "\n";
    }
    return blocks;
}

// Saves each page into the scratch folder and checks the model's grids against the browser's.
// skipUnseen: a page whose frame shows the browser no table at all is passed over (answered in
// compared how many were judged).
void ExpectBrowserGrids(const std::vector<std::pair<std::string, TURLHandle>>& pages, bool skipUnseen = false,
                        size_t* compared = nullptr) {
    ASSERT_FALSE(ChromiumPath().empty()) << "scripts/setup installs chromium";
    ScratchFolder scratch;
    std::vector<std::string> files, grids;
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string saved = SavedTwice(pages[i].first, pages[i].second);
        files.push_back(scratch.Path(std::to_string(i) + ".html"));
        ScratchFolder::Put(files.back(), saved);
        grids.push_back(ModelGrids(saved));
    }
    std::vector<std::string> browser = BrowserGrids(scratch, files);
    ASSERT_EQ(browser.size(), pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NE(grids[i], "") << files[i];
        if (skipUnseen && browser[i].empty())
            continue;
        EXPECT_EQ(grids[i], browser[i]) << pages[i].first.substr(0, 400);
        if (compared)
            ++*compared;
    }
}

}  // namespace

TEST(TableHTML, AttributesAreReadWithinTheirLimitsAndWrittenInTheProgramsForm) {
    TTableMakerScope maker;
    struct Case {
        const char* table;
        const char* written;
    } cases[] = {
        {"<TABLE BORDER><TR><TD>a</TABLE>", "<TABLE BORDER=\"1\" CELLSPACING=\"2\" CELLPADDING=\"0\">"},
        {"<TABLE><TR><TD>a</TABLE>", "<TABLE BORDER=\"0\" CELLSPACING=\"2\" CELLPADDING=\"0\">"},
        {"<TABLE WIDTH=0 BORDER=900><TR><TD>a</TABLE>", "<TABLE WIDTH=\"1\" BORDER=\"500\" CELLSPACING=\"2\" CELLPADDING=\"0\">"},
        {"<TABLE WIDTH=20000 HEIGHT=\"50%\"><TR><TD>a</TABLE>", "<TABLE WIDTH=\"10000\" HEIGHT=\"50%\" BORDER=\"0\""},
        {"<TABLE BGCOLOR=\"#ff0000\" CELLPADDING=-3><TR><TD>a</TABLE>", "BGCOLOR=\"#ff0000\""},
        {"<TABLE><TR><TD ROWSPAN=300>a<TD>b</TABLE>", "<TD>\n    a</TD>"},
        {"<TABLE><TR><TH>h<TD ALIGN=LEFT>l<TH ALIGN=LEFT>x</TABLE>", "<TH>\n    h</TH>"},
        {"<TABLE><TR><TH>h<TD ALIGN=LEFT>l<TH ALIGN=LEFT>x</TABLE>", "<TD>\n    l</TD>"},
        {"<TABLE><TR><TH>h<TD ALIGN=LEFT>l<TH ALIGN=LEFT>x</TABLE>", "<TH ALIGN=\"LEFT\">"},
        {"<TABLE><TR><TD COLSPAN=2 NOWRAP VALIGN=TOP>a<TR><TD>b<TD>c</TABLE>", "<TD COLSPAN=\"2\" NOWRAP VALIGN=\"TOP\">"},
        {"<TABLE><CAPTION ALIGN=BOTTOM>cap</CAPTION><TR><TD>a</TABLE>", "<CAPTION ALIGN=\"BOTTOM\">\n  cap</CAPTION>"},
        {"<TABLE><TR><TD>a<TD>b</TABLE>", "b</TD>\n  </TR>\n</TABLE>"},
    };
    for (const Case& c : cases) {
        std::string saved = SavedTwice(Page(c.table));
        EXPECT_NE(saved.find(c.written), std::string::npos) << c.table << "\n" << saved;
    }
}

TEST(TableHTML, MarkupBetweenTheCellsIsWrittenBackWhereItStood) {
    TTableMakerScope maker;
    struct Case {
        const char* table;
        const char* kept;
    } cases[] = {
        {"<TABLE><!-- head --><TR><TD>a</TABLE>", "CELLPADDING=\"0\">\n  <!-- head -->\n  <TR>"},
        {"<TABLE><CAPTION>c</CAPTION><!-- head --><TR><TD>a</TABLE>", "</CAPTION>\n  <!-- head -->\n  <TR>"},
        {"<TABLE><TR><TD>a</TD>stray<TD>b</TABLE>", "a</TD>stray\n"},
        {"<TABLE><TR><TD>a</TD><!--x--><!--y--><TD>b</TABLE>", "a</TD><!--x--><!--y-->\n"},
        {"<TABLE><TR><TD>a</TR><FORM ACTION=\"/go\"><TR><TD>b</TR></FORM></TABLE>", "</TR><FORM ACTION=\"/go\">"},
        {"<TABLE><TR><BLINK>x</BLINK><TD>a</TABLE>", "<BLINK>"},
    };
    for (const Case& c : cases) {
        std::string saved = SavedTwice(Page(c.table));
        EXPECT_NE(saved.find(c.kept), std::string::npos) << c.table << "\n" << saved;
    }
}

TEST(TableHTML, TablesNestedDeeperThanTheGridOpensAreKeptAsWritten) {
    TTableMakerScope maker;
    std::string body, deepest = "<TABLE border=\"3\"><tr><td>deep &amp; deeper<td>x</table>";
    for (int i = 0; i < kDeepestTable + 2; ++i)
        body += "<TABLE><TR><TD>level " + std::to_string(i);
    body += deepest;
    for (int i = 0; i < kDeepestTable + 2; ++i)
        body += "</TD></TR></TABLE>";
    TReadPage read(Page(body));
    EXPECT_EQ(read.parser.WasReadInPart(), 0) << "the page opens whole";
    EXPECT_EQ(TablesOf(read).size(), size_t(kDeepestTable));
    std::string saved = SavedTwice(Page(body));
    EXPECT_NE(saved.find("<TABLE><TR><TD>level 10<TABLE><TR><TD>level 11" + deepest), std::string::npos) << saved;
    EXPECT_EQ(OpenTableCount(), 0);
}

TEST(TableHTML, SavedSpanShapesHaveTheGridsChromiumGivesThem) {
    TTableMakerScope maker;
    std::vector<std::pair<std::string, TURLHandle>> pages;
    for (const std::string& page : SpanShapes())
        pages.emplace_back(page, TURLHandle());
    ExpectBrowserGrids(pages);
}

TEST(TableHTML, SavedDocumentationPagesWithTablesHaveTheGridsChromiumGivesThem) {
    TTableMakerScope maker;
    ASSERT_EQ(MissingDocumentationFolders(), "") << "scripts/setup installs these";
    std::vector<std::pair<std::string, TURLHandle>> pages;
    for (const fs::path& path : DocumentationPages(3)) {
        std::string text = FileText(path);
        if (text.find("<table") == std::string::npos && text.find("<TABLE") == std::string::npos)
            continue;
        pages.emplace_back(text, FileURL(path));
    }
    ASSERT_GE(pages.size(), 5u);
    // One of the set (a page of many scripts) shows its frame empty to the browser's script.
    size_t compared = 0;
    ExpectBrowserGrids(pages, true, &compared);
    EXPECT_GE(compared, 4u);
}
