// Saved documents pass qpdf --check, keep the original bytes as a prefix when incremental,
// reopen with their changes, and a failed save leaves the file as it was.

#include <errno.h>
#include <sys/stat.h>

#include "doclib/support/xref/document_save.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/io/posix_file_system.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/stream_data.h"
#include "doclib/tests/filter_test_support.h"
#include "doclib/tests/qpdf_streams.h"

namespace {

// Runs qpdf --check on the quoted path with stderr folded into the captured text, so a failed
// expectation can print the whole report. The tests count a status of 0 as a pass.
std::string Check(const std::string& path, int* status) {
  return Capture("qpdf --check " + Quote(path) + " 2>&1", status);
}

// A file system over the built-in one that fails what it is told to: writes once a number of
// them went through (a full disk), flushes (a failed sync), renames (refused) and closes.
struct Faults {
  // Checked and then decremented on each write. 0 fails the very first write, 1 lets exactly one
  // write through and fails the next, and INT32_MAX leaves writes alone for any save these tests
  // make.
  int32_t writesLeft = INT32_MAX;
  bool flush = false;
  bool rename = false;
  bool close = false;
} gFaults;
// A global table so that the plain functions below can be plugged into it as function pointers.
// FailingFileSys fills it.
QKFileSys gFailing;
// The count is compared before it drops, so a write fails once writesLeft has reached zero. It
// then reports disk full and zero items written, without touching the file.
int32_t failingWrite(const void* buffer, int32_t itemSize, int32_t itemCount, QKMDFile handle, QKErrorCode* outError) {
  if (gFaults.writesLeft-- <= 0) {
    *outError = fileErrDiskFull;
    return 0;
  }
  return QKGetDefaultFileSys()->write(buffer, itemSize, itemCount, handle, outError);
}
QKErrorCode failingFlush(QKMDFile handle) {
  return gFaults.flush ? QKPosixError(EIO) : QKGetDefaultFileSys()->flush(handle);
}
QKErrorCode failingRename(QKMDFile* handle, QKPathName oldPath, QKPathName newPath) {
  return gFaults.rename ? QKPosixError(EACCES) : QKGetDefaultFileSys()->rename(handle, oldPath, newPath);
}
QKErrorCode failingClose(QKMDFile handle) {
  // The real close always runs first, so the handle is released even when the fault replaces its
  // result with EIO.
  QKErrorCode closed = QKGetDefaultFileSys()->close(handle);
  return gFaults.close ? QKPosixError(EIO) : closed;
}
QKFileSys* FailingFileSys() {
  // The default table is copied whole, so every entry other than the four replaced below keeps the
  // default behaviour. A second call resets the table but leaves gFaults as it is.
  gFailing = *QKGetDefaultFileSys();
  gFailing.write = failingWrite;
  gFailing.flush = failingFlush;
  gFailing.rename = failingRename;
  gFailing.close = failingClose;
  return &gFailing;
}

// The Root key that Change hangs its marker under, and the stream contents that ExpectChangesIn
// reads back.
const char kTestKey[] = "DorrickTest";
const std::string kPayload = "BT /F1 12 Tf (saved by Dorrick) Tj ET\n";

}  // namespace

