/*
 * Tests how a document saves: appending changes to its own file, rewriting it in full, saving to
 * another path, and refusing or failing along the way. The fixture writes small PDFs with
 * `PdfBuilder`, opens them, edits the page tree directly, saves through `SaveDoc`, and checks the
 * result three ways: qpdf's `--check`, `--show-pages` and `--json` output, and the document's own
 * page order. Process-wide counters filled by the will-save and did-save receivers are reset in
 * `SetUp`, so each test starts from zero. The failing file system is a copy of the default one
 * with open and write swapped out. Tests set `gRefuseReadOpens` and `gWritesLeft` just around a
 * save and restore them right after.
 */
#include "doclib/include/pd_save.h"

#include <errno.h>
#include <stddef.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/pages/page_record.h"
#include "doclib/document/pages/page_tree.h"
#include "doclib/include/pd_page.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qv_notifications.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/io/posix_file_system.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/qpdf_oracle.h"
#include "doclib/tests/document_files.h"
#include "testing/pdf_builder.h"
#include "testing/raised_code.h"

namespace {

// A file system over the built-in one that refuses read-only opens when told to: the reopen of
// a freshly written file fails. Writes fail once a number of them went through.
bool gRefuseReadOpens = false;
// Writes still allowed before they fail. The test is a post-decrement, so 2 lets two writes
// through (2, then 1) and fails the third, and 0 fails the first. Once it goes below zero, every
// later write fails too, so tests put back INT32_MAX after the save.
int32_t gWritesLeft = INT32_MAX;
// Kept at namespace scope so the pointer `FailingFileSys` returns stays valid for every document
// opened with it.
QKFileSys gFailing;
// Only read-mode opens are refused, so the save can still create and write its file and only the
// reopen that follows fails.
QKErrorCode refusingOpen(QKPathName path, uint16_t mode, QKMDFile* outHandle) {
  if (gRefuseReadOpens && mode == kQKFileRead) return QKPosixError(EACCES);
  return QKGetDefaultFileSys()->open(path, mode, outHandle);
}
// On refusal it reports zero items written with `fileErrDiskFull` and never reaches the real
// write, so nothing lands in the file.
int32_t failingWrite(const void* buffer, int32_t itemSize, int32_t itemCount, QKMDFile handle, QKErrorCode* outError) {
  if (gWritesLeft-- <= 0) {
    *outError = fileErrDiskFull;
    return 0;
  }
  return QKGetDefaultFileSys()->write(buffer, itemSize, itemCount, handle, outError);
}
// Copies the whole default table each time, so every other entry behaves as usual and only open
// and write pass through the two switches above.
QKFileSys* FailingFileSys() {
  gFailing = *QKGetDefaultFileSys();
  gFailing.open = refusingOpen;
  gFailing.write = failingWrite;
  return &gFailing;
}

// Counts of will-save and did-save notices, plus the last code did-save carried, so tests can
// check what was announced and how a save ended.
int gWillSave;
int gDidSave;
QKErrorCode gDidSaveCode;
void WillSave(PDDoc, void*) { gWillSave++; }
void DidSave(PDDoc, QKErrorCode code, void*) {
  gDidSave++;
  gDidSaveCode = code;
}

// What the will-save-with-parameters receiver saw: the notices before it, and the target.
struct ParamsNotice {
  int calls = 0;
  int willSavesBefore = -1;
  int didSavesBefore = -1;
  uint16_t saveFlags = 0;
  bool targetExisted = true;
  std::string target;
};
ParamsNotice gParamsNotice;
// Snapshots the notice counters and whether the target file exists at the moment of the call. The
// test expects one will-save, no did-save and no file yet, which places this notice after
// will-save and before any writing.
void WillSaveWithParams(PDDoc, PDDocSaveParams* params, void*) {
  gParamsNotice.calls++;
  gParamsNotice.willSavesBefore = gWillSave;
  gParamsNotice.didSavesBefore = gDidSave;
  gParamsNotice.saveFlags = params->saveFlags;
  gParamsNotice.targetExisted = std::filesystem::exists(gParamsNotice.target);
}

class Save : public DocumentFiles {
 protected:
  // The globals outlive each test, so they are reset here before the receivers are registered. The
  // casts fit the typed receivers to the generic notification signature.
  void SetUp() override {
    DocumentFiles::SetUp();
    gWillSave = gDidSave = 0;
    gDidSaveCode = 0;
    gRefuseReadOpens = false;
    gWritesLeft = INT32_MAX;
    QVExtensionMgrRegisterNotification(QVNotifyWillSaveDoc, nullptr, reinterpret_cast<QVNotificationProc>(WillSave),
                                       nullptr);
    QVExtensionMgrRegisterNotification(QVNotifyDidSaveDoc, nullptr, reinterpret_cast<QVNotificationProc>(DidSave),
                                       nullptr);
  }
  // Pages 10.. in one Pages node, each with a Contents stream of its own, and an Info and ID.
  std::string Write(const std::string& name, int pages, const std::string& header = "%PDF-1.4\n") {
    PdfBuilder b(header);
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // For 2 pages this builds "10 0 R 11 0 R ", so page i is object 10+i and its content is object
    // 100+i. The expected page lists below rely on that, e.g. 6 pages are 10 to 15.
    for (int i = 0; i < pages; i++) kids += std::to_string(10 + i) + " 0 R ";
    b.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " /MediaBox [0 0 612 792] >>");
    b.Object(3, "<< /Title (Saved) /Producer (test) >>");
    for (int i = 0; i < pages; i++) {
      b.Object(10 + i, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(100 + i) + " 0 R >>");
      std::string content = "BT /F1 12 Tf (page " + std::to_string(i) + ") Tj ET";
      // The length is the content's byte count: "BT /F1 12 Tf (page 0) Tj ET" is 27 bytes, and it
      // grows once the page number has two digits.
      b.Object(100 + i, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    // Both ID elements are the same, so a test can tell which element a save later replaces.
    b.Section("/Root 1 0 R /Info 3 0 R /ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]",
              true);
    std::string path = folder_ + "/" + name;
    ScratchFolder::Put(path, b.Text());
    return path;
  }
  // Any error raised during open becomes a test failure, and `doc` then stays nullptr for the
  // caller's ASSERT_NE.
  PDDoc Open(const std::string& path, QKFileSys* fileSys = nullptr) {
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    PDDoc doc = nullptr;
    EXPECT_EQ(CodeRaisedBy([&] { doc = PDDocOpen(p, fileSys, nullptr, 0); }), 0) << path;
    QKFileSysReleasePathName(nullptr, p);
    return doc;
  }
  static std::string Read(const std::string& path) { return ScratchFolder::Contents(path); }
  // Standard error is merged into the captured report so a failing check shows qpdf's complaints.
  static void ExpectChecked(const std::string& path) {
    int status = -1;
    std::string report = Capture("qpdf --check " + Quote(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << report;
  }
  // The pages' object numbers as `qpdf --show-pages` lists them.
  static std::vector<int> ShownPages(const std::string& path) {
    std::vector<int> numbers;
    std::istringstream lines(Capture("qpdf --show-pages " + Quote(path) + " 2>&1"));
    std::string line;
    while (std::getline(lines, line)) {
      int page = 0, number = 0;
      if (sscanf(line.c_str(), "page %d: %d 0 R", &page, &number) == 2) numbers.push_back(number);
    }
    return numbers;
  }
  // The same from the pages of `qpdf --json`.
  static std::vector<int> JsonPages(const std::string& path) {
    std::vector<int> numbers;
    qpdf_oracle::Json all;
    std::string text = Capture("qpdf --json --json-key=pages " + Quote(path) + " 2>/dev/null");
    if (!qpdf_oracle::JsonReader(text).Read(all) || all.Get("pages") == nullptr) return numbers;
    // `atoi` stops at the first space, so an "object" value of "10 0 R" yields 10.
    for (const auto& page : all.Get("pages")->items) numbers.push_back(atoi(page.Get("object")->text.c_str()));
    return numbers;
  }
  // Gives the object numbers of the page dictionaries in the document's own order. Each acquire is
  // paired with a release.
  static std::vector<int> OwnPages(PDDoc doc) {
    std::vector<int> numbers;
    for (int32_t i = 0; i < PDDocGetNumPages(doc); i++) {
      PDPage page = PDDocAcquirePage(doc, i);
      numbers.push_back(static_cast<int>(ObxObjGetNumber(PDPageGetObxObj(page))));
      PDPageRelease(page);
    }
    return numbers;
  }
  // Copies just the byte count `PDDocGetID` reports, at most the 64-byte buffer.
  static std::string ID(PDDoc doc, int32_t element) {
    uint8_t bytes[64];
    int32_t n = PDDocGetID(doc, element, bytes, sizeof bytes);
    return std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(n));
  }
  // Every object of the document reads, and every page with its dictionary.
  static void ExpectReadable(PDDoc doc) {
    // Starts at 1 because object 0 is the head of the free list in a PDF, not a real object.
    // Asking each object for its type forces it to be read, and ASSERT stops at the first failure.
    ObxDoc* obx = PDDocGetObxDoc(doc);
    for (int32_t n = 1; n < ObxDocObjectCount(obx); n++)
      ASSERT_EQ(CodeRaisedBy([&] { ObxObjGetType(ObxDocGetIndirect(obx, n)); }), 0) << "object " << n;
    for (int32_t i = 0; i < PDDocGetNumPages(doc); i++) {
      PDPage page = PDDocAcquirePage(doc, i);
      EXPECT_FALSE(PDPageGetFlags(page) & PDPageIsBad) << "page " << i;
      EXPECT_EQ(ObxObjGetType(ObxDictGet(PDPageGetObxObj(page), kQKAtomContents)), ObxTypeStream) << "page " << i;
      PDPageRelease(page);
    }
  }
  // Moves a page to after page `after` of the tree without it.
  static void Move(PDDoc doc, int32_t from, int32_t after) {
    // Only the page dictionary is kept. The page handle is released before the tree changes under
    // it.
    PDPage page = PDDocAcquirePage(doc, from);
    ObxObj dict = PDPageGetObxObj(page);
    PDPageRelease(page);
    // `after` counts positions in the tree with the page already removed, and -1 puts it first.
    // After the first test's delete and insert the order is 10,12,13,ins,14,15; removing 10 and
    // inserting after index 3 (page 14) gives 12,13,ins,14,10,15.
    PDPageTreeRemove(dict, 0);
    PDPageTreeInsert(doc->obxDoc, doc->pagesRoot, dict, after);
    // -1 makes the page count stale so renumbering recounts from the changed tree.
    doc->pageCount = -1;
    PDDocRenumberPages(doc);
  }
  static ObxObj Insert(PDDoc doc, int32_t after) {
    ObxDoc* obx = doc->obxDoc;
    // The page gets no MediaBox of its own, so it relies on the one the Pages node carries, which
    // page dictionaries inherit.
    ObxObj page = ObxNewDict(obx, 1, 4);
    ObxDictPut(page, kQKAtomType, ObxNewName(obx, 0, kQKAtomPage));
    const char text[] = "BT (inserted) Tj ET";
    QKStm* data = QKMemStmRdOpen(text, sizeof text - 1);
    // The stream length is `sizeof text - 1` so the terminating NUL is not part of the content.
    ObxObj contents = ObxNewStream(obx, 1, data, 0, 1, ObxNewDict(obx, 0, 1), ObxNewNull(), sizeof text - 1);
    QKStmClose(data);
    ObxDictPut(page, kQKAtomContents, contents);
    PDPageTreeInsert(obx, doc->pagesRoot, page, after);
    doc->pageCount = -1;
    PDDocRenumberPages(doc);
    // Returns the dictionary so callers can read the object number the new page received.
    return page;
  }
};

}  // namespace

TEST_F(Save, TheNoticeWithTheParametersComesBeforeTheSave) {
  // This receiver is registered only for this test and unregistered before it ends, so other tests
  // never see it.
  gParamsNotice = ParamsNotice();
  gParamsNotice.target = folder_ + "/params-copy.pdf";
  QVExtensionMgrRegisterNotification(QVNotifyWillSaveWithParams, nullptr,
                                     reinterpret_cast<QVNotificationProc>(WillSaveWithParams), nullptr);
  PDDoc doc = Open(Write("params.pdf", 2));
  ASSERT_NE(doc, nullptr);
  QKPathName target = QKPathFromPlatformPath(gParamsNotice.target.c_str());
  EXPECT_EQ(CodeRaisedBy([&] { PDDocSave(doc, PDSaveFull | PDSaveCopy, target, nullptr, nullptr, nullptr); }), 0);
  QKFileSysReleasePathName(nullptr, target);
  EXPECT_EQ(gParamsNotice.calls, 1);
  EXPECT_EQ(gParamsNotice.willSavesBefore, 1);
  EXPECT_EQ(gParamsNotice.didSavesBefore, 0);
  EXPECT_EQ(gParamsNotice.saveFlags, PDSaveFull | PDSaveCopy);
  // The target did not exist when the notice fired, so the notice comes before anything is
  // written, while the file is present once the save returns.
  EXPECT_FALSE(gParamsNotice.targetExisted);
  EXPECT_TRUE(std::filesystem::exists(gParamsNotice.target));
  QVExtensionMgrUnregisterNotification(QVNotifyWillSaveWithParams, nullptr,
                                       reinterpret_cast<QVNotificationProc>(WillSaveWithParams), nullptr);
  PDDocClose(doc);
}

TEST_F(Save, PagesInsertedDeletedAndMovedSaveIncrementallyThenInFull) {
  ASSERT_QPDF();
  std::string path = Write("edited.pdf", 6);
  const std::string original = Read(path);
  PDDoc doc = Open(path);
  ASSERT_NE(doc, nullptr);
  PDDocDeletePages(doc, 1, 1, nullptr, nullptr);
  int inserted = static_cast<int>(ObxObjGetNumber(Insert(doc, 2)));
  Move(doc, 0, 3);
  const std::vector<int> order{12, 13, inserted, 14, 10, 15};
  ASSERT_EQ(OwnPages(doc), order);
  const std::string firstID = ID(doc, 0);

  // Flag 0 asks for an incremental save: the new objects are appended, so the old bytes must stay
  // an exact prefix.
  ASSERT_EQ(SaveDoc(doc, 0), 0);
  EXPECT_EQ(gWillSave, 1);
  EXPECT_EQ(gDidSave, 1);
  EXPECT_FALSE(PDDocGetFlags(doc) & PDDocNeedsSave);
  const std::string appended = Read(path);
  ASSERT_GT(appended.size(), original.size());
  EXPECT_EQ(appended.compare(0, original.size(), original), 0) << "the original bytes are not a prefix";
  ExpectChecked(path);
  EXPECT_EQ(ShownPages(path), order);
  EXPECT_EQ(JsonPages(path), order);
  EXPECT_EQ(ID(doc, 0), firstID) << "an incremental save keeps the first element";
  const std::string secondID = ID(doc, 1);
  EXPECT_NE(secondID, firstID);
  char date[64];
  // "D:" is how a PDF date string begins, so a positive length with that prefix shows a
  // modification date was written.
  ASSERT_GT(PDDocGetInfo(doc, "ModDate", date, sizeof date), 0);
  EXPECT_EQ(strncmp(date, "D:", 2), 0);

  // A second incremental save replaces only the second element.
  Move(doc, 5, -1);
  ASSERT_EQ(SaveDoc(doc, 0), 0);
  EXPECT_EQ(ID(doc, 0), firstID);
  const std::vector<int> moved{15, 12, 13, inserted, 14, 10};
  EXPECT_EQ(ShownPages(path), moved);
  ExpectChecked(path);

  // A full save onto its own file rewrites it; the document reads the new file.
  PDDocDeletePages(doc, 0, 0, nullptr, nullptr);
  ASSERT_EQ(SaveDoc(doc, PDSaveFull), 0);
  const std::string rewritten = Read(path);
  // A full save rewrites from the start, so the old bytes are no longer a prefix.
  EXPECT_NE(rewritten.compare(0, original.size(), original), 0);
  ExpectChecked(path);
  const std::vector<int> rest{12, 13, inserted, 14, 10};
  EXPECT_EQ(ShownPages(path), rest);
  EXPECT_EQ(JsonPages(path), rest);
  EXPECT_EQ(ID(doc, 0), ID(doc, 1)) << "a full save gives both elements the same digest";
  EXPECT_NE(ID(doc, 0), firstID);
  EXPECT_EQ(OwnPages(doc), rest);
  ExpectReadable(doc);
  // Later incremental saves extend the new file.
  const std::string full = Read(path);
  Move(doc, 0, 3);
  ASSERT_EQ(SaveDoc(doc, 0), 0);
  // This incremental save must keep the rewritten file as its prefix, not the first original.
  EXPECT_EQ(Read(path).compare(0, full.size(), full), 0);
  EXPECT_EQ(ShownPages(path), (std::vector<int>{13, inserted, 14, 10, 12}));
  ExpectChecked(path);
  PDDocClose(doc);
  // Only edited.pdf may remain in the folder, which shows no temporary file was left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1)
      << "a temporary file was left behind";
}

TEST_F(Save, CorpusFilesWithAPageMovedOrAddedSaveIncrementallyAndInFull) {
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  int saved = 0;
  for (const std::string& original : files) {
    SCOPED_TRACE(original);
    std::string path = folder_ + "/classic.pdf";
    std::string copy = folder_ + "/copy.pdf";
    std::filesystem::remove(path);
    std::filesystem::remove(copy);
    // Files that cannot be converted, come out encrypted, fail qpdf's own check or show no pages
    // are skipped without counting.
    if (!qpdf_oracle::MakeClassic(original, path) || qpdf_oracle::IsEncrypted(path)) continue;
    int status = -1;
    Capture("qpdf --check " + Quote(path) + " 2>&1", &status);
    if (status != 0) continue;  // only files qpdf finds sound can be held to a clean check
    std::vector<int> pages = ShownPages(path);
    if (pages.empty()) continue;
    const std::string before = Read(path);
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    PDDoc doc = nullptr;
    ASSERT_EQ(CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, 0); }), 0);
    QKFileSysReleasePathName(nullptr, p);
    ASSERT_EQ(OwnPages(doc), pages);
    if (pages.size() > 1) {
      // With several pages the last moves to the front, and the expected list is rotated to match,
      // e.g. {4,7,9} becomes {9,4,7}. A single page gets an inserted page after it instead.
      Move(doc, static_cast<int32_t>(pages.size()) - 1, -1);
      pages.insert(pages.begin(), pages.back());
      pages.pop_back();
    } else {
      pages.push_back(static_cast<int>(ObxObjGetNumber(Insert(doc, 0))));
    }
    ASSERT_EQ(SaveDoc(doc, 0), 0);
    EXPECT_EQ(Read(path).compare(0, before.size(), before), 0) << "the original bytes are not a prefix";
    ExpectChecked(path);
    EXPECT_EQ(ShownPages(path), pages);
    EXPECT_EQ(JsonPages(path), pages);
    // A full save reads every object: one holding a string longer than the library reads
    // (65532 bytes) refuses it, and leaves no file.
    QKErrorCode full = SaveDoc(doc, PDSaveFull, copy);
    if (full == obxSynErrStringTooLong) {
      EXPECT_FALSE(std::filesystem::exists(copy));
    } else {
      ASSERT_EQ(full, 0);
      ExpectChecked(copy);
      EXPECT_EQ(ShownPages(copy), pages);
    }
    EXPECT_EQ(OwnPages(doc), pages);
    PDDocClose(doc);
    saved++;
  }
  // Requires more than ten corpus files to have gone through, so a sample set that skips nearly
  // everything does not pass quietly.
  EXPECT_GT(saved, 10);
}

