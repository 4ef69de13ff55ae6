#include "editor/embedding/source/source_syntax.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/command_output.h"
#include "testing/reference_pages.h"
#include "testing/scratch_folder.h"

namespace {

// The slots of the text, one letter a character: t text, g tag, c comment.
std::string Letters(const TSourceSyntax& syntax) {
    std::string letters;
    for (size_t i = 0; i < syntax.GetText().size(); ++i)
        letters += syntax.GetSlot(i) == kSourceTagSlot ? 'g' : syntax.GetSlot(i) == kSourceCommentSlot ? 'c' : 't';
    return letters;
}

std::string Coloured(const std::string& text) {
    TSourceSyntax syntax;
    syntax.SetText(text);
    return Letters(syntax);
}

TEST(SourceSyntaxTest, TagsAndCommentsTakeTheirColours) {
    struct Case {
        const char* text;
        const char* letters;
    } cases[] = {
        {"a<b>c", "tgggt"},
        {"<!-- x -->y", "cccccccccct"},
        // Blanks may stand between "!" and the hyphens; one hyphen makes an ordinary tag.
        {"<!  --x-->.", "cccccccccct"},
        {"<!-x>.", "gggggt"},
        // A ">" inside a comment does not end it.
        {"<!-- a > b -->c", "cccccccccccccct"},
        {"x<open", "tggggg"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Coloured(c.text), c.letters) << c.text;
}

TEST(SourceSyntaxTest, TypingALessThanSignColoursUpToTheNextGreaterThanSign) {
    TSourceSyntax syntax;
    syntax.SetText("one two> three <b>four</b>");
    EXPECT_EQ(Letters(syntax), "tttttttttttttttgggttttgggg");
    syntax.Insert(4, "<");
    EXPECT_EQ(Letters(syntax), "ttttgggggtttttttgggttttgggg");
    syntax.Delete(4, 5);
    EXPECT_EQ(Letters(syntax), "tttttttttttttttgggttttgggg");
    // Text typed right after a tag's ">" is text.
    syntax.Insert(18, "xy");
    EXPECT_EQ(Letters(syntax), "tttttttttttttttgggttttttgggg");
}

// Typing a real page a piece at a time, and cutting pieces out again, colours it as colouring
// the whole text at once does.
TEST(SourceSyntaxTest, EditingARealPageColoursItAsTheWholeTextIs) {
    const std::vector<std::string>& pages = DebianReferencePages("en");
    ASSERT_FALSE(pages.empty()) << "scripts/setup installs debian-reference-en";
    const std::string page = pages.front().substr(0, 6000);
    TSourceSyntax typed;
    for (size_t at = 0; at < page.size(); at += 7)
        typed.Insert(at, page.substr(at, 7));
    ASSERT_EQ(typed.GetText(), page);
    EXPECT_EQ(typed.GetRuns(), [&] {
        TSourceSyntax whole;
        whole.SetText(page);
        return whole.GetRuns();
    }());
    // Cuts in the middle of tags and comments, from the back.
    for (long at = static_cast<long>(page.size()) - 13; at > 40; at -= 97) {
        typed.Delete(at, at + 5);
        EXPECT_EQ(Letters(typed), Coloured(typed.GetText())) << at;
    }
}

// python3's html.parser says where the tags, comments and text of the Debian reference pages
// lie; the colours agree with it.
TEST(SourceSyntaxTest, RealPagesAreColouredWhereHtmlParserFindsTheirTags) {
    const std::vector<std::string>& pages = DebianReferencePages("en");
    ASSERT_FALSE(pages.empty()) << "scripts/setup installs debian-reference-en";
    const std::string script = "editor/embedding/source/tests/source_spans.py";
    ScratchFolder folder;
    size_t checked = 0;
    for (size_t p = 0; p < pages.size() && p < 4; ++p) {
        const std::string path = folder.Path("page.html");
        ScratchFolder::Put(path, pages[p]);
        int status = -1;
        std::istringstream spans(Capture("python3 " + Quote(script) + " " + Quote(path), &status));
        ASSERT_EQ(status, 0);
        TSourceSyntax syntax;
        syntax.SetText(pages[p]);
        std::string kind;
        size_t start, end;
        while (spans >> kind >> start >> end) {
            const uint8_t slot = kind == "tag" ? kSourceTagSlot : kind == "comment" ? kSourceCommentSlot : kSourceTextSlot;
            for (size_t at = start; at < end; ++at)
                ASSERT_EQ(syntax.GetSlot(at), slot) << kind << " " << start << "-" << end << " of page " << p;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000u);
}

TEST(SourceSyntaxTest, SelectionMarkersGiveTheRangeBetweenThem) {
    struct Case {
        const char* text;
        TSourceRange range;
    } cases[] = {
        {"ab<!--SELECTION-->cd<!--/SELECTION-->ef", {18, 20}},
        {"ab<!--SELECTION-->cd", {18, 18}},
        {"<!--SELECTION--><!--/SELECTION-->", {16, 16}},
        {"ab<!-- SELECTION -->cd<!--/SELECTION-->", {0, 0}},
        {"plain", {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSelectionMarkers(c.text), c.range) << c.text;
}

}  // namespace
