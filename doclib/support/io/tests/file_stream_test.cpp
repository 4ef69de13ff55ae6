/*
 * Tests for the file layer over the POSIX file system and the byte streams stacked on open files,
 * memory blocks and caller procedures. A counting file system copies the built-in POSIX table and
 * swaps in setPos, read, write and getName, so a test can check how many calls reach the disk. The
 * global counters are zeroed in SetUp before each test and compared after the calls under test.
 * The tests cover registry names, open, reopen, rename and sync failures, the mapping of errno
 * values to error texts, temporary and device-independent path names, and how stream buffering
 * meets the calls beneath it.
 */
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "doclib/support/core/error_texts.h"
#include "doclib/support/io/posix_file_system.h"
#include "doclib/support/io/stream.h"
#include "doclib/tests/object_layer_fixture.h"
#include "qk_atoms.h"
#include "qk_memory.h"

namespace {

// A file system that forwards to the built-in one and counts what reaches it.
struct Counts {
  // Each counter is bumped by one of the forwarding procedures below, before the POSIX call, so a
  // call counts even if the disk call fails.
  int setPos = 0;
  int reads = 0;
  int writes = 0;
} gCounts;

QKErrorCode countingSetPos(QKMDFile h, int32_t p) {
  gCounts.setPos++;
  return QKPosixFileSys()->setPos(h, p);
}
int32_t countingRead(void* b, int32_t s, int32_t n, QKMDFile h, QKErrorCode* e) {
  gCounts.reads++;
  return QKPosixFileSys()->read(b, s, n, h, e);
}
int32_t countingWrite(const void* b, int32_t s, int32_t n, QKMDFile h, QKErrorCode* e) {
  gCounts.writes++;
  return QKPosixFileSys()->write(b, s, n, h, e);
}
// Gives the copy its own name, so the registry can tell it from the POSIX table it was copied
// from.
QKAtom countingName() { return QKAtomFromString("Counting"); }

QKFileSys MakeCountingFileSys() {
  // A copy of the POSIX table keeps every other entry, so open, close and the rest still reach the
  // disk without being counted.
  QKFileSys fs = *QKPosixFileSys();
  fs.setPos = countingSetPos;
  fs.read = countingRead;
  fs.write = countingWrite;
  fs.getName = countingName;
  return fs;
}

class FileStreamTest : public ObjectLayerTest {
 protected:
  void SetUp() override {
    ObjectLayerTest::SetUp();
    // Zeroing here keeps counts from an earlier test out of this one; tests that want a narrower
    // window reset a single counter after opening.
    gCounts = {};
    counting_ = MakeCountingFileSys();
  }
  // A null fs passes null to QKFileSysOpenFile, which the tests use for the default file system;
  // the EXPECT records a failed open, but the null file is still returned.
  QKFile* Open(const std::string& path, uint16_t mode, QKFileSys* fs = nullptr) {
    QKFile* f = nullptr;
    EXPECT_EQ(QKFileSysOpenFile(fs, const_cast<char*>(path.c_str()), mode, &f), 0);
    return f;
  }
  QKFileSys counting_;
};

TEST_F(FileStreamTest, RegistryRefusesASecondFileSystemOfTheSameName) {
  // The twin is a byte-for-byte copy with the same getName, so refusing it shows that the registry
  // compares names, not table addresses.
  EXPECT_TRUE(QKFileRegisterFileSys(nullptr, &counting_));
  QKFileSys twin = counting_;
  EXPECT_FALSE(QKFileRegisterFileSys(nullptr, &twin));
  EXPECT_EQ(QKFileGetFileSysByName(QKAtomFromString("Counting")), &counting_);
  // The name "DOS" resolves to the default file system, while the lookup by "Counting" returns the
  // registered table itself.
  EXPECT_EQ(QKFileGetFileSysByName(QKAtomFromString("DOS")), QKGetDefaultFileSys());
  EXPECT_TRUE(QKFileUnregisterFileSys(nullptr, &counting_));
  // A second unregister of the same table fails, because the first one already removed it.
  EXPECT_FALSE(QKFileUnregisterFileSys(nullptr, &counting_));
}

TEST_F(FileStreamTest, CallsThatNeedNoFileSystemWorkMakeNoCall) {
  std::string path = Write("a.bin", "0123456789");
  QKFile* f = Open(path, kQKFileRead, &counting_);
  char buf[4];
  // Reads of zero or negative length return 0; the check at the end shows none of these calls
  // reached the file system.
  EXPECT_EQ(QKFileRead(f, buf, 0), 0);
  EXPECT_EQ(QKFileRead(f, buf, -3), 0);
  EXPECT_EQ(QKFileWrite(f, buf, 0), 0);
  // The position is already 0, so this setPos is not passed on; the move to 4 below is the first
  // one that is.
  QKFileSetPos(f, 0);
  EXPECT_EQ(gCounts.reads + gCounts.writes + gCounts.setPos, 0);
  QKFileSetPos(f, 4);
  EXPECT_EQ(gCounts.setPos, 1);
  EXPECT_EQ(QKFileRead(f, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "4567");
  // Reading 4 bytes from position 4 leaves the position at 8, and the end of file is the 10 bytes
  // written.
  EXPECT_EQ(QKFileGetPos(f), 8);
  EXPECT_EQ(QKFileGetEOF(f), 10);
  EXPECT_EQ(QKFileClose(f), 0);
}

TEST_F(FileStreamTest, FailedOpenLeavesNoFile) {
  // A non-null sentinel proves that a failed open writes null into the out parameter instead of
  // leaving it as it was.
  QKFile* f = reinterpret_cast<QKFile*>(1);
  std::string missing = PathOf("missing.pdf");
  QKErrorCode err = QKFileSysOpenFile(nullptr, const_cast<char*>(missing.c_str()), kQKFileRead, &f);
  EXPECT_EQ(err, static_cast<QKErrorCode>(0x400D0002));  // the file does not exist
  EXPECT_EQ(f, nullptr);
  EXPECT_FALSE(QKFileSysIsPathOpen(nullptr, const_cast<char*>(missing.c_str())));
  // A null path fails with the general file error, not with the code for a missing file.
  EXPECT_EQ(QKFileSysOpenFile(nullptr, nullptr, kQKFileRead, &f), fileErrGeneral);
}

TEST_F(FileStreamTest, ReopenAfterCreateKeepsTheBytesAndRenameLeavesItReadOnly) {
  std::string path = PathOf("new.bin");
  QKFile* f = Open(path, kQKFileRead | kQKFileWrite | kQKFileCreate);
  QKFileWrite(f, "hello", 5);
  // Reopening keeps the 5 bytes written while the file was open, so the end of file is 5.
  ASSERT_EQ(QKFileReopen(f, kQKFileRead | kQKFileWrite), 0);
  EXPECT_EQ(QKFileGetEOF(f), 5);
  std::string renamed = PathOf("renamed.bin");
  ASSERT_EQ(QKFileRename(f, const_cast<char*>(renamed.c_str())), 0);
  EXPECT_TRUE(QKFileIsSamePath(f, const_cast<char*>(renamed.c_str()), nullptr));
  // After the rename the handle only reads: a write raises fileErrWrite, while the read below
  // still returns the bytes written before.
  EXPECT_EQ(CodeRaisedBy([&] { QKFileWrite(f, "x", 1); }), fileErrWrite);
  char buf[5];
  QKFileSetPos(f, 0);
  EXPECT_EQ(QKFileRead(f, buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  QKFileClose(f);
  EXPECT_EQ(Read(renamed), "hello");
}

TEST_F(FileStreamTest, AFailedRenameLeavesTheFileReadableWhereItWas) {
  std::string path = PathOf("kept.bin");
  QKFile* f = Open(path, kQKFileRead | kQKFileWrite | kQKFileCreate);
  QKFileWrite(f, "0123456789", 10);
  QKFileSetPos(f, 4);
  std::string nowhere = PathOf("no-such-folder/renamed.bin");
  // The target folder does not exist, so the rename fails; the handle must still read the old
  // file.
  EXPECT_NE(QKFileRename(f, const_cast<char*>(nowhere.c_str())), 0);
  char buf[4];
  // The position is set again, since the test does not count on the failed rename to keep the
  // earlier position.
  QKFileSetPos(f, 4);
  ASSERT_EQ(QKFileRead(f, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "4567");
  QKFileClose(f);
  EXPECT_EQ(Read(path), "0123456789");
}

// The descriptor under the file, closed behind the library's back: every later sync and close of
// the handle fails as a lost write would make them fail.
void LoseDescriptor(QKFile* f) {
  QKMDFile handle = nullptr;
  ASSERT_TRUE(QKFileGetMDFile(f, &handle, nullptr));
  // The test treats the handle as the descriptor plus one, so one is taken off before the
  // descriptor is closed directly with close().
  ASSERT_EQ(close(static_cast<int>(reinterpret_cast<intptr_t>(handle)) - 1), 0);
}

TEST_F(FileStreamTest, FailedSyncsClosesAndRenamesAreReportedWithTheSystemCodes) {
  std::string path = PathOf("synced.bin");
  QKFile* f = Open(path, kQKFileRead | kQKFileWrite | kQKFileCreate);
  QKFileWrite(f, "data", 4);
  // The first flush succeeds while the descriptor is still open, so the later failure comes only
  // from the lost descriptor.
  EXPECT_EQ(CodeRaisedBy([&] { QKFileFlush(f); }), 0);
  LoseDescriptor(f);
  EXPECT_EQ(CodeRaisedBy([&] { QKFileFlush(f); }), static_cast<QKErrorCode>(0x400D0006));  // bad handle
  // A file whose close failed does not take the new name.
  std::string renamed = PathOf("renamed.bin");
  // The rename fails with the same code as the failed flush, and the check below shows no file was
  // made at the new name.
  EXPECT_EQ(QKFileRename(f, const_cast<char*>(renamed.c_str())), static_cast<QKErrorCode>(0x400D0006));
  EXPECT_FALSE(std::filesystem::exists(renamed));
  EXPECT_EQ(Read(path), "data");
  QKFileClose(f);

  // A refused rename raises a code of the system table: here a folder with a file in it.
  std::filesystem::create_directories(PathOf("folder/inside"));
  f = Open(path, kQKFileRead | kQKFileWrite);
  // The target is a folder that holds another folder, so the system refuses the rename and the old
  // path keeps its bytes.
  EXPECT_EQ(QKFileRename(f, const_cast<char*>(PathOf("folder").c_str())), static_cast<QKErrorCode>(0x400D0050));
  QKFileClose(f);
  EXPECT_EQ(Read(path), "data");
}

// Walks errno values 1 to 4095 and skips any value that strerrorname_np has no name for; every
// code made from a named value must report system 13.
TEST(PosixErrorTest, EveryErrnoReadsAsItsOwnConditionOrTheGeneralFailure) {
  struct Mapped {
    int e;
    const char* text;
  };
  const Mapped mapped[] = {
      {ENOENT, "The file does not exist."},
      {ENOTDIR, "The path does not exist."},
      {EMFILE, "Too many open files."},
      {ENFILE, "Too many open files."},
      {EACCES, "Access denied."},
      {EPERM, "Access denied."},
      {EBADF, "Bad file handle."},
      {ENOMEM, "Not enough memory."},
      {EROFS, "You do not have write permission."},
      {EBUSY, "Sharing violation."},
      {ETXTBSY, "Sharing violation."},
      {ENODEV, "Device does not exist."},
      {ENXIO, "Device does not exist."},
      {EEXIST, "File already exists."},
      {EISDIR, "File already exists."},
      {ENOTEMPTY, "File already exists."},
      {EIO, "General failure."},
  };
  char buffer[64];
  int named = 0;
  for (int e = 1; e < 4096; e++) {
    const char* name = strerrorname_np(e);
    if (name == nullptr) continue;
    named++;
    QKErrorCode code = QKPosixError(e);
    ASSERT_EQ(QKErrorSystem(code), 13u) << name;
    std::string text = QKErrorTextProc(code, buffer, sizeof buffer);
    // Rows of the table above must read exactly as their text; several errno values share one
    // text, such as EACCES and EPERM.
    const Mapped* m = std::find_if(std::begin(mapped), std::end(mapped), [&](const Mapped& r) { return r.e == e; });
    if (m != std::end(mapped)) {
      EXPECT_EQ(text, m->text) << name;
    } else {
      // Unmapped: its own number, or the general failure where a row already has that number.
      EXPECT_TRUE(text == "errno " + std::to_string(e) + "." || text == "General failure.") << name << ": " << text;
    }
  }
  // More than 100 named values shows that the loop really tested the mapping, not an almost empty
  // range.
  EXPECT_GT(named, 100);
  // EAGAIN and EPIPE read as the general failure, while ENOSPC keeps its own number in the "errno
  // N." form.
  EXPECT_EQ(std::string(QKErrorTextProc(QKPosixError(EAGAIN), buffer, sizeof buffer)), "General failure.");
  EXPECT_EQ(std::string(QKErrorTextProc(QKPosixError(EPIPE), buffer, sizeof buffer)), "General failure.");
  EXPECT_EQ(std::string(QKErrorTextProc(QKPosixError(ENOSPC), buffer, sizeof buffer)), "errno 28.");
}

TEST_F(FileStreamTest, TemporaryNamesAreNewFilesInTheNamedFolder) {
  std::string near = PathOf("docs.pdf");
  auto* name = static_cast<char*>(QKFileSysGetTempPathName(nullptr, const_cast<char*>(near.c_str())));
  ASSERT_NE(name, nullptr);
  std::string s = name;
  // The name lies in the folder of the given path and starts with "aa"; its length is the folder's
  // length plus 9, which leaves six characters after "/aa".
  EXPECT_EQ(s.substr(0, folder_.size() + 3), folder_ + "/aa");
  EXPECT_EQ(s.size(), folder_.size() + 9);
  EXPECT_TRUE(std::filesystem::exists(s));  // made exclusively, so no other process can take the name
  auto* other = static_cast<char*>(QKFileSysGetTempPathName(nullptr, const_cast<char*>(near.c_str())));
  // A second call while the first file still exists must pick a different name.
  EXPECT_STRNE(name, other);
  QKFileSysRemove(nullptr, name);
  QKFileSysRemove(nullptr, other);
  // Each name is released with QKFileSysReleasePathName after its file is removed.
  QKFileSysReleasePathName(nullptr, name);
  QKFileSysReleasePathName(nullptr, other);
  // With no path to sit near, the name is still made, in a place whose path contains "/Zyro".
  auto* zyro = static_cast<char*>(QKFileSysGetTempPathName(nullptr, nullptr));
  ASSERT_NE(zyro, nullptr);
  EXPECT_NE(std::string(zyro).find("/Zyro"), std::string::npos);
  QKFileSysRemove(nullptr, zyro);
  QKFileSysReleasePathName(nullptr, zyro);
}

TEST_F(FileStreamTest, DeviceIndependentPaths) {
  Write("x.pdf", "x");
  std::filesystem::create_directories(PathOf("a/c"));
  std::string target = PathOf("x.pdf");
  std::string base = PathOf("a/c/y.pdf");
  struct Case {
    std::string path, relativeTo, expected;
  } cases[] = {
      {"/C/a/b/x.pdf", "/C/a/c/y.pdf", "../b/x.pdf"},
      {"/C/x.pdf", "/C/a/b/y.pdf", "../../x.pdf"},
      {"/C/a/b.pdf", "", "/C/a/b.pdf"},
      {"/C/a/b.pdf", "rel/y.pdf", "/C/a/b.pdf"},
      {"dir/file", "", "dir/file"},
  };
  for (const Case& c : cases) {
    char* text = QKFileSysDIPathFromPath(nullptr, const_cast<char*>(c.path.c_str()),
                                         c.relativeTo.empty() ? nullptr : const_cast<char*>(c.relativeTo.c_str()));
    EXPECT_EQ(std::string(text), c.expected) << c.path;
    QKfree(text);
  }
  // The reverse call resolves "../../x.pdf" from the folder a/c back to the real x.pdf.
  char* back = static_cast<char*>(QKFileSysPathFromDIPath(nullptr, "../../x.pdf", const_cast<char*>(base.c_str())));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back), target);
  QKfree(back);
  // A relative path that names no existing file gives null.
  EXPECT_EQ(QKFileSysPathFromDIPath(nullptr, "../../missing.pdf", const_cast<char*>(base.c_str())), nullptr);
  // A leading "/" in front of the absolute platform path maps back to that same platform path.
  char* whole = static_cast<char*>(QKFileSysPathFromDIPath(nullptr, ("/" + target).c_str(), nullptr));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(std::string(whole), target);
  QKfree(whole);
}

TEST_F(FileStreamTest, PathsLongerThanTheOldFixedBuffersWork) {
  std::string deep = folder_;
  while (deep.size() < 600) deep += "/" + std::string(40, 'd');
  std::filesystem::create_directories(deep);
  std::string path = deep + "/file.pdf";
  QKFile* f = Open(path, kQKFileRead | kQKFileWrite | kQKFileCreate);
  ASSERT_NE(f, nullptr);
  QKFileClose(f);
  auto* temp = static_cast<char*>(QKFileSysGetTempPathName(nullptr, const_cast<char*>(path.c_str())));
  ASSERT_NE(temp, nullptr);
  // The temporary name for a file in the deep folder lies in that same folder, so the full long
  // prefix survives.
  EXPECT_EQ(std::string(temp).substr(0, deep.size()), deep);
  QKFileSysRemove(nullptr, temp);
  QKfree(temp);
  // Later tests find ../shared from the folder the run started in.
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(deep);
  // A relative platform path is resolved against the current folder, which was just set to the
  // deep folder.
  auto* full = static_cast<char*>(QKPathFromPlatformPath("file.pdf"));
  EXPECT_EQ(std::string(full), path);
  QKfree(full);
  // The start folder is restored so that tests run later still find ../shared.
  std::filesystem::current_path(started);
}

TEST_F(FileStreamTest, StreamReadsWholeItemsAndUngetsWhereItMay) {
  const char data[] = "0123456789";
  QKStm* s = QKMemStmRdOpen(data, 10);
  char buf[12];
  // Three items of 4 bytes are asked from 10 bytes; only 2 whole items fit, so the last 2 bytes
  // are not counted as an item.
  EXPECT_EQ(QKStmRead(buf, 4, 3, s), 2);
  QKStmClose(s);

  s = QKMemStmRdOpen(data, 10);
  // Pushing back before anything has been read makes the pushed byte the next one, without writing
  // it into the caller's block.
  EXPECT_EQ(QKStmUnget('x', s), 'x');  // nothing buffered: the byte becomes the only one
  EXPECT_EQ(QKStmGetByte(s), 'x');
  EXPECT_EQ(QKStmGetByte(s), '0');
  EXPECT_EQ(QKStmUnget('0', s), '0');
  EXPECT_EQ(QKStmGetByte(s), '0');
  EXPECT_STREQ(data, "0123456789");  // the caller's block is left as it was
  QKStmClose(s);

  s = QKMemStmRdOpen(data, 10);
  QKStmGetByte(s);
  QKStmUnget('0', s);
  // After one byte has been read and pushed back, the stream is at its buffer start with bytes
  // still buffered, so a second push back fails with -1.
  EXPECT_EQ(QKStmUnget('z', s), -1);  // at the buffer start with bytes buffered
  QKStmClose(s);
}

TEST_F(FileStreamTest, FileReadStreamSeeksBackWithoutReadingAgain) {
  std::string path = Write("r.bin", std::string(5000, 'a') + "tail");
  QKFile* f = Open(path, kQKFileRead, &counting_);
  QKStm* s = QKFileStmRdOpen(f, 0);
  char buf[100];
  QKStmRead(buf, 1, 100, s);
  int reads = gCounts.reads;
  // Seeking back to 10 stays inside the buffer already filled, so the next read makes no new call
  // to the file system.
  QKStmSeek(s, 10, 0);
  EXPECT_EQ(QKStmTell(s), 10);
  QKStmRead(buf, 1, 100, s);
  EXPECT_EQ(gCounts.reads, reads);
  // Whence 2 counts from the end: -4 lands on "tail", and a read of 100 returns only those 4
  // bytes.
  QKStmSeek(s, -4, 2);
  EXPECT_EQ(QKStmRead(buf, 1, 100, s), 4);
  EXPECT_EQ(std::string(buf, 4), "tail");
  EXPECT_EQ(QKStmGetLength(s), 5004);
  QKStmClose(s);
  QKFileClose(f);
}

TEST_F(FileStreamTest, FileWriteStreamAppendsAndCloseUpToKeepsTheBase) {
  std::string path = Write("w.bin", std::string(100, '.'));
  QKFile* f = Open(path, kQKFileRead | kQKFileWrite);
  QKStm* base = QKFileStmWrOpen(f, 0);
  QKStmWrite("abc", 1, 3, base);
  QKStmFlush(base);
  // The write stream starts at the end of the 100-byte file, so after 3 bytes the position is 103.
  EXPECT_EQ(QKStmTell(base), 103);
  // A procedure stream stacked over the base stands for a filter.
  QKStm* top = QKCountStmOpen();
  *static_cast<QKStm**>(top->priv) = base;
  QKStmWrite("xyz", 1, 3, top);
  // Closing up to the base closes the top stream only, so the base still takes the "d" written
  // next.
  QKStmCloseUpTo(top, base);
  QKStmWrite("d", 1, 1, base);
  QKStmClose(base);
  QKFileClose(f);
  EXPECT_EQ(Read(path), std::string(100, '.') + "abcd");
}

// Reports one byte fewer than it was given, so a flush through it must fail.
int32_t shortWriter(const void*, int32_t count, void*) { return count - 1; }
int32_t collectWriter(const void* bytes, int32_t count, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), count);
  return count;
}

TEST_F(FileStreamTest, ProcedureStreams) {
  QKStm* s = QKProcStmWrOpen(shortWriter, nullptr);
  QKStmWrite("abc", 1, 3, s);
  // The short count is found when the buffer is flushed and raises obxErrWriteError.
  EXPECT_EQ(CodeRaisedBy([&] { QKStmFlush(s); }), obxErrWriteError);
  QKStmClose(s);
  std::string out;
  s = QKProcStmWrOpen(collectWriter, &out);
  std::vector<char> big(5000, 'q');
  // 5000 bytes must all arrive, even though they need more than one call to the writer, as the
  // byte-for-byte compare below checks.
  EXPECT_EQ(QKStmWrite(big.data(), 1, 5000, s), 5000);
  QKStmClose(s);
  EXPECT_EQ(out, std::string(5000, 'q'));
  QKStm* count = QKCountStmOpen();
  QKStmWrite(big.data(), 1, 1234, count);
  QKStmFlush(count);
  EXPECT_EQ(QKStmTell(count), 1234);
  QKStmClose(count);
}

}  // namespace

