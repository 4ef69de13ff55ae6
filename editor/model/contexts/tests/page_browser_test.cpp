// Real pages opened and saved, judged by a real browser: headless Chromium shows the saved page
// with the same visible text and the same links as the page that was opened.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "editor/model/contexts/tests/documentation_pages.h"
#include "testing/chromium.h"
#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// What the browser shows of each framed page, one block of lines each (see browser_view.js).
std::vector<std::string> BrowserViews(const std::string& dom) {
    size_t begin = dom.find("<body>");
    size_t end = dom.rfind("</body>");
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return {};
    begin += 6;
    return ViewsByFile(UnescapeSerialisedText(dom.substr(begin, end - begin)));
}

}  // namespace

TEST(PageBrowser, DocumentationPagesShowTheSameTextAndLinksInChromium) {
    std::string chromium = ChromiumPath();
    ASSERT_FALSE(chromium.empty()) << "scripts/setup installs chromium";
    ScratchFolder scratch;
    ASSERT_EQ(MissingDocumentationFolders(), "") << "scripts/setup installs these";
    std::vector<fs::path> pages = DocumentationPages();
    auto files = WrittenPages(scratch, pages);

    // One browser run frames every page as opened and as saved; each frame is read where its page
    // lies but its links are resolved where the page really stands.
    std::string frames;
    for (size_t i = 0; i < pages.size(); i++)
        for (const std::string& file : {files[i].first, files[i].second})
            frames += "<iframe src=\"" + fs::path(file).filename().string() + "\" data-url=\"file://" +
                      pages[i].string() + "\"></iframe>\n";
    std::string view = scratch.Path("view.html");
    ScratchFolder::Put(view,
                       "<!DOCTYPE html><html><body>\n" + frames + "<script src=\"file://" +
                           fs::absolute("editor/model/contexts/tests/fixtures/browser_view.js").string() +
                           "\"></script></body></html>\n");
    int status = 0;
    std::string dom = ChromiumDumpDom(chromium, scratch.Path("profile"), "file://" + view,
                                      "--allow-file-access-from-files", &status);
    ASSERT_EQ(status, 0) << "chromium runs";
    std::vector<std::string> shown = BrowserViews(dom);
    ASSERT_EQ(shown.size(), 2 * pages.size()) << dom.substr(0, 2000);
    for (size_t i = 0; i < pages.size(); i++) {
        EXPECT_NE(shown[2 * i].find("T\t"), std::string::npos) << pages[i];
        EXPECT_EQ(shown[2 * i + 1], shown[2 * i]) << pages[i];
    }
}
