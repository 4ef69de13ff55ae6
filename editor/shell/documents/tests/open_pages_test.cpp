// Windows of one page in step: a change in one marks the others stale, and no window is left
// behind holding older content when the window it lags behind closes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/shell/documents/open_pages.h"
#include "editor/shell/documents/page_doc.h"
#include "editor/shell/documents/tests/document_test_support.h"

namespace fs = std::filesystem;

namespace {

TRootManager* const kFirst = reinterpret_cast<TRootManager*>(0x10);
TRootManager* const kSecond = reinterpret_cast<TRootManager*>(0x20);
TRootManager* const kOther = reinterpret_cast<TRootManager*>(0x30);

constexpr const char* kPage = "<HTML><HEAD><TITLE>Page</TITLE></HEAD><BODY><P>The first words.</P></BODY></HTML>\n";
constexpr const char* kEdited = "<HTML><HEAD><TITLE>Page</TITLE></HEAD><BODY><P>Words changed in the first window.</P></BODY></HTML>\n";

class OpenPagesTest : public DocumentTest {
protected:
    OpenPagesTest() : DocumentTest("open_pages") {}
    void SetUp() override {
        DocumentTest::SetUp();
        page = folder / "page.html";
        std::ofstream(page, std::ios::binary) << kPage;
        ASSERT_TRUE(first.OnOpenDocument(page.c_str()));
        ASSERT_TRUE(second.OnOpenDocument(page.c_str()));
        RegisterOpenPage(kFirst, &first);
        RegisterOpenPage(kSecond, &second);
    }
    void TearDown() override {
        RemoveOpenPageRecord(kFirst);
        RemoveOpenPageRecord(kSecond);
        RemoveOpenPageRecord(kOther);
        DocumentTest::TearDown();
    }
    // An edit in the first window, as a command makes it.
    void EditFirst() {
        ASSERT_TRUE(first.ReadFromSource(kEdited));
        first.SetModifiedAndNotify(true);
        MarkPageChanged(kFirst);
    }
    fs::path page;
    CPageDoc first, second;
};

TEST_F(OpenPagesTest, SecondWindowStartsInStep) {
    EXPECT_TRUE(IsOpenPage(kSecond));
    EXPECT_FALSE(IsOpenPageStale(kSecond));
    EXPECT_EQ(FindCurrentOpenPage(first.GetURL()), kFirst);
}

TEST_F(OpenPagesTest, ChangeMarksTheOtherWindowStaleUntilSynced) {
    EditFirst();
    EXPECT_TRUE(IsOpenPageStale(kSecond));
    EXPECT_FALSE(IsOpenPageStale(kFirst));
    SyncOpenPagesWithURL(first.GetURL());
    EXPECT_FALSE(IsOpenPageStale(kSecond));
    EXPECT_EQ(second.WriteAsSource(), first.WriteAsSource());
}

// Closing the window the other lags behind brings it up to date, so its save writes the change.
TEST_F(OpenPagesTest, ClosingTheChangedWindowLeavesNoOlderContent) {
    EditFirst();
    const std::string edited = first.WriteAsSource();
    RemoveOpenPageRecord(kFirst);
    EXPECT_FALSE(IsOpenPageStale(kSecond));
    ASSERT_TRUE(second.DoSave(nullptr, false));
    EXPECT_EQ(ReadFile(page), edited);
    EXPECT_NE(ReadFile(page).find("changed in the first window"), std::string::npos);
}

TEST_F(OpenPagesTest, UnsavedPagesNeverMatch) {
    CPageDoc untitled, another;
    ASSERT_TRUE(untitled.OnNewDocument());
    ASSERT_TRUE(another.OnNewDocument());
    RegisterOpenPage(kOther, &untitled);
    EXPECT_FALSE(IsOpenPageStale(kOther));
    EXPECT_FALSE(SameFileURL(untitled.GetURL(), another.GetURL()));
    MarkPageChanged(kOther);
    EXPECT_FALSE(IsOpenPageStale(kFirst));
    EXPECT_FALSE(IsOpenPageStale(kSecond));
}

}  // namespace
