// The page template: untitled names, the offered extensions, and files it opens or refuses.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "editor/foundation/services/preferences.h"
#include "editor/shell/documents/html_doc_template.h"
#include "editor/shell/documents/page_doc.h"
#include "editor/shell/documents/tests/document_test_support.h"

namespace fs = std::filesystem;

namespace {

class HTMLDocTemplateTest : public DocumentTest {
protected:
    HTMLDocTemplateTest() : DocumentTest("template") {}
    std::vector<std::string>& gAlerts = KeptAlerts();
    CHTMLDocTemplate pages{"\nPage\n\nHTML Files\n.html;.htm;.shtml"};
};

// Many untitled pages open at once each get a name of their own.
TEST_F(HTMLDocTemplateTest, UntitledNamesStayUniquePastTwenty) {
    std::set<std::string> names;
    for (int i = 0; i < 30; ++i) {
        CPageDoc* page = pages.OpenNewDocument();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(names.insert(page->GetTitle()).second) << page->GetTitle();
    }
    // Titles that repeat the next 25 names are passed over, more than twenty in a row.
    CPageDoc* named = pages.OpenNewDocument();
    for (int i = 0; i < 25; ++i) {
        CPageDoc* page = pages.OpenNewDocument();
        page->SetTitle("Page" + std::to_string(57 + i) + ".html");
    }
    for (int i = 0; i < 5; ++i) {
        CPageDoc* page = pages.OpenNewDocument();
        EXPECT_EQ(page->GetTitle(), "Page" + std::to_string(82 + i) + ".html");
        for (const auto& open : pages.Documents())
            if (open.get() != page)
                EXPECT_NE(open->GetTitle(), page->GetTitle());
    }
    EXPECT_EQ(named->GetTitle(), "Page31.html");
}

TEST_F(HTMLDocTemplateTest, ExtensionsInTheirOrder) {
    std::string extensions;
    ASSERT_TRUE(pages.GetDocString(extensions, 4));
    const int suffix = TPreferences::GetFileSuffix();
    EXPECT_EQ(extensions, suffix == 1   ? ".html;*.htm;*.shtml"
                          : suffix == 2 ? ".htm;*.html;*.shtml"
                                        : ".html;.htm;.shtml");
    std::string name;
    pages.GetDocString(name, 1);
    EXPECT_EQ(name, "Page");
}

// No word-processor converter is on this system: a foreign file is refused with the missing
// converter's alert, unless it begins as HTML, when it opens as HTML.
TEST_F(HTMLDocTemplateTest, ForeignFilesWithoutConverters) {
    struct {
        const char* name;
        const char* bytes;
        bool opens;
    } cases[] = {
        {"letter.doc", "\xD0\xCF\x11\xE0 a word-processor file", false},
        {"notes.rtf", "{\\rtf1 plain}", false},
        {"page.txt", "<HTML><BODY><P>Tagged text.</P></BODY></HTML>", true},
        {"page.html", "<HTML><BODY><P>A page.</P></BODY></HTML>", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        gAlerts.clear();
        fs::path path = folder / test.name;
        std::ofstream(path, std::ios::binary) << test.bytes;
        CPageDoc* page = pages.OpenDocumentFile(path.c_str());
        EXPECT_EQ(page != nullptr, test.opens);
        if (test.opens) {
            EXPECT_TRUE(gAlerts.empty());
            CPageDoc* again = nullptr;
            EXPECT_EQ(pages.MatchDocType(path.c_str(), again), CHTMLDocTemplate::yesAlreadyOpen);
            EXPECT_EQ(again, page);
        } else {
            ASSERT_EQ(gAlerts.size(), 1u);
            EXPECT_EQ(gAlerts[0], FormatString(384));
        }
    }
}

}  // namespace
