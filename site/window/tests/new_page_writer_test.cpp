/*
 * Tests NewPageWriter. The BODY attributes of a written page are read back with Python's
 * html.parser and must equal the defaults, even when these hold quotes, markup, entities or printf
 * directives. A write that cannot finish returns 0 and leaves nothing in the scratch folder.
 */
#include "site/window/commands/new_page_writer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>

#include "site/Kernel/tests/editor_host.h"
#include "site/window/component/vandrel_component.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

// The attributes of the page's BODY tag as python's html.parser reads them, one "name=value"
// line each.
std::map<std::string, std::string> BodyAttributes(const std::string& path) {
    // Each attribute is ended by a zero byte, so values may hold newlines or '='. With
    // convert_charrefs the parser decodes entities, so the "&amp;" case reads back unchanged only
    // if the writer escaped its ampersand.
    std::string script =
        "import sys, html.parser\n"
        "class P(html.parser.HTMLParser):\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        if tag == 'body':\n"
        "            for name, value in attrs: sys.stdout.write(name + '=' + value + '\\0')\n"
        "p = P(convert_charrefs=True); p.feed(open(sys.argv[1], encoding='latin-1').read()); p.close()\n";
    std::string out = Capture("python3 -c " + Quote(script) + " " + Quote(path));
    std::map<std::string, std::string> attributes;
    size_t start = 0;
    // Splits the output at every zero byte; a tail after the last one would be dropped.
    for (size_t end; (end = out.find('\0', start)) != std::string::npos; start = end + 1) {
        std::string item = out.substr(start, end - start);
        size_t equals = item.find('=');
        // Splits at the first '=', as names hold none and values may.
        attributes[item.substr(0, equals)] = item.substr(equals + 1);
    }
    return attributes;
}

class NewPageWriterTest : public testing::Test {
protected:
    TComponentHost host;
    TTestEditor editor;
    ScratchFolder scratch;
};

TEST_F(NewPageWriterTest, ColoursAndTheBackgroundReadBackAsTheyWereWhateverTheyHold) {
    struct Case {
        const char* colour;
        const char* background;
    } cases[] = {
        {"#FFFFFF", ""},
        {"red\" onload=\"alert(1)", "images/a b.gif"},
        {"<&>", "x\"><script>y</script>"},
        {"%s%n%d", "&amp;"},
    };
    for (const Case& c : cases) {
        // The fields go in this order: text, bgcolor, link, alink, vlink, background, extension,
        // as the expected map below shows.
        TNewPageDefaults defaults{c.colour,  "#000000",    "#0000FF", "#FF0000",
                                  "#800080", c.background, ".html"};
        std::string path = scratch.Path("page.html");
        NewPageWriter writer(path.c_str(), defaults);
        ASSERT_EQ(writer.Write(), 1);
        std::map<std::string, std::string> expected = {{"text", c.colour},
                                                       {"bgcolor", "#000000"},
                                                       {"link", "#0000FF"},
                                                       {"alink", "#FF0000"},
                                                       {"vlink", "#800080"}};
        // An empty background is expected to write no background attribute.
        if (*c.background)
            expected["background"] = c.background;
        EXPECT_EQ(BodyAttributes(path), expected) << c.colour;
        std::string page = ScratchFolder::Contents(path);
        EXPECT_EQ(page.find("CHARSET"), std::string::npos) << "a Roman script names no character set";
    }
}

TEST_F(NewPageWriterTest, APageThatCannotBeWrittenInFullFailsAndLeavesNoFile) {
    TNewPageDefaults defaults{"#000000", "#FFFFFF", "#0000FF", "#FF0000", "#800080", "", ".html"};
    std::string path = scratch.Path("cut.html");
    // Files may grow to 64 bytes only: the page is longer.
    struct rlimit old;
    // With SIGXFSZ ignored, a write past the 64-byte limit fails with an error instead of ending
    // the test process.
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 64;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    NewPageWriter writer(path.c_str(), defaults);
    int answer = writer.Write();
    // The limit and the handler are restored before any assertion runs.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path(""))) << "no page and no temporary file stay";

    // An empty path and a path in a folder that does not exist must also fail and leave nothing
    // behind.
    EXPECT_EQ(NewPageWriter("", defaults).Write(), 0);
    EXPECT_EQ(NewPageWriter(scratch.Path("no folder/page.html").c_str(), defaults).Write(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("")));
}

}  // namespace
