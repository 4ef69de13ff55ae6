/*
 * Tests TURLHandle and the tables behind it. Handles made from the same text share one
 * reference-counted TURL, and each has its own serial unless it was copied. Empty and deleted
 * handles answer empty values, and over-long text gives no URL. Further cases cover placeholder
 * URLs for unsaved documents, deleting a parentless URL with its last handle, slot reuse in the
 * handle table, moving or deleting every handle of a URL, the table dump and the forwarding of
 * modification dates. URLTest tears the tables down after each test.
 */
#include "editor/foundation/urls/url_handle.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/urls/tests/url_fixture.h"
#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/url_table.h"
#include "testing/scratch_folder.h"

TEST_F(URLTest, HandlesOfOneTextShareTheURL)
{
    TURLHandle a("http://h/x/page.html", nullptr);
    TURLHandle b("http://h/x/page.html", nullptr);
    ASSERT_NE(a.GetURL(), nullptr);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetURL()->GetRefCount(), 2);
    // Handles built from text each get their own serial, while a copy shares the serial of its
    // source.
    EXPECT_NE(a.GetSerial(), b.GetSerial());
    TURLHandle c(b);
    EXPECT_EQ(c.GetSerial(), b.GetSerial());
    EXPECT_EQ(a.GetURL()->GetRefCount(), 3);
    // Self-assignment leaves the reference count at 3 instead of dropping and re-adding a
    // reference.
    a = a;
    EXPECT_EQ(a.GetURL()->GetRefCount(), 3);
    EXPECT_TRUE(a.IsValid());
    EXPECT_TRUE(a.GetFile() == "page.html");
    EXPECT_EQ(a.GetType(), 'html');
    EXPECT_EQ(Text(a.GetAsString()), "http://h/x/page.html");
}

TEST_F(URLTest, EmptyHandlesAnswerEmptyValues)
{
    TURLHandle empty;
    EXPECT_EQ(empty.GetURL(), nullptr);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(empty == TURLHandle::kEmpty);
    EXPECT_TRUE(empty.GetFile().IsEmpty());
    EXPECT_EQ(empty.GetType(), kUnknownKind);
    EXPECT_EQ(empty.GetAsString(), nullptr);
    EXPECT_EQ(empty.GetAsFilename(), nullptr);
    TURLHandle page("/site/p.html", nullptr);
    // An empty handle gives null relative to anything, but relative to an empty handle the page
    // gives its full file URL.
    EXPECT_EQ(empty.GetRelativeTo(page), nullptr);
    EXPECT_EQ(Text(page.GetRelativeTo(empty)), "file:///site/p.html");
}

TEST_F(URLTest, TooLongTextGivesAnEmptyHandle)
{
    // 2048 characters is too long, and the 2047 below fits.
    std::string text(2048, 'x');
    TURLHandle exact(text.c_str(), nullptr);
    EXPECT_EQ(exact.GetURL(), nullptr);
    // 900 blanks escape to three characters each, 2700 in all, which is over the limit even though
    // the raw text is short.
    std::string blanks(900, ' ');
    TURLHandle grown(blanks.c_str(), nullptr);
    EXPECT_EQ(grown.GetURL(), nullptr);
    text.pop_back();
    TURLHandle fits(text.c_str(), nullptr);
    ASSERT_NE(fits.GetURL(), nullptr);
    EXPECT_EQ(fits.GetFile().Length(), 2047u);
}

TEST_F(URLTest, UnsavedDocumentsHoldPlaceholders)
{
    TURLHandle doc;
    doc.SetUnsetURL();
    ASSERT_NE(doc.GetURL(), nullptr);
    char expected[64];
    // The placeholder path carries the serial of the document's handle.
    snprintf(expected, sizeof expected, "/___Unset_URL_%d___.html", doc.GetSerial());
    EXPECT_EQ(Text(doc.GetURL()->GetServerString(1)), expected);
    EXPECT_FALSE(doc.IsValid());
    TURLHandle copy(doc);
    EXPECT_FALSE(copy.IsValid());
    // Setting a handle to the URL it already has returns 0.
    EXPECT_EQ(copy.SetURL(copy.GetURL()), 0);
    // Another handle on the placeholder URL is valid: the serial names the document.
    TURLHandle other(doc.GetURL());
    EXPECT_TRUE(other.IsValid());

    TURLHandle saved("/home/u/page.html", nullptr);
    // Pointing the copy at a real URL gives it a new, nonzero serial and makes it valid, while the
    // original handle stays on the placeholder.
    int32_t serial = copy.SetURL(saved.GetURL());
    EXPECT_NE(serial, 0);
    EXPECT_EQ(copy.GetSerial(), serial);
    EXPECT_TRUE(copy.IsValid());
    EXPECT_FALSE(doc.IsValid());
}

TEST_F(URLTest, LastHandleDeletesAParentlessURL)
{
    TURL* first;
    {
        TURLHandle h("/x.html", nullptr);
        first = h.GetURL();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetParent(), nullptr);
        EXPECT_EQ(TURL::GetURL("/x.html", nullptr), first);
    }
    // The last handle went out of scope, so the parentless URL is gone from the table.
    EXPECT_EQ(TURL::GetURL("/x.html", nullptr), nullptr);
    TURLHandle again("/x.html", nullptr);
    EXPECT_NE(again.GetURL(), nullptr);
    // A URL with a parent stays in the table without handles.
    TURL* kept;
    {
        // This URL has a parent, so it stays in the table with a count of 0.
        TURLHandle h("/dir/y.html", nullptr);
        kept = h.GetURL();
    }
    EXPECT_EQ(TURL::GetURL("/dir/y.html", nullptr), kept);
    EXPECT_EQ(kept->GetRefCount(), 0);
}