// A file near the largest position a stream can name (sparse, so nothing is stored): bytes that
// would pass it fail, and the file keeps its length, rather than the position wrapping round.
TEST_F(FileStreamTest, FileWriteStreamRefusesBytesPastTheLargestPosition) {
  std::string path = Write("huge.bin", "");
  // resize_file makes a sparse file just under INT32_MAX, so no real bytes are stored and the test
  // runs fast.
  std::filesystem::resize_file(path, INT32_MAX - 3000);
  QKFile* f = Open(path, kQKFileRead | kQKFileWrite);
  QKStm* s = QKFileStmWrOpen(f, 0);
  EXPECT_EQ(QKStmTell(s), INT32_MAX - 3000);
  std::string bytes(10000, 'x');
  // 10000 bytes from that position would pass INT32_MAX; the write fails with fileErrDiskFull
  // instead of wrapping.
  EXPECT_EQ(CodeRaisedBy([&] {
              QKStmWrite(bytes.data(), 1, static_cast<int32_t>(bytes.size()), s);
              QKStmFlush(s);
            }),
            fileErrDiskFull);
  // The failure also sets the stream's error flag, and the size check below shows no byte was
  // added.
  EXPECT_TRUE(s->error);
  QKStmClose(s);
  QKFileClose(f);
  EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(INT32_MAX - 3000));
}

