/*
 * Checks TURLHandle, which holds a TURL through a slot of a shared handle table, as well as the
 * TZQArray container and TDirectoryIterator. Each handle takes a slot, and each held slot counts
 * toward its URL's reference count. The table grows in blocks of 512 slots and reuses freed ones.
 * ReplaceTableEntry moves every slot of one URL to another and DeleteTableEntry voids them, so
 * handles see both changes through their slots.
 */
#include "site/Kernel/url_handle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "site/Kernel/site_iterators.h"
#include "site/Kernel/url_table.h"
#include "testing/scratch_folder.h"

namespace {

class URLHandleTest : public testing::Test {
protected:
    // The handle table is emptied before the URL table is reset, since its slots point at URL
    // objects.
    ~URLHandleTest() override {
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
    }
};

}  // namespace

TEST_F(URLHandleTest, HandlesCountTheirURLs) {
    TURLHandle a("/site/a.html", nullptr);
    TURL* url = a.GetURL();
    EXPECT_EQ(url->GetRefCount(), 1);
    {
        // The copy and the assignment each add one reference: 1 becomes 3, and both drop again at
        // scope end.
        TURLHandle b(a), c;
        c = a;
        EXPECT_EQ(url->GetRefCount(), 3);
        EXPECT_TRUE(b == a);
    }
    EXPECT_EQ(url->GetRefCount(), 1);
    EXPECT_TRUE(TURLHandle() == TURLHandle::kEmpty);
    EXPECT_TRUE(TURLHandle() != a);
    // A 2048-character text yields no URL, so the handle is invalid and holds null.
    TURLHandle tooLong(std::string(2048, 'x').c_str(), nullptr);
    EXPECT_FALSE(tooLong.IsValid());
    EXPECT_EQ(tooLong.GetURL(), nullptr);
}

TEST_F(URLHandleTest, BlocksOfFiveHundredTwelveSlotsAndReuse) {
    TURL* url = TSiteURL::CreateURL("/site/a.html", nullptr);
    std::vector<std::unique_ptr<TURLHandle>> handles;
    // 512 handles fill the first block exactly; the 513th opens a second.
    for (int i = 0; i < 512; ++i)
        handles.push_back(std::make_unique<TURLHandle>(url));
    EXPECT_EQ(TURLHandle::GetTable()->GetBlockCount(), 1u);
    handles.push_back(std::make_unique<TURLHandle>(url));
    EXPECT_EQ(TURLHandle::GetTable()->GetBlockCount(), 2u);
    // Slot 7 of block 0 is freed and then taken by the next handle. The count is 513 - 1 + 1 =
    // 513.
    TURL* const* freed = &TURLHandle::GetTable()->GetBlock(0)[7];
    handles[7].reset();
    TURLHandle next(url);
    EXPECT_EQ(*freed, url);
    EXPECT_EQ(url->GetRefCount(), 513);
}

TEST_F(URLHandleTest, DeletingAnEntryInvalidatesEveryHandleOnce) {
    TURL* url = TSiteURL::CreateURL("/site/a.html", nullptr);
    TURL* other = TSiteURL::CreateURL("/site/b.html", nullptr);
    auto a = std::make_unique<TURLHandle>(url), b = std::make_unique<TURLHandle>(url);
    TURLHandle moved(url);
    // All three slots move to other, so its count becomes 3 and url's becomes 0.
    TURLHandle::ReplaceTableEntry(url, other);
    EXPECT_EQ(moved.GetURL(), other);
    // Never held before: the first slot makes the count 1.
    EXPECT_EQ(other->GetRefCount(), 3);
    EXPECT_EQ(url->GetRefCount(), 0);
    // Deleting voids every slot: the count drops to 0, the handles turn invalid and answer kNil.
    // Destroying them afterwards leaves the count at 0.
    TURLHandle::DeleteTableEntry(other);
    EXPECT_EQ(other->GetRefCount(), 0);
    EXPECT_FALSE(a->IsValid());
    EXPECT_EQ(a->GetURL(), TURLHandle::kNil);
    a.reset();
    b.reset();
    EXPECT_EQ(other->GetRefCount(), 0);
}

TEST(SiteArraysTest, GrowthAndRemoval) {
    // The capacity starts at 0, the first append grows it to 4, and the fifth append grows it to
    // 8.
    TZQArray<TSiteURL*> urls(0);
    EXPECT_EQ(urls.GetCapacity(), 0u);
    auto* a = reinterpret_cast<TSiteURL*>(0x10);
    auto* b = reinterpret_cast<TSiteURL*>(0x20);
    urls.Append(a);
    EXPECT_EQ(urls.GetCapacity(), 4u);
    for (int i = 0; i < 4; ++i)
        urls.Append(b);
    EXPECT_EQ(urls.GetCapacity(), 8u);
    TZQArray<TSiteURL*> pair(0);
    pair.Append(a);
    pair.Append(a);
    pair.Append(b);
    // Append keeps the duplicate a; AppendIfUnique skips b, which is already present, leaving 3
    // values.
    pair.AppendIfUnique(b);
    EXPECT_EQ(pair.GetNumberOfValues(), 3u);
    {
        TZQArray<TURLHandle> handles(3);
        TURL* url = TSiteURL::CreateURL("/site/a.html", nullptr);
        for (unsigned long i = 0; i < 3; ++i)
            handles[i].SetURL(url);
        EXPECT_EQ(url->GetRefCount(), 3);
        // Shrinking to 1 destroys two handles, so the count drops from 3 to 1.
        handles.Resize(1);
        EXPECT_EQ(url->GetRefCount(), 1);
    }
    // This test uses no fixture, so it cleans the tables itself.
    TURLHandle::NukeTable();
    TURL::ResetURLTable();
}

TEST(DirectoryIteratorTest, EntriesWithoutHiddenOnesAndNothingForAMissingFolder) {
    ScratchFolder scratch;
    ScratchFolder::Put(scratch.Path("a.html"), "a");
    ScratchFolder::Put(scratch.Path(".hidden"), "h");
    std::filesystem::create_directory(scratch.Path("images"));
    TDirectoryIterator entries(scratch.Path().c_str());
    std::map<std::string, int> seen;
    int folder = -1;
    // Names starting with a dot are skipped, and folder is set to 1 for a directory and 0 for a
    // file.
    while (const char* name = entries.Next(folder))
        seen[name] = folder;
    EXPECT_EQ(seen, (std::map<std::string, int>{{"a.html", 0}, {"images", 1}}));
    TDirectoryIterator missing(scratch.Path("none").c_str());
    // A missing folder yields nothing and sets folder to 0.
    EXPECT_EQ(missing.Next(folder), nullptr);
    EXPECT_EQ(folder, 0);
}
