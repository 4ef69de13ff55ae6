/*
 * Tests for range lists, for the store of received bytes that backs a progressive file, and for
 * progressive files read through a test source that delivers bytes on request. Range lists cut
 * long ranges into pieces of at most 30000 bytes and support subtraction, uncovered parts and
 * difference, which the store and file use to work out what is still missing. The store keeps
 * pieces pushed in any order, stops at a final push, and, when full, gives up its oldest bytes
 * first. Progressive files wait for, or refuse at once, bytes not yet delivered, with stop,
 * time-out and nested-read rules, and a whole document can still be opened from bytes delivered in
 * a shuffled order.
 */
#include <string.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "doclib/support/io/file_system.h"
#include "doclib/support/io/progressive_file.h"
#include "doclib/support/io/range_list.h"
#include "doclib/support/io/received_data.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/object_layer_fixture.h"
#include "doclib/tests/progressive_source.h"
#include "qk_atoms.h"
#include "testing/pdf_builder.h"

namespace {

using Ranges = std::vector<std::pair<int32_t, int32_t>>;

// Copies the list's items, in stored order, into pairs that can be compared with expected values.
Ranges ItemsOf(const QKRangeList* list) {
  Ranges out;
  for (int32_t i = 0; i < QKRangeListCount(list); i++) out.push_back({list->items[i].offset, list->items[i].length});
  return out;
}

QKRangeList* ListOf(const Ranges& ranges) {
  QKRangeList* list = QKRangeListNew();
  for (auto [o, n] : ranges) QKRangeListAdd(list, o, n);
  return list;
}

// Ranges that follow each other without a gap, joined.
Ranges Joined(const Ranges& ranges) {
  Ranges out;
  for (auto [o, n] : ranges) {
    if (!out.empty() && out.back().first + out.back().second == o) out.back().second += n;
    else out.push_back({o, n});
  }
  return out;
}

std::string Pattern(size_t n) {
  std::string s(n, 0);
  // A byte pattern with no short period, so a copy taken from the wrong offset does not match.
  for (size_t i = 0; i < n; i++) s[i] = char(i * 7 + i / 251);
  return s;
}

TEST(RangeListTest, AddCutsIntoPiecesAndTheListGrowsWithoutLosingItems) {
  QKRangeList* list = QKRangeListNew();
  // 70000 bytes are stored as pieces of at most 30000, and the zero-length add after it is
  // ignored.
  QKRangeListAdd(list, 5, 70000);
  QKRangeListAdd(list, 1, 0);
  EXPECT_EQ(ItemsOf(list), (Ranges{{5, 30000}, {30005, 30000}, {60005, 10000}}));
  // 100 more items force the list to grow; the Get at index 102 shows that no item was lost along
  // the way.
  for (int32_t i = 0; i < 100; i++) QKRangeListAdd(list, 100000 + i, 1);
  ASSERT_EQ(QKRangeListCount(list), 103);
  int32_t offset, length;
  EXPECT_TRUE(QKRangeListGet(list, 102, &offset, &length));
  EXPECT_EQ(offset, 100099);
  // Indexes outside 0 to count-1 return false, with -1 as well as 103.
  EXPECT_FALSE(QKRangeListGet(list, 103, &offset, &length));
  EXPECT_FALSE(QKRangeListGet(list, -1, &offset, &length));
  QKRangeListRemoveItem(list, 30005, 30000);
  // Only an exact offset and length is removed: {7,7} matches no item, so the count drops by the
  // one match.
  QKRangeListRemoveItem(list, 7, 7);
  EXPECT_EQ(QKRangeListCount(list), 102);
  EXPECT_EQ(list->items[1].offset, 60005);
  QKRangeListClear(list);
  EXPECT_EQ(QKRangeListCount(list), 0);
  QKRangeListFree(list);
  // Freeing a null list is accepted.
  QKRangeListFree(nullptr);
}

TEST(RangeListTest, SubtractKeepsThePartsOutsideTheRange) {
  struct Case {
    Ranges before;
    std::pair<int32_t, int32_t> removed;
    Ranges after;
  } cases[] = {
      {{{0, 30}}, {10, 10}, {{0, 10}, {20, 10}}},
      {{{10, 10}}, {0, 40}, {}},
      {{{0, 15}, {25, 10}, {50, 5}}, {10, 20}, {{0, 10}, {30, 5}, {50, 5}}},
      {{{0, 10}}, {10, 5}, {{0, 10}}},
      {{{5, 10}}, {5, 10}, {}},
  };
  for (const Case& c : cases) {
    QKRangeList* list = ListOf(c.before);
    QKRangeListSubtract(list, c.removed.first, c.removed.second);
    EXPECT_EQ(ItemsOf(list), c.after) << c.removed.first << "+" << c.removed.second;
    QKRangeListFree(list);
  }
}

TEST(RangeListTest, UncoveredPartsDifferenceAndUnion) {
  QKRangeList* covered = ListOf({{10, 10}, {30, 10}});
  QKRangeList* out = QKRangeListNew();
  // The parts of 0 to 50 that the covered list leaves out are its gaps before, between and after
  // its two items.
  ASSERT_TRUE(QKRangeListAddUncovered(covered, out, 0, 50));
  EXPECT_EQ(ItemsOf(out), (Ranges{{0, 10}, {20, 10}, {40, 10}}));

  QKRangeList* ranges = ListOf({{12, 4}, {18, 20}});
  // The result replaces what out held before: {12,4} lies inside {10,10}, and only 20 to 30 of
  // {18,20} is outside both covered items.
  ASSERT_TRUE(QKRangeListDifference(covered, ranges, out));
  EXPECT_EQ(ItemsOf(out), (Ranges{{20, 10}}));

  // One list on both sides makes a union: only what was not there is added.
  ASSERT_TRUE(QKRangeListAddUncovered(covered, covered, 15, 20));
  EXPECT_EQ(ItemsOf(covered), (Ranges{{10, 10}, {30, 10}, {20, 10}}));
  for (auto* l : {covered, out, ranges}) QKRangeListFree(l);
}

class ReceivedDataTest : public ObjectLayerTest {
 protected:
  void SetUp() override {
    ObjectLayerTest::SetUp();
    holder_ = QKFileDataMapNew(nullptr);
    ASSERT_NE(holder_, nullptr);
  }
  void TearDown() override {
    QKFileDataMapFree(holder_);
    ObjectLayerTest::TearDown();
  }
  void Put(const std::string& bytes, int32_t offset, bool final = false) {
    // Pushes from offset to the end of the bytes, with data taken from the same offset of the full
    // file.
    QKFileDataMapPut(holder_->map, bytes.data() + offset, offset, int32_t(bytes.size()) - offset, final);
  }
  void Put(const std::string& bytes, int32_t offset, int32_t length, bool final = false) {
    QKFileDataMapPut(holder_->map, bytes.data() + offset, offset, length, final);
  }
  Ranges Missing(int32_t offset, int32_t length) {
    QKRangeList* asked = ListOf({{offset, length}});
    QKRangeList* out = QKRangeListNew();
    // Asks the store which parts of one range it lacks, and returns them as pairs.
    QKFileDataMapMissing(holder_->map, asked, out);
    Ranges r = ItemsOf(out);
    QKRangeListFree(asked);
    QKRangeListFree(out);
    return r;
  }
  std::string Copy(int32_t offset, int32_t length) {
    std::string out(size_t(length), '\0');
    // The string is cut to the count actually copied, which stops at the first byte not stored.
    out.resize(size_t(QKFileDataMapCopy(holder_->map, out.data(), offset, length)));
    return out;
  }
  QKFileDataHolder* holder_ = nullptr;
};

TEST_F(ReceivedDataTest, PiecesInAnyOrderAndTwiceReadBackAsTheFile) {
  const std::string file = Pattern(100000);
  Put(file, 60000, 20000);
  Put(file, 10000, 5000);
  EXPECT_EQ(Joined(Missing(0, 100000)), (Ranges{{0, 10000}, {15000, 45000}, {80000, 20000}}));
  // Nothing is stored at 0 yet, so the copy is empty instead of failing.
  EXPECT_EQ(Copy(0, 100), "");
  // Copying from 12000 stops at 15000, where the stored piece ends, so it returns 3000 bytes.
  EXPECT_EQ(Copy(12000, 10000), file.substr(12000, 3000));
  // The second push of stored bytes only advances; a push across old and new bytes fills the gap.
  Put(file, 10000, 5000);
  Put(file, 0, 70000);
  Put(file, 70000, 30000);
  // After every part has been pushed, nothing is missing and the whole file reads back.
  EXPECT_EQ(Missing(0, 100000), Ranges{});
  EXPECT_EQ(Copy(0, 100000), file);
  EXPECT_EQ(Copy(99990, 100), file.substr(99990));
}

TEST_F(ReceivedDataTest, AFinalPushEndsTheFileThere) {
  const std::string file = Pattern(1000);
  Put(file, 600, 200);
  // A final push ends the file at 300, so the piece already stored at 600 is no longer read.
  Put(file, 0, 300, true);
  EXPECT_EQ(Copy(0, 1000), file.substr(0, 300));
  // With the file ending at 300, nothing between 300 and 1000 counts as missing.
  EXPECT_EQ(Missing(0, 1000), Ranges{});
  Put(file, 500, 100);  // past the end now: not stored
  EXPECT_EQ(Copy(500, 100), "");
}

TEST_F(ReceivedDataTest, WhenTheCacheIsFullTheOldestBytesAreGivenUpAndReportedMissing) {
  const std::string file = Pattern(4500000);
  for (int32_t at : {0, 1500000, 3000000}) {
    // Three pushes of 1.5 million bytes are 4.5 million in all, more than the cache holds.
    Put(file, at, 1500000);
    // 40 ms is more than two ticks of 16 ms, so each push gets a later stamp than the one before
    // it.
    usleep(40000);  // stamps are in ticks of 16 ms: later pushes must be younger
  }
  // The cache holds 4,096,000 bytes at most: the first push, the oldest, had to go.
  EXPECT_EQ(Joined(Missing(0, 4500000)), (Ranges{{0, 1500000}}));
  EXPECT_EQ(Copy(3000000, 1500000), file.substr(3000000));
  EXPECT_EQ(Copy(1500000, 1500000), file.substr(1500000, 1500000));
  // The bytes given up arrive again and are kept.
  Put(file, 0, 1500000);
  EXPECT_EQ(Copy(0, 1500000), file.substr(0, 1500000));
}

TEST_F(ReceivedDataTest, AHugePushThatFindsNoRoomIsRefused) {
  const std::string file = Pattern(4500000);
  Put(file, 0, 2000000);
  // 2.5 million bytes do not fit beside the 2 million stored; the push is refused with
  // fileErrGeneral, and the older bytes stay.
  EXPECT_EQ(CodeRaisedBy([&] { Put(file, 2000000, 2500000); }), fileErrGeneral);
  EXPECT_EQ(Joined(Missing(0, 4500000)), (Ranges{{2000000, 2500000}}));
  EXPECT_EQ(Copy(0, 2000000), file.substr(0, 2000000));
  // A smaller push fits and is kept, and a copy across both pieces reads without a break.
  Put(file, 2000000, 1000000);
  EXPECT_EQ(Copy(1999000, 2000), file.substr(1999000, 2000));
}

class ProgressiveFileTest : public ObjectLayerTest {
 protected:
  QKFile* Open(ProgressiveSource& source) {
    QKFile* file = nullptr;
    // The file is opened through the test source's file system, so reads go through the
    // progressive path, which the check below asserts.
    EXPECT_EQ(QKFileSysOpenFile(ProgressiveSource::FileSys(), source.Path(), kQKFileRead, &file), 0);
    EXPECT_TRUE(QKFileIsProgressive(file));
    return file;
  }
  std::string Read(QKFile* file, int32_t at, int32_t count, QKErrorCode* code = nullptr) {
    std::string out(size_t(count), '\0');
    int32_t n = 0;
    // The seek and read both run inside CodeRaisedBy, so a raised code ends the read and leaves n
    // at 0.
    QKErrorCode raised = CodeRaisedBy([&] {
      QKFileSetPos(file, at);
      n = QKFileRead(file, out.data(), count);
    });
    if (code) *code = raised;
    else EXPECT_EQ(raised, 0);
    out.resize(size_t(n));
    return out;
  }
};

TEST_F(ProgressiveFileTest, AReadWaitsForWhatItAsksAndReadsNothingDirectly) {
  ProgressiveSource source(Pattern(200000));
  QKFile* file = Open(source);
  EXPECT_EQ(Read(file, 1000, 50000), source.Bytes().substr(1000, 50000));
  EXPECT_EQ(QKFileGetPos(file), 51000);
  // The 50000 bytes asked from 1000 are sent as requests of at most 30000 bytes: 1000 to 31000 and
  // 31000 to 51000.
  EXPECT_EQ(source.Requested(), (Ranges{{1000, 30000}, {31000, 20000}}));
  // Bytes that have arrived are read without asking again.
  const int calls = source.requestCalls;
  EXPECT_EQ(Read(file, 2000, 100), source.Bytes().substr(2000, 100));
  EXPECT_EQ(source.requestCalls, calls);
  // A read that waits longer than the cache can hold at once still completes.
  EXPECT_EQ(Read(file, 0, 200000), source.Bytes());
  // Every byte came from deliveries, none from reading the source directly.
  EXPECT_EQ(source.directReads, 0);
  EXPECT_EQ(QKFileClose(file), 0);
}

TEST_F(ProgressiveFileTest, ReadsAtAndAcrossTheKnownLength) {
  ProgressiveSource source(Pattern(1000));
  QKFile* file = Open(source);
  EXPECT_EQ(Read(file, 990, 100), source.Bytes().substr(990));
  EXPECT_EQ(QKFileGetPos(file), 1000);
  // A read that starts past the known length of 1000 returns nothing and leaves the position at
  // 1000.
  EXPECT_EQ(Read(file, 1200, 10), "");
  EXPECT_EQ(QKFileGetPos(file), 1000);
  QKFileClose(file);
}

TEST_F(ProgressiveFileTest, NoWaitReadsFailAtOnceAndAskOnlyOnce) {
  ProgressiveSource source(Pattern(5000));
  source.onYield = [] {};
  QKFile* file = Open(source);
  // With this mode flag a read of bytes not yet there yields once and then fails with
  // fileErrBytesNotReady.
  QKFileSetModeFlag(file, 1);
  QKErrorCode code;
  Read(file, 100, 200, &code);
  EXPECT_EQ(code, fileErrBytesNotReady);
  EXPECT_EQ(source.yields, 1);
  EXPECT_EQ(source.requestCalls, 1);
  // With this mode the read fails without yielding, so the yield count stays at 1.
  QKFileSetMode(file, 1, 1);  // no yield before failing
  Read(file, 100, 200, &code);
  EXPECT_EQ(code, fileErrBytesNotReady);
  EXPECT_EQ(source.yields, 1);
  EXPECT_EQ(source.requestCalls, 1);  // already asked for and not delivered: not asked again
  // Delivering what was asked for lets the same read succeed.
  source.DeliverRequested();
  EXPECT_EQ(Read(file, 100, 200), source.Bytes().substr(100, 200));
  QKFileClose(file);
}

TEST_F(ProgressiveFileTest, AStopIsStickyAndANestedReadIsBlocked) {
  ProgressiveSource source(Pattern(5000));
  QKFile* file = Open(source);
  EXPECT_EQ(Read(file, 0, 100), source.Bytes().substr(0, 100));

  QKErrorCode nested = 0;
  source.onYield = [&] {
    char b[4];
    // A read started from inside the yield of another read is refused with fileErrReadBlocked; the
    // outer read then gets its bytes.
    nested = CodeRaisedBy([&] { QKFileRead(file, b, 4); });
    source.DeliverRequested();
  };
  EXPECT_EQ(Read(file, 1000, 100), source.Bytes().substr(1000, 100));
  EXPECT_EQ(nested, fileErrReadBlocked);

  source.stopped = true;
  QKErrorCode code;
  Read(file, 0, 100, &code);
  EXPECT_EQ(code, fileErrUserRequestedStop);
  source.stopped = false;
  // The stop outlasts the source's flag being cleared: the next read fails the same way.
  Read(file, 0, 100, &code);
  EXPECT_EQ(code, fileErrUserRequestedStop);
  QKFileRequestBytes(file, std::vector<int32_t>{2000, 10}.data(), 1);
  EXPECT_EQ(source.requestCalls, 2);  // a stopped file asks for nothing more
  QKFileClose(file);
}

TEST_F(ProgressiveFileTest, BytesThatNeverArriveEndInATimeOut) {
  ProgressiveSource source(Pattern(5000));
  QKFile* file = Open(source);
  // Nothing is ever delivered; each yield lets five minutes and a second pass.
  source.onYield = [&] { file->lastArrival -= 301; };
  for (int16_t noWait : {0, 1}) {
    SCOPED_TRACE(noWait);
    QKFileSetModeFlag(file, noWait);
    QKErrorCode code;
    EXPECT_EQ(Read(file, 100, 200, &code), "");
    EXPECT_EQ(code, fileErrIOTimeout);
    // The time-out sets bit 2 of the state flags, with or without the no-wait flag.
    EXPECT_TRUE(file->stateFlags & 2);
  }
  // After the first time-out, the second pass fails without a new yield or request.
  EXPECT_EQ(source.yields, 1);
  EXPECT_EQ(source.requestCalls, 1);
  // What arrives late is still read.
  source.onYield = [] {};
  // Bytes pushed after a time-out are still read.
  source.Push(0, 5000);
  EXPECT_EQ(Read(file, 100, 200), source.Bytes().substr(100, 200));
  QKFileClose(file);
}

TEST_F(ProgressiveFileTest, RequestsLeaveOutWhatArrivedOrWasAskedAndDropsTellTheClient) {
  ProgressiveSource source(Pattern(10000));
  QKFile* file = Open(source);
  std::vector<int32_t> ranges = {0, 100, 9990, 500};
  QKFileRequestBytes(file, ranges.data(), 2);
  // The second range, 9990 plus 500, is clipped at the 10000-byte length to 10 bytes.
  EXPECT_EQ(source.Requested(), (Ranges{{0, 100}, {9990, 10}}));
  source.Push(0, 50);
  QKFileRequestBytes(file, std::vector<int32_t>{0, 300}.data(), 1);
  // 0 to 100 was already asked for, so only 100 to 300 is requested.
  EXPECT_EQ(source.Requested().back(), std::make_pair(100, 200));
  QKFileDropRequests(file);
  EXPECT_EQ(source.drops, 1);
  // After the withdrawal, the ranges still missing are asked for again.
  QKFileRequestBytes(file, std::vector<int32_t>{0, 300}.data(), 1);
  // After the drop, 50 to 300 is asked for: 0 to 50 arrived, and the earlier requests no longer
  // count.
  EXPECT_EQ(source.Requested().back(), std::make_pair(50, 250));
  QKFileClose(file);
}

TEST_F(ProgressiveFileTest, ADocumentOpensFromBytesDeliveredInAShuffledOrder) {
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R", true);
  const std::string path = Write("whole.pdf", b.Text());
  ObxDocOpenParams whole = {sizeof whole, 0, nullptr, const_cast<char*>(path.c_str()), nullptr};
  // The same bytes opened from a disk file give the objects to compare against.
  ObxDoc* expected = ObxDocOpenWithParams(&whole);
  for (unsigned seed = 1; seed <= 20; seed++) {
    // Each seed gives the source a different shuffled order of delivery.
    ProgressiveSource source(b.Text(), seed);
    ObxDocOpenParams p = {sizeof p, 0, ProgressiveSource::FileSys(), source.Path(), nullptr};
    ObxDoc* doc = nullptr;
    ASSERT_EQ(CodeRaisedBy([&] { doc = ObxDocOpenWithParams(&p); }), 0) << seed;
    ASSERT_EQ(ObxDocObjectCount(doc), ObxDocObjectCount(expected));
    // Objects are compared by type, from number 1 up, which shows that every object parsed as the
    // whole file has it.
    for (int32_t n = 1; n < ObxDocObjectCount(doc); n++) {
      ObxObj got = ObxDocGetIndirect(doc, n), want = ObxDocGetIndirect(expected, n);
      EXPECT_EQ(ObxObjGetType(got), ObxObjGetType(want)) << "object " << n << " seed " << seed;
    }
    ObxObj pages = ObxDictGet(ObxDocGetRoot(doc), QKAtomFromString("Pages"));
    // The root's page tree must report the sample's 2 pages.
    EXPECT_EQ(ObxIntegerValue(ObxDictGet(pages, QKAtomFromString("Count"))), 2);
    EXPECT_EQ(source.directReads, 0);
    ObxDocClose(doc);
  }
  ObxDocClose(expected);
}

}  // namespace
