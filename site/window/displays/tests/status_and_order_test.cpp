// How the site displays name, mark and order URLs: the status labels and icons, the kind labels
// and the sort orders' rules for anchors, folders and counts.

#include <fstream>

#include "site/window/displays/sort_orders.h"
#include "site/window/displays/status_icons.h"
#include "site/window/tests/site_window_fixture.h"

class StatusAndOrder : public SiteWindow {
protected:
    void SetUp() override {
        std::ofstream(site + "/extra.html")
            << "<html><body><a href=\"http://example.org/docs/page.html\">x</a>"
               "<a href=\"mailto:someone@example.org\">m</a><a href=\"notes.xyz\">n</a>"
               "<a href=\"#top\">t</a><a name=\"top\"></a></body></html>";
        std::ofstream(site + "/notes.xyz", std::ios::binary) << std::string("\x01\x02\x00\x03", 4);
        Open(site);
        ASSERT_TRUE(IsSiteOpen());
    }
    static std::string Label(const TURLHandle& url, int* icon = nullptr) {
        CString label;
        int image = GetStatusIcon(url, label);
        if (icon)
            *icon = image;
        return label.GetString();
    }
};

TEST_F(StatusAndOrder, LabelsAndIconsByKind) {
    int icon = -1;
    EXPECT_EQ(Label(SiteRoot()), site);
    EXPECT_EQ(Label(At("images/")), "images");
    // A server's folder shows without its '/'; a page under it by its own name, which the list
    // prefixes with its ancestors' labels.
    EXPECT_EQ(Label(TURLHandle("http://example.org/", nullptr)), "http://example.org");
    TURLHandle page("http://example.org/docs/page.html", nullptr);
    EXPECT_EQ(Label(page), "page.html");
    EXPECT_STREQ(GetLabelPrefix(page, nullptr), "http://example.org/docs/");
    Label(TURLHandle("mailto:someone@example.org", nullptr), &icon);
    EXPECT_EQ(icon, 19);  // the mail picture's place in the image list
    EXPECT_EQ(Label(TURLHandle(kMissingLinksFolder, nullptr)), "Missing Links");
    EXPECT_EQ(Label(TURLHandle(kExternalFolder, nullptr)), "External URLs");
    EXPECT_EQ(Label(TURLHandle(kLocalFolder, nullptr)), "Local Files");
    EXPECT_EQ(Label(TURLHandle()), "");
}

TEST_F(StatusAndOrder, KindLabelsComeFromTheDesktopOrTheExtension) {
    EXPECT_STREQ(GetKindLabel(At("images/").GetURL()), "Folder");
    EXPECT_STREQ(GetKindLabel(At("extra.html").GetURL()), "HTML page");
    // The MIME database knows no .xyz files and no such content: the extension names the kind.
    EXPECT_STREQ(GetKindLabel(At("notes.xyz").GetURL()), "XYZ File") << At("notes.xyz").GetAsFilename(1);
    // A CSS file's kind is what the desktop calls it.
    std::string css = GetKindLabel(At("debian-reference.css").GetURL()).GetString();
    EXPECT_NE(css, "CSS File");
    EXPECT_FALSE(css.empty());
}

TEST_F(StatusAndOrder, APageAndItsAnchorStayTogetherInBothDirections) {
    TURL* page = At("extra.html").GetURL();
    TURL* anchor = TURLHandle((std::string(page->GetAsString(1)) + "#top").c_str(), nullptr).GetURL();
    ASSERT_EQ(anchor->GetType(), 'anch');
    TURL* other = At("ch01.en.html").GetURL();
    using TOrder = int (*)(TURL*, TURL*, int&, TURL*);
    for (TOrder order : {TOrder(CompareByName), TOrder(CompareBySize), TOrder(CompareByKind), TOrder(CompareByTitle),
                         TOrder(CompareByPath)}) {
        int keep = 0;
        EXPECT_GT(order(anchor, page, keep, nullptr), 0);
        EXPECT_EQ(keep, 1);
        keep = 0;
        // Against another page the anchor sorts as its page.
        EXPECT_EQ(order(anchor, other, keep, nullptr), order(page, other, keep, nullptr));
    }
}

TEST_F(StatusAndOrder, CountsSortMostFirstAndFoldersLeadNames) {
    int keep = 0;
    TURL* referred = At("ch01.en.html").GetURL();
    TURL* lonely = At("extra.html").GetURL();
    ASSERT_GT(static_cast<TSiteURL*>(referred)->GetNumberOfRefs(0, 1), 0u);
    EXPECT_LT(CompareByReferences(referred, lonely, keep), 0);
    EXPECT_LT(CompareByName(At("images/").GetURL(), At("apa.en.html").GetURL(), keep), 0);
    EXPECT_EQ(SizeInKilobytes(At("images/").GetURL()), -1);
    EXPECT_EQ(SizeInKilobytes(At("notes.xyz").GetURL()), 1);
}
