/*
 * Tests truncation on Add, the bounds behaviour, the current index after a removal and when
 * setting the current entry marks a change.
 */
#include "editor/embedding/browsing/browse_history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/foundation/urls/url.h"

namespace {

TURLHandle Page(const char* name) { return TURLHandle((std::string("file:///srv/office/") + name).c_str(), nullptr); }

// Titles are allocated with new[] because SetCurrent and SetCurrentTitle take the buffer and free
// it.
char* Buffer(const char* text) {
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

std::vector<std::string> Titles(const TBrowseHistory& history) {
    std::vector<std::string> titles;
    for (int i = 0; i < history.GetCount(); ++i)
        titles.push_back(history.GetTitleAt(i));
    return titles;
}

TEST(BrowseHistoryTest, AddingAfterGoingBackDropsTheForwardEntries) {
    TBrowseHistory history;
    EXPECT_FALSE(history.HasChanged());
    for (const char* name : {"a.html", "b.html", "c.html", "d.html"})
        history.Add(Page(name), name);
    EXPECT_EQ(history.GetCurrentIndex(), 3);
    // Going back to b.html, so the next Add drops c.html and d.html and appends e.html at index 2.
    history.SetCurrentIndex(1);
    // A null title reads back as an empty string.
    history.Add(Page("e.html"), nullptr);
    EXPECT_EQ(Titles(history), (std::vector<std::string>{"a.html", "b.html", ""}));
    EXPECT_EQ(history.GetCurrentIndex(), 2);
    EXPECT_TRUE(history.GetURLAt(2) == Page("e.html"));
    EXPECT_TRUE(history.HasChanged());
}

TEST(BrowseHistoryTest, IndexesOutsideTheListThrowTwo) {
    TBrowseHistory history;
    history.Add(Page("a.html"), "A");
    // Index 1 equals the count of one, so it is already outside the list.
    for (int index : {-1, 1, 7}) {
        EXPECT_THROW(history.GetURLAt(index), long) << index;
        try {
            history.GetTitleAt(index);
        } catch (long code) {
            EXPECT_EQ(code, 2);
        }
    }
}

TEST(BrowseHistoryTest, RemovingPastTheEndChangesNothing) {
    TBrowseHistory history;
    for (const char* name : {"a.html", "b.html", "c.html"})
        history.Add(Page(name), name);
    history.SetCurrentIndex(0);
    history.ClearChanged();
    // None of these indexes is inside the three-entry list, so neither the entries, the current
    // index nor the flag change.
    for (int index : {3, 10, -1})
        history.RemoveAt(index);
    EXPECT_EQ(history.GetCount(), 3);
    EXPECT_EQ(history.GetCurrentIndex(), 0);
    EXPECT_FALSE(history.HasChanged());
    // Removing b.html moves the current index from 0 to 1, the last of the two entries left.
    history.RemoveAt(1);
    EXPECT_EQ(Titles(history), (std::vector<std::string>{"a.html", "c.html"}));
    EXPECT_EQ(history.GetCurrentIndex(), 1);
    EXPECT_TRUE(history.HasChanged());
    history.RemoveAt(0);
    history.RemoveAt(0);
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_EQ(history.GetCurrentIndex(), 0);
}

TEST(BrowseHistoryTest, SettingTheCurrentEntryTakesTheBufferAndNotesChanges) {
    TBrowseHistory history;
    // With no entries both calls free their buffers and record nothing.
    history.SetCurrent(Page("a.html"), Buffer("lost"));
    history.SetCurrentTitle(Buffer("lost"));
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_FALSE(history.HasChanged());

    history.Add(Page("a.html"), "Same");
    history.ClearChanged();
    // The same title under another URL, and the same URL under the same title, are no change.
    history.SetCurrent(Page("b.html"), Buffer("Same"));
    history.SetCurrent(Page("b.html"), Buffer("Same"));
    EXPECT_FALSE(history.HasChanged());
    EXPECT_TRUE(history.GetURLAt(0) == Page("b.html"));
    // URL and title both differ here, which sets the flag.
    history.SetCurrent(Page("c.html"), Buffer("Other"));
    EXPECT_TRUE(history.HasChanged());
    history.ClearChanged();
    history.SetCurrentTitle(Buffer("Other"));
    EXPECT_FALSE(history.HasChanged());
    // A null title always counts as different from the stored one.
    history.SetCurrentTitle(nullptr);
    EXPECT_TRUE(history.HasChanged());
    EXPECT_STREQ(history.GetTitleAt(0), "");
}

}  // namespace