TEST_F(Save, ADocumentThatMayNotBeChangedIsRefusedUnchanged) {
  std::string path = Write("locked.pdf", 3);
  const std::string original = Read(path);
  PDDoc doc = Open(path);
  ASSERT_NE(doc, nullptr);
  PDDocDeletePages(doc, 0, 0, nullptr, nullptr);
  const std::string second = ID(doc, 1);
  const std::string other = folder_ + "/other.pdf";
  // The third case has Save As permission but asks for an incremental save onto the file itself,
  // which is still refused.
  struct Case {
    uint32_t permissions;
    uint16_t flags;
    bool toOther;
    QKErrorCode code;
  } cases[] = {
      {pdPermOpen | pdPermPrint, 0, false, pdErrOpNotPermitted},
      {pdPermOpen | pdPermPrint, PDSaveFull, true, pdErrOpNotPermitted},
      {pdPermOpen | pdPermSaveAs, 0, false, pdErrOpNotPermitted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    doc->permissions = c.permissions;
    // An empty path means saving onto the document's own file. After each refusal the document
    // must be left exactly as it was: nothing announced, the file unchanged, no other file, the
    // same second ID element, no ModDate, still needing a save, and still two pages.
    EXPECT_EQ(SaveDoc(doc, c.flags, c.toOther ? other : ""), c.code);
    EXPECT_EQ(gWillSave, 0) << "nothing is announced";
    EXPECT_TRUE(Read(path) == original);
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(ID(doc, 1), second);
    EXPECT_EQ(PDDocGetInfo(doc, "ModDate", nullptr, 0), 0);
    EXPECT_TRUE(PDDocGetFlags(doc) & PDDocNeedsSave);
    EXPECT_EQ(PDDocGetNumPages(doc), 2);
  }
  // The declared size is one byte short of reaching `cancelProcClientData`, so the struct is too
  // small and is refused with `genErrBadParm`, like a null pointer.
  PDDocSaveParams small{offsetof(PDDocSaveParams, cancelProcClientData) - 1, 0, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr};
  EXPECT_EQ(CodeRaisedBy([&] { PDDocSaveWithParams(doc, &small); }), genErrBadParm);
  EXPECT_EQ(CodeRaisedBy([&] { PDDocSaveWithParams(doc, nullptr); }), genErrBadParm);
  // Only Save As: a full save to another path goes, and the document reads that file.
  doc->permissions = pdPermOpen | pdPermSaveAs;
  ASSERT_EQ(SaveDoc(doc, PDSaveFull, other), 0);
  EXPECT_TRUE(Read(path) == original);
  EXPECT_EQ(qpdf_oracle::PageCount(other), 2);
  EXPECT_EQ(PDDocGetNumPages(doc), 2);
  QKPathName p = QKPathFromPlatformPath(other.c_str());
  // After a Save As the document reads from the new path rather than the original.
  EXPECT_TRUE(QKFileIsSamePath(PDDocGetFile(doc), p, nullptr));
  QKFileSysReleasePathName(nullptr, p);
  PDDocClose(doc);
}

TEST_F(Save, AFailedReopenAfterAFullSaveIsReportedAndTheDocumentStillReads) {
  ASSERT_QPDF();
  QKFileSys* failing = FailingFileSys();
  // Runs once saving onto the same file (null path) and once to another path.
  for (bool ontoSelf : {true, false}) {
    SCOPED_TRACE(ontoSelf ? "onto its own file" : "to another path");
    std::string path = Write(ontoSelf ? "self.pdf" : "source.pdf", 4);
    const std::string original = Read(path);
    std::string target = ontoSelf ? path : folder_ + "/target.pdf";
    PDDoc doc = Open(path, failing);
    ASSERT_NE(doc, nullptr);
    // Deleting page index 1 (object 11) leaves pages 10, 12 and 13, which both the written file
    // and the document must show.
    PDDocDeletePages(doc, 1, 1, nullptr, nullptr);
    // Set only now so that the open above, which also reads, succeeds.
    gRefuseReadOpens = true;
    QKPathName p = QKPathFromPlatformPath(target.c_str());
    QKErrorCode code = CodeRaisedBy([&] { PDDocSave(doc, PDSaveFull, ontoSelf ? nullptr : p, failing, nullptr, nullptr); });
    QKFileSysReleasePathName(nullptr, p);
    gRefuseReadOpens = false;
    // The error is both raised and carried by the did-save notice, and edit permission is taken
    // away, yet the document must still read every object and page.
    EXPECT_EQ(code, pdErrAfterSave);
    EXPECT_EQ(gDidSaveCode, pdErrAfterSave);
    EXPECT_FALSE(PDDocGetPermissions(doc) & pdPermEdit);
    // The written file holds the change; the document keeps a file to read from.
    ExpectChecked(target);
    EXPECT_EQ(ShownPages(target), (std::vector<int>{10, 12, 13}));
    if (!ontoSelf) {
      // When the target was another path, the source file must be left untouched.
      EXPECT_TRUE(Read(path) == original);
    }
    ASSERT_NE(PDDocGetFile(doc), nullptr);
    EXPECT_EQ(OwnPages(doc), (std::vector<int>{10, 12, 13}));
    ExpectReadable(doc);
    PDDocClose(doc);
  }
}

TEST_F(Save, AFailedIncrementalSaveLeavesTheFileAtItsLength) {
  QKFileSys* failing = FailingFileSys();
  std::string path = Write("short.pdf", 3);
  const std::string original = Read(path);
  PDDoc doc = Open(path, failing);
  ASSERT_NE(doc, nullptr);
  PDDocDeletePages(doc, 2, 2, nullptr, nullptr);
  // 0 makes the first write fail, so the save stops before appending anything.
  gWritesLeft = 0;
  EXPECT_NE(SaveDoc(doc, 0), 0);
  gWritesLeft = INT32_MAX;
  // After the failure the file is unchanged and the document still needs a save. With writes
  // allowed again, the same change appends and leaves two pages.
  EXPECT_TRUE(Read(path) == original);
  EXPECT_TRUE(PDDocGetFlags(doc) & PDDocNeedsSave);
  ExpectReadable(doc);
  ASSERT_EQ(SaveDoc(doc, 0), 0);
  EXPECT_EQ(Read(path).compare(0, original.size(), original), 0);
  EXPECT_EQ(qpdf_oracle::PageCount(path), 2);
  PDDocClose(doc);
}

TEST_F(Save, AnIncrementalSaveOfARepairedFileBecomesAFullSave) {
  ASSERT_QPDF();
  std::string path = Write("repaired.pdf", 3);
  std::string text = Read(path);
  size_t at = text.rfind("startxref\n");
  ASSERT_NE(at, std::string::npos);
  // Points startxref at offset 9, inside the header rather than at the table, so the last argument
  // of the open below (1) is needed for the file to open by repair.
  text = text.substr(0, at) + "startxref\n9\n%%EOF\n";  // the table is not where it says
  ScratchFolder::Put(path, text);
  QKPathName p = QKPathFromPlatformPath(path.c_str());
  PDDoc doc = nullptr;
  ASSERT_EQ(CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, 1); }), 0);
  QKFileSysReleasePathName(nullptr, p);
  ASSERT_TRUE(PDDocGetFlags(doc) & PDDocWasRepaired);
  PDDocDeletePages(doc, 0, 0, nullptr, nullptr);
  // Asked to append, the save rewrites the repaired file. Deleting page 10 leaves 11 and 12, and
  // no temporary file may be left beside it.
  ASSERT_EQ(SaveDoc(doc, 0), 0);
  EXPECT_NE(Read(path).compare(0, text.size(), text), 0) << "the damaged file was rewritten, not extended";
  ExpectChecked(path);
  EXPECT_EQ(ShownPages(path), (std::vector<int>{11, 12}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
  PDDocClose(doc);
}

// A page's content whose entry does not lead to it is found where the file holds it; the
// document, whose table no longer matches its file, saves in full even when asked to append.
TEST_F(Save, AnObjectItsEntryMissesIsFoundAndTheDocumentSavesInFull) {
  ASSERT_QPDF();
  std::string path = Write("misplaced.pdf", 3);
  std::string text = Read(path);
  // The offset of "101 0 obj" itself, past its leading newline, which is what the cross-reference
  // entry for object 101 holds.
  const size_t object = text.find("\n101 0 obj") + 1;
  const size_t line = text.find(PdfBuilder::Line(object));
  ASSERT_NE(line, std::string::npos);
  // Classic cross-reference entries are 20 bytes long. The entry is replaced by one pointing 4
  // bytes further on, so it no longer lands on the object.
  text.replace(line, 20, PdfBuilder::Line(object + 4));
  ScratchFolder::Put(path, text);
  PDDoc doc = Open(path);
  ASSERT_NE(doc, nullptr);
  // Repair is not flagged at open, only once reading the misplaced object finds it. The info
  // change then gives the save something to write.
  EXPECT_FALSE(PDDocGetFlags(doc) & PDDocWasRepaired);
  ExpectReadable(doc);
  EXPECT_TRUE(PDDocGetFlags(doc) & PDDocWasRepaired);
  PDDocSetInfo(doc, "Title", "found", 5);
  ASSERT_EQ(SaveDoc(doc, 0), 0);
  EXPECT_NE(Read(path).compare(0, text.size(), text), 0) << "the file was rewritten, not extended";
  ExpectChecked(path);
  EXPECT_EQ(qpdf_oracle::PageCount(path), 3);
  PDDocClose(doc);
}

// A file with a cross-reference stream is refused as such, not as damage, with or without repair.
TEST_F(Save, AFileWithACrossReferenceStreamIsRefusedWithItsOwnError) {
  ASSERT_QPDF();
  const std::string plain = Write("plain.pdf", 2), streams = folder_ + "/streams.pdf";
  int status = -1;
  Capture("qpdf --object-streams=generate " + Quote(plain) + " " + Quote(streams) + " 2>&1", &status);
  // qpdf exits with 3 when it succeeded with warnings, so that status also counts as written.
  ASSERT_TRUE(status == 0 || status == 3);
  // Opening fails with `obxErrXrefStreams` and yields no document whether or not repair is
  // requested.
  for (QKBool repair : {QKBool(0), QKBool(1)}) {
    QKPathName p = QKPathFromPlatformPath(streams.c_str());
    PDDoc doc = nullptr;
    EXPECT_EQ(CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, repair); }), obxErrXrefStreams);
    EXPECT_EQ(doc, nullptr);
    QKFileSysReleasePathName(nullptr, p);
  }
}