// Shared helpers. Change makes one known set of edits, ExpectChanges and ExpectChangesIn find
// those edits again, and Save asserts the code SaveTo returns.
class DocumentSave : public DocumentTest {
 protected:
  // Adds a new stream and a new dictionary reachable from Root, changes Info, and deletes a
  // new object again.
  void Change(ObxDoc* doc) {
    ObxObj root = ObxDocGetRoot(doc);
    ObxObj dict = ObxNewDict(doc, 0, 2);
    // With FlateDecode in its dictionary, the stream is written compressed, and reading it back
    // checks that the encoding round trips.
    ObxDictPut(dict, QKAtomFromString("Filter"), Name("FlateDecode"));
    QKStm* payload = QKMemStmRdOpen(kPayload.data(), static_cast<int32_t>(kPayload.size()));
    ObxObj stream = ObxNewStream(doc, 1, payload, 0, 1, dict, ObxNewNull(), static_cast<int32_t>(kPayload.size()));
    QKStmClose(payload);  // the new stream no longer reads it
    ObxObj marker = ObxNewDict(doc, 1, 2);
    ObxDictPut(marker, QKAtomFromString("Data"), stream);
    ObxDictPut(marker, QKAtomFromString("Count"), ObxNewInteger(doc, 0, 42));
    // Hanging the marker under Root makes the marker and its stream reachable, so a collecting
    // save keeps both.
    ObxDictPut(root, QKAtomFromString(kTestKey), marker);
    // An array is made and destroyed at once, so a number is freed within the same session, and
    // saves must write it as free rather than as a live object.
    ObxObj gone = ObxNewArray(doc, 1, 1);
    ObxObjDestroy(gone);
    ObxObj info = ObxDocGetInfoDict(doc);
    // Info may be absent or of another type. Producer is set only when Info is a dictionary.
    if (ObxObjGetType(info) == ObxTypeDict) ObxDictPut(info, QKAtomFromString("Producer"), ObxNewString(doc, 0, "Dorrick", 7));
  }
  // The marker the changes left, read from the reopened file.
  void ExpectChanges(const std::string& path) {
    ObxDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    ExpectChangesIn(doc, path);
    ObxDocClose(doc);
  }
  void ExpectChangesIn(ObxDoc* doc, const std::string& path) {
    ObxObj marker = ObxDictGet(ObxDocGetRoot(doc), QKAtomFromString(kTestKey));
    ASSERT_EQ(ObxObjGetType(marker), ObxTypeDict) << path;
    EXPECT_EQ(ObxIntegerValue(ObxDictGet(marker, QKAtomFromString("Count"))), 42);
    ObxObj stream = ObxDictGet(marker, QKAtomFromString("Data"));
    // The 200-byte buffer is larger than kPayload, and the count that ObxStreamReadBytes returns
    // trims it to the decoded length.
    std::string back(200, '\0');
    back.resize(ObxStreamReadBytes(stream, back.data(), 200));
    EXPECT_EQ(back, kPayload);
  }
  // expected defaults to 0, so a plain call asserts success. The path goes into the failure
  // message.
  void Save(ObxDoc* doc, const std::string& path, uint32_t flags, QKFileSys* fs = nullptr, QKErrorCode expected = 0) {
    EXPECT_EQ(SaveTo(doc, path, flags, fs), expected) << path;
  }
};

TEST_F(DocumentSave, ChangedSampleFilesPassQpdfCheckFullAndIncremental) {
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  int saved = 0;
  for (size_t k = 0; k < files.size(); k++) {
    // Files above 800000 bytes are skipped.
    if (std::filesystem::file_size(files[k]) > 800000) continue;  // the large ones only slow the run
    std::string classic = folder_ + "/c" + std::to_string(k) + ".pdf";
    ObxDoc* doc = OpenClassic(files[k], classic);
    if (doc == nullptr) continue;
    // The bytes are read before any change, so the prefix check below compares against exactly
    // what the incremental save appended to.
    std::string original = Read(classic);
    Change(doc);
    std::string full = folder_ + "/full" + std::to_string(k) + ".pdf";
    // The target already holds junk, so the full save must replace what is there. Appended output
    // would fail both qpdf and ExpectChanges.
    std::ofstream(full) << "old bytes";
    // Both saves come from the same changed document: first a collecting full save to a new name,
    // then an incremental save back onto the working copy.
    Save(doc, full, kObxSaveFull | kObxSaveCollect);
    Save(doc, classic, 0);
    ObxDocClose(doc);

    int status = -1;
    std::string report = Check(full, &status);
    EXPECT_EQ(status, 0) << files[k] << " full save:\n" << report;
    report = Check(classic, &status);
    EXPECT_EQ(status, 0) << files[k] << " incremental save:\n" << report;
    std::string appended = Read(classic);
    // The appended file must be strictly longer than the original and must begin with the original
    // bytes unchanged.
    EXPECT_TRUE(appended.size() > original.size() && appended.compare(0, original.size(), original) == 0)
        << files[k] << ": the original bytes are no prefix";
    ExpectChanges(full);
    ExpectChanges(classic);
    saved++;
  }
  // This guards against a run where nearly every file was skipped or failed to open, which would
  // make the loop above check nothing.
  EXPECT_GT(saved, 5);
}

