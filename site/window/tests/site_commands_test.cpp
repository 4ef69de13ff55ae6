/*
 * Tests the site commands. A paste after a cut clears the clipboard only when the move succeeds. A
 * folder holding a document open in the editor can be neither deleted nor moved, and each refusal
 * raises an alert that names the file.
 */
#include "site/window/commands/site_commands.h"

#include <filesystem>

#include "site/window/tests/site_window_fixture.h"

namespace {

TEST_F(SiteWindow, APasteAfterCutClearsTheClipboardOnlyWhenTheMoveSucceeded) {
    // The folder already holds a file of the cut page's name, so the move cannot be made.
    std::filesystem::copy_file(site + "/index.en.html", site + "/images/index.en.html");
    Open(site);
    ASSERT_TRUE(IsSiteOpen());
    {
        TZQArray<TURLHandle> cut = Handles({At("index.en.html")});
        PutOnClipboard(cut, 1);
        // Empties the view's record, so only this paste's notices remain.
        view.Take();
        PasteInto(At("images/"));
        // After the failed move, the URL and the cut flag stay on the clipboard and the page stays
        // where it was.
        EXPECT_EQ(GetClipboardURLs().GetNumberOfValues(), 1u);
        EXPECT_EQ(IsClipboardCut(), 1);
        EXPECT_TRUE(std::filesystem::exists(site + "/index.en.html"));
    }
    std::filesystem::create_directory(site + "/archive");
    // The clipboard's URLs go with the site they belong to.
    Command(26);
    EXPECT_EQ(GetClipboardURLs().GetNumberOfValues(), 0u);
    {
        PutOnClipboard(Handles({At("index.en.html")}), 1);
        PasteInto(At("archive/"));
        // The move succeeds this time, and afterwards the clipboard is empty and no longer marked
        // as cut.
        EXPECT_TRUE(std::filesystem::exists(site + "/archive/index.en.html"));
        EXPECT_EQ(GetClipboardURLs().GetNumberOfValues(), 0u);
        EXPECT_EQ(IsClipboardCut(), 0);
        EXPECT_EQ(Disagreement(), std::vector<std::string>{});
    }
}

TEST_F(SiteWindow, AFolderHoldingADocumentOpenInTheEditorIsNeitherDeletedNorMoved) {
    std::filesystem::create_directory(site + "/archive");
    Open(site);
    ASSERT_TRUE(IsSiteOpen());
    // The editor's open documents are matched by the URL's escaped string.
    editor.openDocuments.insert(At("images/up.gif").GetURL()->GetEscapedString(1));
    view.Take();
    EXPECT_FALSE(DeleteURLs(Handles({At("images/")})));
    EXPECT_FALSE(MoveURLs(Handles({At("images/")}), At("archive/")));
    EXPECT_TRUE(std::filesystem::exists(site + "/images/up.gif"));
    // The refused commands report nothing to the view.
    EXPECT_TRUE(view.Take().empty());
    // Two alerts, one for each refused command.
    ASSERT_EQ(SiteAlerts().size(), 2u);
    for (const std::string& alert : SiteAlerts())
        EXPECT_NE(alert.find("up.gif"), std::string::npos) << alert;

    editor.openDocuments.clear();
    SiteAlerts().clear();
    // With the document closed the same move succeeds, so the earlier refusal came from the open
    // document.
    EXPECT_TRUE(MoveURLs(Handles({At("images/")}), At("archive/")));
    EXPECT_TRUE(std::filesystem::exists(site + "/archive/images/up.gif"));
    EXPECT_EQ(Disagreement(), std::vector<std::string>{});
}

}  // namespace