TEST_F(Save, ACreatedDocumentSavesOntoItsTemporaryFileAndThenToItsPath) {
  ASSERT_QPDF();
  PDDoc doc = PDDocCreate();
  // A created document already has a temporary file, whose path is kept to check it after saving
  // and after closing.
  QKPathName temp = QKFileAcquirePathName(PDDocGetFile(doc));
  const std::string tempPath = static_cast<const char*>(temp);
  QKFileSysReleasePathName(nullptr, temp);
  // -1 adds the first page and 0 adds a second after it.
  Insert(doc, -1);
  Insert(doc, 0);
  ASSERT_EQ(SaveDoc(doc, 0), 0);
  // An incremental save onto the temporary file succeeds and does not leave the document marked as
  // needing a full save.
  EXPECT_FALSE(PDDocGetFlags(doc) & PDDocRequiresFullSave);
  EXPECT_EQ(qpdf_oracle::PageCount(tempPath), 2);
  EXPECT_EQ(ID(doc, 0), ID(doc, 1)) << "a document without an ID gets two equal elements";
  // Saved in full onto its temporary file, it is still temporary.
  ASSERT_EQ(SaveDoc(doc, PDSaveFull), 0);
  ExpectChecked(tempPath);
  EXPECT_TRUE(PDDocGetFlags(doc) & PDDocDeleteOnClose);
  // A second created document shows that closing a temporary document removes its file even after
  // a full save.
  PDDoc other = PDDocCreate();
  QKPathName otherTemp = QKFileAcquirePathName(PDDocGetFile(other));
  const std::string otherPath = static_cast<const char*>(otherTemp);
  QKFileSysReleasePathName(nullptr, otherTemp);
  Insert(other, -1);
  ASSERT_EQ(SaveDoc(other, PDSaveFull), 0);
  PDDocClose(other);
  EXPECT_FALSE(std::filesystem::exists(otherPath)) << "closing it removes the temporary file";
  std::string path = folder_ + "/made.pdf";
  // Saving to a real path deletes the temporary file and clears delete-on-close, so the new file
  // survives closing.
  ASSERT_EQ(SaveDoc(doc, PDSaveFull, path), 0);
  EXPECT_FALSE(std::filesystem::exists(tempPath)) << "the temporary file goes";
  EXPECT_FALSE(PDDocGetFlags(doc) & PDDocDeleteOnClose);
  ExpectChecked(path);
  EXPECT_EQ(qpdf_oracle::PageCount(path), 2);
  EXPECT_EQ(PDDocGetNumPages(doc), 2);
  ExpectReadable(doc);
  PDDocClose(doc);
  EXPECT_TRUE(std::filesystem::exists(path));
}
