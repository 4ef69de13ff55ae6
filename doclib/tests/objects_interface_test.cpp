// Files, streams, objects and documents as a client of libdorrick.so sees them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "obx_objects.h"
#include "qk_atoms.h"
#include "qk_streams.h"
#include "qpdf_oracle.h"
#include "started_library.h"
#include "xpk_init.h"
#include "testing/corpus.h"
#include "testing/pdf_builder.h"
#include "testing/raised_code.h"
#include "testing/pdf_builder.h"

namespace {

using qpdf_oracle::Json;

class ObjectsInterface : public StartedLibrary {
 protected:
  // Fills the parameters with their own size first, then the flags and the path. Clears *doc
  // before opening so that a raise leaves it null, which EncryptedFilesAreRefused checks. Returns
  // the raised code, or 0 on success.
  QKErrorCode Open(const std::string& path, uint32_t flags, ObxDoc** doc) {
    ObxDocOpenParams p = {sizeof p, flags, nullptr, const_cast<char*>(path.c_str()), nullptr};
    *doc = nullptr;
    return CodeRaisedBy([&] { *doc = ObxDocOpenWithParams(&p); });
  }
  // Reads /Count from the catalog's /Pages entry; when /Pages is not a dictionary, absent
  // included, the document counts as 0 pages.
  static int32_t PageCount(ObxDoc* doc) {
    ObxObj pages = ObxDictGet(ObxDocGetRoot(doc), QKAtomFromString("Pages"));
    if (ObxObjGetType(pages) != ObxTypeDict) return 0;
    return ObxIntegerValue(ObxDictGet(pages, QKAtomFromString("Count")));
  }
};

// Walks the document from its trailer beside qpdf's report, following each reference once.
void CompareReachable(ObxDoc* doc, const Json& objects, std::vector<std::string>& errors, int* visited) {
  // seen keys each reported reference as "obj:N G R", so an object named many times is queued and
  // counted once. pending is used as a stack, so objects are compared depth first rather than in
  // report order.
  std::set<std::string> seen;
  std::vector<std::pair<ObxObj, std::string>> pending;
  // Called wherever qpdf reports a reference. The library must hold an indirect value at the same
  // place, and either way the object is queued the first time it is seen.
  qpdf_oracle::Comparer comparer(errors, [&](ObxObj v, int number, int generation, const std::string& at) {
    if (!ObxObjIsIndirect(v)) errors.push_back(at + ": expected a reference");
    std::string key = "obj:" + std::to_string(number) + " " + std::to_string(generation) + " R";
    if (seen.insert(key).second) pending.emplace_back(v, key);
  });
  // Only the trailer's /Root is followed; an object reachable only from other trailer entries is
  // not compared.
  const Json* trailer = objects.Get("trailer");
  if (const Json* root = trailer ? trailer->Get("value")->Get("/Root") : nullptr)
    comparer.Compare(ObxDocGetRoot(doc), *root, "trailer/Root");
  while (!pending.empty()) {
    auto [v, key] = pending.back();
    pending.pop_back();
    const Json* entry = objects.Get(key);
    // Each object is compared under its own frame, so a raise is recorded against its key and the
    // walk goes on. An object that qpdf does not report must read as null. obxSynErrStringTooLong
    // is the one raised code that is not counted.
    QKErrorCode code = CodeRaisedBy([&] {
      if (entry) comparer.CompareEntry(v, *entry, key);
      else if (ObxObjGetType(v) != ObxTypeNull) errors.push_back(key + ": qpdf has no such object");
    });
    if (code && code != obxSynErrStringTooLong) errors.push_back(key + ": raised " + std::to_string(code));
    // Counts every object taken from pending, including those that raised.
    ++*visited;
  }
}

TEST_F(ObjectsInterface, ClassicCorpusFilesOpenAsQpdfReadsThem) {
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  // Every object of every file is compared inside the library's own tests; through the
  // published interface a third of the files is walked from the trailer.
  int opened = 0;
  // Tries every third file in sorted order. Encrypted files and those qpdf cannot rewrite are
  // skipped, and the test still needs more than six files opened.
  for (size_t i = 0; i < files.size(); i += 3) {
    const std::string& in = files[i];
    if (qpdf_oracle::IsEncrypted(in)) continue;  // security handlers come later
    std::string classic = folder_ + "/classic.pdf";
    Json objects;
    if (!qpdf_oracle::MakeClassic(in, classic) || !qpdf_oracle::ReadObjects(classic, objects)) continue;
    SCOPED_TRACE(in);
    ObxDoc* doc;
    ASSERT_EQ(Open(classic, 0, &doc), 0);
    std::vector<std::string> errors;
    int visited = 0;
    CompareReachable(doc, objects, errors, &visited);
    EXPECT_GT(visited, 0);
    // At most five mismatches are reported per file, so one bad file adds at most five failures.
    for (size_t i = 0; i < errors.size() && i < 5; i++) ADD_FAILURE() << errors[i];
    // The library's count comes from /Count, while qpdf's comes from --show-npages.
    EXPECT_EQ(PageCount(doc), qpdf_oracle::PageCount(classic));
    ObxDocClose(doc);
    opened++;
  }
  EXPECT_GT(opened, 6);
}

TEST_F(ObjectsInterface, FilesWrittenHereOpenAsQpdfReadsThem) {
  ASSERT_QPDF();
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R", true);
  std::string path = folder_ + "/sample.pdf";
  // The text is written to disk so that qpdf and the library read the same bytes.
  std::ofstream(path, std::ios::binary) << b.Text();
  Json objects;
  ASSERT_TRUE(qpdf_oracle::ReadObjects(path, objects));
  ObxDoc* doc;
  ASSERT_EQ(Open(path, 0, &doc), 0);
  std::vector<std::string> errors;
  int visited = 0;
  CompareReachable(doc, objects, errors, &visited);
  EXPECT_EQ(visited, 5);  // the catalog, the page tree, its two pages and the page contents
  for (const std::string& e : errors) ADD_FAILURE() << e;
  EXPECT_EQ(PageCount(doc), qpdf_oracle::PageCount(path));
  ObxDocClose(doc);
}

TEST_F(ObjectsInterface, DamagedFilesNeedTheRepairFlag) {
  PdfBuilder b;  // objects and a trailer, but no cross-reference table
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.Text() += "trailer\n<< /Root 1 0 R /Size 3 >>\n%%EOF\n";
  std::string path = folder_ + "/damaged.pdf";
  std::ofstream(path, std::ios::binary) << b.Text();
  ObxDoc* doc;
  // Without the repair flag, opening raises obxErrNeedRebuild instead of returning a document.
  // With the flag, the objects are found and the catalog reads back.
  EXPECT_EQ(Open(path, 0, &doc), obxErrNeedRebuild);
  ASSERT_EQ(Open(path, kObxDocOpenRepair, &doc), 0);
  EXPECT_EQ(PageCount(doc), 0);
  EXPECT_EQ(ObxNameValue(ObxDictGet(ObxDocGetRoot(doc), QKAtomFromString("Type"))), QKAtomFromString("Catalog"));
  ObxDocClose(doc);
  // A path that does not exist fails with its own code, which differs from the rebuild code.
  EXPECT_EQ(Open(folder_ + "/missing.pdf", 0, &doc), static_cast<QKErrorCode>(0x400D0002));
}

TEST_F(ObjectsInterface, ObjectsOfADocumentMadeInMemory) {
  ObxDoc* doc = ObxDocCreate(0);
  ObxObj root = ObxDocGetRoot(doc);
  ObxObj kids = ObxNewArray(doc, 0, 0);
  ObxDictPut(root, QKAtomFromString("Kids"), kids);
  // Putting a value at index 2 of an empty array lengthens it: the length read back is 3.
  ObxArrayPut(kids, 2, ObxNewString(doc, 0, "abc", 3));
  EXPECT_EQ(ObxArrayLength(ObxDictGet(root, QKAtomFromString("Kids"))), 3);
  ObxObj page = ObxNewDict(doc, 1, 0);
  ObxArrayPut(kids, 0, page);
  // Destroying the dictionary after it has been put leaves slot 0 of the array stale.
  ObxObjDestroy(page);
  EXPECT_EQ(ObxObjGetType(ObxArrayGet(kids, 0)), ObxTypeNull);  // a stale value reads as null
  ObxDocClose(doc);
  EXPECT_EQ(ObxObjGetType(root), ObxTypeNull);  // so does every value of a closed document
}

// Type and syntax errors are milder conditions: they are raised with severity 2, which callers
// that show or log codes see.
TEST_F(ObjectsInterface, TypeAndSyntaxErrorsCarrySeverityTwo) {
  std::string path = folder_ + "/mild.pdf";
  struct Case {
    std::string text;
    uint32_t flags;
    QKErrorCode code;
  } opens[] = {
      {"no header at all, only some bytes", 0, static_cast<QKErrorCode>(0x20020001)},
      {"%PDF-1.4\n", kObxDocOpenRepair, static_cast<QKErrorCode>(0x20020003)},
  };
  // Both cases reuse one path, and each case rewrites the file before it is opened.
  for (const Case& c : opens) {
    std::ofstream(path, std::ios::binary) << c.text;
    ObxDoc* doc;
    EXPECT_EQ(Open(path, c.flags, &doc), c.code) << c.text;
  }
  ObxDoc* doc = ObxDocCreate(0);
  ObxObj name = ObxNewName(doc, 0, QKAtomFromString("N"));
  ObxObj array = ObxNewArray(doc, 0, 0);
  // Each accessor applied to a value of the wrong type raises its own code, and the document is
  // still closed afterwards.
  EXPECT_EQ(CodeRaisedBy([&] { ObxIntegerValue(name); }), static_cast<QKErrorCode>(0x20010010));
  EXPECT_EQ(CodeRaisedBy([&] { ObxDictGet(array, 1); }), static_cast<QKErrorCode>(0x2001000E));
  EXPECT_EQ(CodeRaisedBy([&] { ObxArrayLength(name); }), static_cast<QKErrorCode>(0x2001000F));
  EXPECT_EQ(CodeRaisedBy([&] { ObxStringValue(array, nullptr); }), static_cast<QKErrorCode>(0x20010013));
  EXPECT_EQ(CodeRaisedBy([&] { ObxNameValue(array); }), static_cast<QKErrorCode>(0x20010012));
  ObxDocClose(doc);
}

// No security handler works at the object level: an encrypted file is refused with the code for a
// missing one, never opened with its strings and streams read as ciphertext. With repair too.
TEST_F(ObjectsInterface, EncryptedFilesAreRefused) {
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R", true);
  const std::string plain = folder_ + "/plain.pdf", secured = folder_ + "/secured.pdf";
  std::ofstream(plain, std::ios::binary) << b.Text();
  int status = -1;
  // qpdf encrypts the sample with an empty user password, the owner password "owner" and a 256-bit
  // key, with object streams off. Its output is kept for the failure message.
  std::string report =
      Capture("qpdf --object-streams=disable --encrypt '' owner 256 -- " + Quote(plain) + " " + Quote(secured) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << report;
  ASSERT_TRUE(qpdf_oracle::IsEncrypted(secured));
  std::ifstream in(secured, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::string damaged = bytes;
  // Renaming the last startxref keyword gives a damaged copy, so the refusal is checked for both
  // an intact and a broken encrypted file.
  damaged.replace(damaged.rfind("startxref"), 9, "startxrex");
  const std::string broken = folder_ + "/broken.pdf";
  std::ofstream(broken, std::ios::binary) << damaged;
  for (const std::string& path : {secured, broken}) {
    ObxDoc* doc;
    EXPECT_EQ(Open(path, kObxDocOpenRepair, &doc), pdErrNoCryptHandler) << path;
    EXPECT_EQ(doc, nullptr);
    ObxDocClose(doc);
  }
  ObxDoc* doc;
  // The unencrypted original still opens with its two pages, so the refusals above come from the
  // encryption.
  ASSERT_EQ(Open(plain, 0, &doc), 0);
  EXPECT_EQ(PageCount(doc), 2);
  ObxDocClose(doc);
}

TEST_F(ObjectsInterface, TheEncryptedSampleFileIsRefused) {
  SKIP_WITHOUT_CORPUS();
  ObxDoc* doc;
  const std::string path = CorpusPath("pdf-sample-files/005-libreoffice-writer-password/libreoffice-writer-password.pdf");
  // The file is refused both with and without the repair flag.
  for (uint32_t flags : {0u, static_cast<uint32_t>(kObxDocOpenRepair)}) {
    EXPECT_EQ(Open(path, flags, &doc), pdErrNoCryptHandler);
    ObxDocClose(doc);
  }
}

// Runs without the fixture, so the library is not started; both creating and opening a document
// raise genErrBadParm.
TEST(ObjectsBeforeStartUp, DocumentsAreRefused) {
  ObxDocOpenParams p = {sizeof p, 0, nullptr, const_cast<char*>("/tmp/x.pdf"), nullptr};
  EXPECT_EQ(CodeRaisedBy([] { ObxDocCreate(0); }), genErrBadParm);
  EXPECT_EQ(CodeRaisedBy([&] { ObxDocOpenWithParams(&p); }), genErrBadParm);
}

}  // namespace