TEST_F(URLTest, HandleTableGrowsByBlocksAndReusesSlots)
{
    TURL* url = TURL::CreateURL("/site/a.html", nullptr);
    std::vector<std::unique_ptr<TURLHandle>> handles;
    // 513 handles take one more slot than the first block's 512: slots 0 to 511 are adjacent, and
    // the 513th lies outside that block.
    for (int i = 0; i < 513; ++i)
        handles.push_back(std::make_unique<TURLHandle>(url));
    EXPECT_EQ(url->GetRefCount(), 513);
    TURL* const* firstSlot = handles[0]->GetSlot();
    TURL* const* lastSlot = handles[512]->GetSlot();
    EXPECT_EQ(firstSlot + 511, handles[511]->GetSlot());
    EXPECT_NE(firstSlot + 512, lastSlot);
    handles[0].reset();
    TURLHandle next(url);
    // The slot freed by the first handle is the first one reused.
    EXPECT_EQ(next.GetSlot(), firstSlot);
    EXPECT_EQ(url->GetRefCount(), 513);
    // Freed slots are taken lowest first, across blocks, whatever the order they were freed in.
    TURL* const* middle = handles[300]->GetSlot();
    handles[512].reset();
    handles[300].reset();
    // The three new handles take slot 300, then the freed slot in the second block, then the slot
    // right after it.
    TURLHandle first(url), second(url), third(url);
    EXPECT_EQ(first.GetSlot(), middle);
    EXPECT_EQ(second.GetSlot(), lastSlot);
    EXPECT_EQ(third.GetSlot(), lastSlot + 1);
}

TEST_F(URLTest, ReplaceTableEntryMovesEveryHandle)
{
    TURLHandle a("/site/old.html", nullptr), b("/site/old.html", nullptr);
    TURLHandle c("/site/new.html", nullptr);
    TURL* from = a.GetURL();
    TURL* to = c.GetURL();
    // Every handle on from now points to to; the counts move with them, 3 on to and 0 on from.
    TURLHandle::ReplaceTableEntry(from, to);
    EXPECT_EQ(a.GetURL(), to);
    EXPECT_EQ(b.GetURL(), to);
    EXPECT_EQ(to->GetRefCount(), 3);
    EXPECT_EQ(from->GetRefCount(), 0);
    EXPECT_TRUE(a.GetFile() == "new.html");
}

TEST_F(URLTest, DeletedEntriesAndATornDownTableAreSafe)
{
    TURLHandle a("/site/p.html", nullptr);
    TURLHandle b(a);
    TURL* url = a.GetURL();
    // The handles on the URL now point at kDeletedURL, and the URL's count drops to 0.
    TURLHandle::DeleteTableEntry(url);
    EXPECT_EQ(a.GetURL(), TURLHandle::kDeletedURL);
    EXPECT_FALSE(a.IsValid());
    EXPECT_TRUE(a.GetFile().IsEmpty());
    EXPECT_EQ(url->GetRefCount(), 0);

    auto late = std::make_unique<TURLHandle>("http://h/x.html", nullptr);
    // A handle that outlives both tables can still be asked IsValid and then be destroyed.
    TURLHandle::NukeTable();
    TURL::Done();
    EXPECT_FALSE(late->IsValid());
    late.reset();
}

TEST_F(URLTest, DumpListsEveryURLWithItsCountAndTree)
{
    ScratchFolder scratch;
    TURLHandle page("http://h/a/b.html", nullptr);
    std::string present = scratch.Path("present.htm");
    ScratchFolder::Put(present, "x");
    TURLHandle here(present.c_str(), nullptr);
    std::string path = scratch.Path("dump.txt");
    TURL::DumpURLTable(path.c_str());
    std::string dump = ScratchFolder::Contents(path);
    EXPECT_EQ(dump.rfind("!table\n", 0), 0u);
    // A remote page that is not on disk is listed with err=Missing, while the file that exists has
    // no error.
    EXPECT_NE(dump.find("\"http://h/a/b.html\" [1] err=Missing\n"), std::string::npos);
    EXPECT_NE(dump.find("/present.htm\" [1]\n"), std::string::npos);
    EXPECT_NE(dump.find("\"http://h/\"\n"), std::string::npos);
    EXPECT_NE(dump.find("  service: http\n"), std::string::npos);
    EXPECT_NE(dump.find("\"http:b.html\"\n  host: \n  service: http\n  port: 0\n  parent: "), std::string::npos);
    // The dump ends with a 0 line.
    EXPECT_EQ(dump.substr(dump.size() - 2), "0\n");
}

TEST_F(URLTest, HandlesForwardTheFileFacts)
{
    ScratchFolder scratch;
    std::string path = scratch.Path("facts.htm");
    ScratchFolder::Put(path, "");
    TURLHandle file(path.c_str(), nullptr);
    ASSERT_NE(file.GetURL(), nullptr);
    file.UpdateModDate();
    EXPECT_TRUE(file.CheckModDateCurrent());
    // Setting a fixed old date on the file makes the stored date out of date.
    struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_FALSE(file.CheckModDateCurrent());
    // The first update after the change returns 0, and a second returns 1 once the stored date
    // matches the file.
    EXPECT_EQ(file.UpdateModDate(), 0);
    EXPECT_EQ(file.UpdateModDate(), 1);
    TURLHandle empty;
    // A handle with no URL answers 0 to both calls.
    EXPECT_EQ(empty.UpdateModDate(), 0);
    EXPECT_EQ(empty.CheckModDateCurrent(), 0);
}
