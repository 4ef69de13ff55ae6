/*
 * Tests that TBrowseHistoryEntry holds its own handle to the same URL, and how it keeps its title.
 */
#include "editor/foundation/services/browse_history_entry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editor/foundation/urls/tests/url_fixture.h"

using BrowseHistoryEntry = URLTest;

TEST_F(BrowseHistoryEntry, HoldsACopyOfTheHandle) {
    TURLHandle page("/site/page.html", nullptr);
    TBrowseHistoryEntry entry(page, nullptr);
    EXPECT_TRUE(entry.GetURL() == page);
    EXPECT_EQ(entry.GetURL().GetSerial(), page.GetSerial());
    // Two references: the test's handle and the entry's copy.
    EXPECT_EQ(page.GetURL()->GetRefCount(), 2);
}

TEST_F(BrowseHistoryEntry, ANullTitleStaysNullUntilSetThenIsEmpty) {
    TBrowseHistoryEntry entry(TURLHandle("/a.html", nullptr), nullptr);
    EXPECT_EQ(entry.GetTitle(), nullptr);
    entry.SetTitle(nullptr);
    ASSERT_NE(entry.GetTitle(), nullptr);
    EXPECT_STREQ(entry.GetTitle(), "");
}

TEST_F(BrowseHistoryEntry, TheConstructorCopiesTheTitleAndSetTitleTakesTheBuffer) {
    char caller[] = "Home";
    TBrowseHistoryEntry entry(TURLHandle("/a.html", nullptr), caller);
    // A different address shows the constructor copied the text, and changing the caller's buffer
    // leaves the title unchanged.
    EXPECT_NE(entry.GetTitle(), caller);
    caller[0] = 'X';
    EXPECT_STREQ(entry.GetTitle(), "Home");

    char* given = new char[6];
    strcpy(given, "Other");
    entry.SetTitle(given);
    // Unlike the constructor, SetTitle keeps the very buffer it is given, so the entry now owns
    // it.
    EXPECT_EQ(entry.GetTitle(), given);
    char* again = new char[4];
    strcpy(again, "New");
    // The sanitizer reports a double or missing delete of the previous buffer.
    entry.SetTitle(again);
    EXPECT_EQ(entry.GetTitle(), again);
}