namespace {

// Objects read from the end of a file back to its start (a copy's work stack meets them so)
// come from one chunk after another, not one read each, and read as the file holds them, in
// either direction.
TEST_F(FileStreamTest, ReadingBackwardsTakesWholeChunksAndReadsTheFile) {
  std::string bytes(65536, '\0');
  // A byte pattern with no short period, so a read from the wrong place shows up in the compare
  // below.
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char(i * 31 + i / 97);
  const std::string path = Write("backwards.bin", bytes);
  for (bool forwards : {false, true}) {
    SCOPED_TRACE(forwards);
    QKFile* file = Open(path, kQKFileRead, &counting_);
    ASSERT_NE(file, nullptr);
    // The stream reads in chunks of 4096 bytes.
    QKStm* s = QKFileStmRdOpen(file, 4096);
    gCounts.reads = 0;
    const int32_t step = 100, n = int32_t(bytes.size()) / step;
    for (int32_t k = 0; k < n; k++) {
      // Backwards, the offsets are 65535, 65435 and so on; forwards, 0, 100 and so on, for 655
      // reads in each pass.
      const int32_t at = forwards ? k * step : int32_t(bytes.size()) - 1 - k * step;
      QKStmSeek(s, at, 0);
      char got[8] = {};
      // The read near the end is clipped: at 65535 only 1 byte is left.
      ASSERT_EQ(QKStmRead(got, 1, 8, s), at + 8 <= int32_t(bytes.size()) ? 8 : int32_t(bytes.size()) - at);
      EXPECT_EQ(got[0], bytes[size_t(at)]) << at;
    }
    // A read that runs over a chunk's end takes the next one too: at most two reads a chunk.
    EXPECT_LE(gCounts.reads, 2 * int32_t(bytes.size()) / 4096 + 2);
    QKStmClose(s);
    QKFileClose(file);
  }
}

}  // namespace