TEST_F(DocumentSave, MadeInMemoryThenSavedTwice) {
  ASSERT_QPDF();
  ObxDoc* doc = MadeWithPages();
  ObxObj root = ObxDocGetRoot(doc);
  // This dictionary is indirect, but nothing refers to it.
  ObxNewDict(doc, 1, 1);  // unreachable: collect drops it
  std::string path = folder_ + "/made.pdf";
  // A document made in memory has no file to append to.
  std::ofstream(path) << "";
  // The failed incremental save must leave the empty file at zero bytes.
  Save(doc, path, 0, nullptr, obxErrNeedFullSave);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  Save(doc, path, kObxSaveFull | kObxSaveCollect);
  ObxDocClose(doc);
  std::string bytes = Read(path);
  EXPECT_EQ(bytes.substr(0, 16), "%PDF-1.2\r%\xE2\xE3\xCF\xD3\r\n");
  // Root, Info, Pages and the dropped dictionary, which now heads the free list.
  EXPECT_NE(bytes.find("xref\r0 5 \r0000000004 65535 f\r\n"), std::string::npos) << bytes;
  // Object 4's entry ends the free list with a link to 0 and generation 1. /Size 5 covers numbers
  // 0 to 4.
  EXPECT_NE(bytes.find("0000000000 00001 f\r\ntrailer\r<<\r/Size 5\r"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "%%EOF\r");
  int status = -1;
  std::string report = Check(path, &status);
  EXPECT_EQ(status, 0) << report;

  // Nothing changed: an incremental save writes an empty section with Prev, and still opens.
  doc = Open(path);
  ASSERT_NE(doc, nullptr);
  // An incremental save only appends to the document's own file. Any other target is refused with
  // obxErrNeedFullSave and keeps its contents.
  std::string other = PathOf("other.pdf");
  std::ofstream(other) << "not this document's file";
  Save(doc, other, 0, nullptr, obxErrNeedFullSave);
  EXPECT_EQ(Read(other), "not this document's file");
  Save(doc, path, 0);
  ObxDocClose(doc);
  std::string again = Read(path);
  // The second save appends after the full bytes. Its table holds only the one-entry subsection
  // for number 0, and its trailer points back through /Prev.
  EXPECT_EQ(again.compare(0, bytes.size(), bytes), 0);
  EXPECT_NE(again.find("xref\r0 1 \r", bytes.size()), std::string::npos);
  EXPECT_NE(again.find("/Prev ", bytes.size()), std::string::npos);
  report = Check(path, &status);
  EXPECT_EQ(status, 0) << report;
}

TEST_F(DocumentSave, ChangedObjectsFormTheirOwnSubsections) {
  ObxDoc* made = ObxDocCreate(0);
  ObxDictPut(ObxDocGetRoot(made), QKAtomFromString("Type"), Name("Catalog"));
  // Nine integers, one per key K0 to K8, so object n holds n - 2.
  for (int i = 0; i < 9; i++) ObxDictPut(ObxDocGetRoot(made), QKAtomFromString(("K" + std::to_string(i)).c_str()), ObxNewInteger(made, 1, i));
  std::string path = folder_ + "/runs.pdf";
  Save(made, path, kObxSaveFull);
  ObxDocClose(made);
  std::string before = Read(path);
  ObxDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  // Objects 3, 4, 5 and 9 change (the root is 1, the integers 2 to 10).
  for (uint32_t n : {3u, 4u, 5u}) ObxIntegerSetValue(ObxDocGetIndirect(doc, n), 100);
  ObxObjDestroy(ObxDocGetIndirect(doc, 9));
  Save(doc, path, 0);
  ObxDocClose(doc);
  std::string after = Read(path).substr(before.size());
  // The contiguous numbers 3, 4 and 5 share one subsection. Number 9 gets its own one-entry
  // subsection as a free entry with generation 1, and number 0 its own subsection as well.
  EXPECT_NE(after.find("xref\r0 1 \r"), std::string::npos) << after;
  EXPECT_NE(after.find("3 3 \r"), std::string::npos) << after;
  EXPECT_NE(after.find("9 1 \r0000000000 00001 f\r\n"), std::string::npos) << after;
  doc = Open(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(ObxIntegerValue(ObxDocGetIndirect(doc, 4)), 100);
  // Object 6 was not touched and still holds 6 - 2 = 4.
  EXPECT_EQ(ObxIntegerValue(ObxDocGetIndirect(doc, 6)), 4);
  // The deleted number reads back as null.
  EXPECT_EQ(ObxObjGetType(ObxDocGetIndirect(doc, 9)), ObxTypeNull);
  ObxDocClose(doc);
}

TEST_F(DocumentSave, AFailedSaveLeavesTheFileAsItWas) {
  ObxDoc* made = ObxDocCreate(1);
  ObxDictPut(ObxDocGetRoot(made), QKAtomFromString("Type"), Name("Catalog"));
  std::string path = folder_ + "/keep.pdf";
  Save(made, path, kObxSaveFull);
  ObxDocClose(made);
  // The mode is set to 0640 so that the later check can show the successful full save kept the
  // file's permissions.
  chmod(path.c_str(), 0640);
  std::string before = Read(path);

  // Fills gFailing. The tests below pass &gFailing directly.
  FailingFileSys();
  ObxDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  // The 200 strings make the output need more than one write, so writesLeft 1 lets the first write
  // through and fails a later one.
  for (int i = 0; i < 200; i++) ObxDictPut(ObxDocGetInfoDict(doc), QKAtomFromString(("Key" + std::to_string(i)).c_str()), ObxNewString(doc, 1, "some text to write", 18));
  for (int32_t writes : {0, 1}) {
    // The counter is consumed by each save, so it is set again before every call, for both the
    // full and the incremental save.
    gFaults.writesLeft = writes;
    Save(doc, path, kObxSaveFull, &gFailing, fileErrDiskFull);
    EXPECT_TRUE(Read(path) == before);
    gFaults.writesLeft = writes;
    Save(doc, path, 0, &gFailing, fileErrDiskFull);
    EXPECT_TRUE(Read(path) == before);
  }
  // gFaults is global, so it is reset here, before later saves and later tests use it.
  gFaults = {};
  size_t entries = 0;
  // Counts every entry other than the saved file. A failed save must not leave its temporary
  // output in the folder.
  for (const auto& e : std::filesystem::directory_iterator(folder_)) entries += e.path() != path;
  EXPECT_EQ(entries, 0u) << "a temporary file was left behind";
  // The document is still whole: the next save succeeds.
  Save(doc, path, kObxSaveFull);
  ObxDocClose(doc);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mode set above survived the rewrite.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  doc = Open(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(ObxObjGetType(ObxDictGet(ObxDocGetInfoDict(doc), QKAtomFromString("Key199"))), ObxTypeString);
  ObxDocClose(doc);
}

TEST_F(DocumentSave, SaveAsAdoptsTheNewFileForLaterIncrementalSaves) {
  ASSERT_QPDF();
  ObxDoc* made = MadeWithPages();
  std::string first = PathOf("first.pdf"), second = PathOf("second.pdf");
  Save(made, first, kObxSaveFull);
  ObxDocClose(made);
  std::string firstBytes = Read(first);

  ObxDoc* doc = Open(first);
  ASSERT_NE(doc, nullptr);
  Change(doc);
  // kObxSaveAdopt binds the document to the second file and clears its dirty state. Without the
  // adopt, the incremental save further down would be refused with obxErrNeedFullSave.
  Save(doc, second, kObxSaveFull | kObxSaveAdopt);
  EXPECT_FALSE(ObxDocIsDirty(doc));
  ObxObj marker = ObxDictGet(ObxDocGetRoot(doc), QKAtomFromString(kTestKey));
  ObxDictPut(marker, QKAtomFromString("Second"), ObxNewInteger(doc, 0, 7));
  std::string adopted = Read(second);
  Save(doc, second, 0);
  ObxDocClose(doc);

  // Saving under the new name never touches the first file.
  EXPECT_TRUE(Read(first) == firstBytes);
  std::string appended = Read(second);
  // The later incremental save appended to the adopted file and kept its bytes as a prefix.
  EXPECT_EQ(appended.compare(0, adopted.size(), adopted), 0);
  int status = -1;
  std::string report = Check(second, &status);
  EXPECT_EQ(status, 0) << report;
  ExpectChanges(second);
  doc = Open(second);
  ASSERT_NE(doc, nullptr);
  marker = ObxDictGet(ObxDocGetRoot(doc), QKAtomFromString(kTestKey));
  EXPECT_EQ(ObxIntegerValue(ObxDictGet(marker, QKAtomFromString("Second"))), 7);
  ObxDocClose(doc);
}

TEST_F(DocumentSave, ACancelledSaveRaisesAndLeavesTheDocumentAsItWas) {
  ObxDoc* doc = ObxDocCreate(1);
  ObxDictPut(ObxDocGetRoot(doc), QKAtomFromString("Type"), Name("Catalog"));
  struct Calls {
    int begin = 0, end = 0, steps = 0;
  } calls;
  // Only the begin, end and step callbacks are set. Each one counts into calls through the context
  // pointer.
  ObxProgressMonitor monitor{sizeof(ObxProgressMonitor), [](void* c) { static_cast<Calls*>(c)->begin++; },
                             [](void* c) { static_cast<Calls*>(c)->end++; }, nullptr,
                             [](int32_t, void* c) { static_cast<Calls*>(c)->steps++; }};
  // A stream that only counts what is written to it.
  QKStm* sink = QKCountStmOpen();
  EXPECT_EQ(CodeRaisedBy([&] {
              // The cancel procedure answers yes on its first call, so the save raises
              // obxErrCancelSave. The end callback still runs once, and the document stays dirty.
              ObxDocSave(doc, sink, kObxSaveFull, nullptr, nullptr, 0, nullptr, nullptr, &monitor, &calls,
                         [](void*) -> QKBool { return 1; }, nullptr);
            }),
            obxErrCancelSave);
  EXPECT_EQ(calls.begin, 1);
  EXPECT_EQ(calls.end, 1);
  EXPECT_EQ(calls.steps, 1);
  EXPECT_TRUE(ObxDocIsDirty(doc));
  QKStmClose(sink);
  // The next save starts clean.
  std::string path = PathOf("after-cancel.pdf");
  Save(doc, path, kObxSaveFull);
  ObxDocClose(doc);
  EXPECT_NE(Read(path).find("startxref"), std::string::npos);
}

namespace {

// Raises from inside the write once the save has counted a few steps.
void raisingStep(int32_t value, void*) {
  // Once the step value reaches 2, the monitor raises out of the middle of the write, after the
  // save has already started its output.
  if (value >= 2) QKRaise(genErrNoMemory);
}
ObxProgressMonitor gRaisingMonitor{sizeof(ObxProgressMonitor), nullptr, nullptr, nullptr, raisingStep};

// One fault scenario. full and incremental say which kinds of save the scenario is run against.
struct Failure {
  const char* name;
  Faults faults;
  bool raiseInside;
  bool full;
  bool incremental;
};

}  // namespace

TEST_F(DocumentSave, EveryFailedSaveKeepsTheOriginalAndTheDocumentAsTheyWere) {
  ObxDoc* made = MadeWithPages();
  ObxObj pages = ObxDictGet(ObxDocGetRoot(made), QKAtomFromString("Pages"));
  // The 300 extra integers make the original large enough for the save to need several writes.
  for (int i = 0; i < 300; i++)
    ObxDictPut(pages, QKAtomFromString(("N" + std::to_string(i)).c_str()), ObxNewInteger(made, 1, i));
  std::string path = SaveMade(made, "original.pdf");
  const std::string before = Read(path);

  ObxDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  Change(doc);
  QKFileSys* failing = FailingFileSys();
  // Rows with full or incremental false are skipped for that kind of save. Disk full part way and
  // a refused rename are tried only on full saves, and a failed close only on incremental ones.
  const Failure failures[] = {
      {"disk full at the first write", Faults{0, false, false, false}, false, true, true},
      {"disk full part way", Faults{1, false, false, false}, false, true, false},
      {"failed sync", Faults{INT32_MAX, true, false, false}, false, true, true},
      {"rename refused", Faults{INT32_MAX, false, true, false}, false, true, false},
      {"failed close", Faults{INT32_MAX, false, false, true}, false, false, true},
      {"raise inside the write", Faults{}, true, true, true},
  };
  ObxSaveParams raising{sizeof(ObxSaveParams), nullptr, nullptr, 0, &gRaisingMonitor, nullptr, nullptr, nullptr};
  QKPathName p = QKPathFromPlatformPath(path.c_str());
  for (const Failure& f : failures) {
    // Each row is tried as a full save with adopt, then as an incremental save onto the same path.
    for (uint32_t flags : {static_cast<uint32_t>(kObxSaveFull | kObxSaveAdopt), 0u}) {
      if (!(flags & kObxSaveFull ? f.full : f.incremental)) continue;
      SCOPED_TRACE(std::string(f.name) + (flags ? ", full save" : ", incremental save"));
      // Faults are armed only around the call and are cleared before the checks and the next
      // iteration.
      gFaults = f.faults;
      QKErrorCode code =
          CodeRaisedBy([&] { ObxDocSaveToPath(doc, failing, p, flags, f.raiseInside ? &raising : nullptr); });
      gFaults = {};
      EXPECT_NE(code, 0);
      // The code must not be obxErrAfterSave. Together with the checks below, this requires the
      // original to be intact and readable by qpdf, the document to still be dirty, and the
      // changes to still be present.
      EXPECT_NE(code, obxErrAfterSave);
      EXPECT_TRUE(Read(path) == before) << "the original changed";
      int status = -1;
      std::string report = Check(path, &status);
      EXPECT_EQ(status, 0) << report;
      EXPECT_TRUE(ObxDocIsDirty(doc));
      ExpectChangesIn(doc, path);
      // Every object number from 1 up must still resolve without raising after the failed save.
      for (int32_t n = 1; n < ObxDocObjectCount(doc); n++)
        ASSERT_EQ(CodeRaisedBy([&] { ObxObjGetType(ObxDocGetIndirect(doc, n)); }), 0) << "object " << n;
      size_t entries = 0;
      for (const auto& e : std::filesystem::directory_iterator(folder_)) entries += e.path() != path;
      EXPECT_EQ(entries, 0u) << "a temporary file was left behind";
    }
  }
  QKFileSysReleasePathName(nullptr, p);

  // A save under another name whose place a folder holds fails with the system's code, and the
  // document stays on its own file.
  std::filesystem::create_directories(PathOf("taken/inside"));
  // A non-empty folder stands where the new file would go, so the save fails. Because the adopt
  // did not happen, the document stays dirty and the folder stays in place.
  Save(doc, PathOf("taken"), kObxSaveFull | kObxSaveAdopt, nullptr, static_cast<QKErrorCode>(0x400D0050));
  EXPECT_TRUE(ObxDocIsDirty(doc));
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("taken/inside")));

  // The document still extends its own file soundly, and saves in full after that.
  Save(doc, path, 0);
  EXPECT_FALSE(ObxDocIsDirty(doc));
  int status = -1;
  std::string report = Check(path, &status);
  EXPECT_EQ(status, 0) << report;
  std::string appended = Read(path);
  EXPECT_EQ(appended.compare(0, before.size(), before), 0);
  ExpectChanges(path);
  // A full save with adopt back onto the same path, once the appended section exists.
  Save(doc, path, kObxSaveFull | kObxSaveAdopt);
  ObxDocClose(doc);
  report = Check(path, &status);
  EXPECT_EQ(status, 0) << report;
  ExpectChanges(path);
}

TEST_F(DocumentSave, ANewFileGetsTheUsualPermissions) {
  // With umask 027, a file created with mode 0666 ends up as 0666 & ~027 = 0640. The old mask is
  // restored right after the save so later tests are not affected.
  mode_t old = umask(027);
  ObxDoc* made = ObxDocCreate(1);
  ObxDictPut(ObxDocGetRoot(made), QKAtomFromString("Type"), Name("Catalog"));
  std::string path = SaveMade(made, "new.pdf");
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(DocumentSave, DirectObjectsInNoContainerGoAtTheSaveButEncodeParametersStay) {
  ObxDoc* doc = ObxDocCreate(0);
  ObxObj root = ObxDocGetRoot(doc);
  ObxDictPut(root, QKAtomFromString("Type"), Name("Catalog"));
  // The orphan dictionary and the array inside it are direct objects in no container reachable
  // from Root. The placed array sits in Root.
  ObxObj orphan = ObxNewDict(doc, 0, 1);
  ObxObj part = ObxNewArray(doc, 0, 1);
  ObxDictPut(orphan, QKAtomFromString("Part"), part);
  ObxObj placed = ObxNewArray(doc, 0, 1);
  ObxDictPut(root, QKAtomFromString("Placed"), placed);
  // Rows of four bytes that the PNG predictor encodes and decodes.
  std::string data;
  // 400 bytes make 100 rows of four columns. i * 7 is truncated to a char, so the rows differ from
  // one another.
  for (int i = 0; i < 400; i++) data.push_back(static_cast<char>(i * 7));
  QKStm* source = QKMemStmRdOpen(data.data(), static_cast<int32_t>(data.size()));
  // Each call builds a fresh dictionary with Predictor 12, the PNG Up predictor, and four columns.
  // One copy goes into DecodeParms and one is passed to ObxNewStream as the parameters to encode
  // with.
  auto predictor = [&] {
    ObxObj d = ObxNewDict(doc, 0, 2);
    ObxDictPut(d, QKAtomFromString("Predictor"), ObxNewInteger(doc, 0, 12));
    ObxDictPut(d, QKAtomFromString("Columns"), ObxNewInteger(doc, 0, 4));
    return d;
  };
  ObxObj dict = ObxNewDict(doc, 0, 2);
  ObxDictPut(dict, QKAtomFromString("Filter"), Name("FlateDecode"));
  ObxDictPut(dict, QKAtomFromString("DecodeParms"), predictor());
  // The second predictor dictionary is in no container, yet the save must still use it to encode
  // the data.
  ObxObj stream = ObxNewStream(doc, 1, source, 0, 1, dict, predictor(), static_cast<int32_t>(data.size()));
  ObxDictPut(root, QKAtomFromString("Data"), stream);
  std::string path = PathOf("swept.pdf");
  Save(doc, path, kObxSaveFull);
  // The save turned both unreachable direct objects into null, but kept the array that Root holds.
  EXPECT_EQ(ObxObjGetType(orphan), ObxTypeNull);
  EXPECT_EQ(ObxObjGetType(part), ObxTypeNull);
  EXPECT_EQ(ObxObjGetType(placed), ObxTypeArray);
  ObxDocClose(doc);
  QKStmClose(source);

  doc = Open(path);
  ASSERT_NE(doc, nullptr);
  std::string back(1000, '\0');
  back.resize(ObxStreamReadBytes(ObxDictGet(ObxDocGetRoot(doc), QKAtomFromString("Data")), back.data(), 1000));
  // Data encoded without the predictor would not decode back to the same bytes under DecodeParms.
  EXPECT_TRUE(back == data) << "the data was encoded without its parameters";
  ObxDocClose(doc);
}

TEST_F(DocumentSave, ProgressCountsEveryNumberAndACollectingSaveMayBeCancelledWhileItCollects) {
  struct Calls {
    int32_t cancelAt = 0;
    int32_t asked = 0;
  } calls;
  ObxCancelProc cancel = [](void* c) -> QKBool {
    auto* calls = static_cast<Calls*>(c);
    // Answers yes only on the ask whose count equals cancelAt. With cancelAt 0 it never cancels,
    // because asked is at least 1 after the increment.
    return ++calls->asked == calls->cancelAt;
  };
  ObxDoc* doc = ObxDocCreate(0);
  ObxDictPut(ObxDocGetRoot(doc), QKAtomFromString("Type"), Name("Catalog"));
  // Twenty indirect dictionaries that nothing refers to, so a collecting save has something to
  // drop.
  for (int i = 0; i < 20; i++) ObxNewDict(doc, 1, 1);  // nothing reaches these
  QKStm* sink = QKCountStmOpen();
  // Cancels on the first ask. Nothing has been written to the sink at that point, which shows the
  // ask came while the save was still collecting.
  calls.cancelAt = 1;
  EXPECT_EQ(CodeRaisedBy([&] {
              ObxDocSave(doc, sink, kObxSaveFull | kObxSaveCollect, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                         nullptr, cancel, &calls);
            }),
            obxErrCancelSave);
  EXPECT_EQ(QKStmTell(sink), 0) << "the cancel came only once the writing had begun";
  QKStmClose(sink);
  std::string path = SaveMade(doc, "collected.pdf");

  // An incremental save counts every number, changed or not: 22 objects, one changed.
  doc = Open(path);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(ObxDocObjectCount(doc), 22);
  ObxDictPut(ObxDocGetRoot(doc), QKAtomFromString("Changed"), ObxNewInteger(doc, 0, 1));
  sink = QKCountStmOpen();
  calls = {};
  EXPECT_EQ(CodeRaisedBy([&] {
              ObxDocSave(doc, sink, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, cancel, &calls);
            }),
            0);
  // 21 asks for 22 numbers with one change show the cancel check runs for each number, not only
  // for the changed object.
  EXPECT_EQ(calls.asked, 21);
  QKStmClose(sink);
  ObxDocClose(doc);
}

TEST_F(DocumentSave, AfterAFullSaveWithAdoptToAFileTheTableIsReadFromThatFile) {
  ObxDoc* made = ObxDocCreate(0);
  ObxObj root = ObxDocGetRoot(made);
  ObxDictPut(root, QKAtomFromString("Type"), Name("Catalog"));
  // Root is object 1 and the arrays are 2 to 601, each holding one direct integer, so array n
  // holds n - 2.
  for (int i = 0; i < 600; i++) {
    ObxObj a = ObxNewArray(made, 1, 1);
    ObxArrayInsert(a, 0, ObxNewInteger(made, 0, i));
    ObxDictPut(root, QKAtomFromString(("K" + std::to_string(i)).c_str()), a);
  }
  ObxDoc* doc = Open(SaveMade(made, "first.pdf"));
  ASSERT_NE(doc, nullptr);
  // Adopted once, the document reads its table on demand from the file it wrote.
  Save(doc, PathOf("adopted.pdf"), kObxSaveFull | kObxSaveAdopt);
  // No header, then a header of another length. The second shifts every offset in the written
  // file, and the reloads below must use the offsets of the file just written.
  const char* headers[] = {nullptr, "%PDF-1.4 with a header of another length"};
  for (int k = 0; k < 2; k++) {
    std::string path = PathOf("saved" + std::to_string(k) + ".pdf");
    QKFile* file = nullptr;
    // Opened through the default file system, with read, write and create access.
    ASSERT_EQ(QKFileSysOpenFile(nullptr, path.data(), kQKFileRead | kQKFileWrite | kQKFileCreate, &file), 0);
    ObxSaveParams params{sizeof(ObxSaveParams), headers[k], nullptr, 0, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(CodeRaisedBy([&] { ObxDocSaveToFile(doc, file, kObxSaveFull | kObxSaveAdopt, &params); }), 0);
    EXPECT_EQ(QKFileClose(file), 0);
    // Contents and table blocks that go out of memory are read again from the file.
    ObxDocDropContents(doc);
    for (int32_t b = 0; b < doc->indirect.blockCount; b++) ObxDocSwapOut(doc, true, b, true);
    // Starts at 2 to skip number 0 and Root. Each array must still yield its n - 2.
    for (int32_t n = 2; n < ObxDocObjectCount(doc); n++) {
      int32_t value = -1;
      ASSERT_EQ(CodeRaisedBy([&] { value = ObxIntegerValue(ObxArrayGet(ObxDocGetIndirect(doc, n), 0)); }), 0)
          << "save " << k << ", object " << n;
      EXPECT_EQ(value, n - 2);
    }
  }
  ObxDocClose(doc);
}
