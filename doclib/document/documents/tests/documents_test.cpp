/*
 * Exercises opening, page-tree shape and closing of PDDoc objects. The Documents fixture writes
 * small files with PdfBuilder and opens them through CodeRaisedBy, so each test sees either the
 * document or the error code the open raised. Corpus files converted by the qpdf oracle are
 * compared with qpdf's own page count, ID and Info strings. The other tests cover header versions,
 * shared opens, damaged and cyclic page trees, remembered page flags, Info and ID copying, page
 * modes, created documents with temporary files, and the closing of every document at shutdown.
 */
#include "doclib/include/pd_doc.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "doclib/document/documents/doc_record.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qv_notifications.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/tests/qpdf_oracle.h"
#include "doclib/tests/started_library.h"
#include "doclib/tests/typeset_pdfs.h"
#include "testing/pdf_builder.h"
#include "testing/raised_code.h"

namespace {

class Documents : public StartedLibrary {
 protected:
  // A file with `pages` pages in one Pages node, under the given header and trailer extras.
  std::string Write(const std::string& name, const std::string& header, int pages, const std::string& trailerExtra = "",
                    const std::string& pagesExtra = "") {
    // Page objects are numbered from 10, so objects 3 to 9 never exist in these files.
    PdfBuilder b(header);
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; i++) kids += std::to_string(10 + i) + " 0 R ";
    b.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + pagesExtra + " >>");
    for (int i = 0; i < pages; i++) b.Object(10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    b.Section("/Root 1 0 R " + trailerExtra, true);
    std::string path = folder_ + "/" + name;
    ScratchFolder::Put(path, b.Text());
    return path;
  }
  PDDoc Open(const std::string& path, QKErrorCode* outCode = nullptr) {
    PDDoc doc = nullptr;
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    // An error raised inside PDDocOpen comes back as a code instead of leaving the test; doc stays
    // null when the open raised.
    QKErrorCode code = CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, 1); });
    QKFileSysReleasePathName(nullptr, p);
    if (outCode) *outCode = code;
    return doc;
  }
};

std::string Hex(const uint8_t* b, int32_t n) {
  std::string out;
  char two[3];
  // Each byte becomes two lowercase hex digits, the form the oracle's "b:" strings are compared
  // against.
  for (int32_t i = 0; i < n; i++) snprintf(two, sizeof two, "%02x", b[i]), out += two;
  return out;
}

TEST_F(Documents, CorpusFilesOpenWithQpdfsPageCountInfoAndID) {
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  int opened = 0;
  ASSERT_TYPESETTING();
  std::vector<std::string> typeset = TypesetManPages(folder_);
  EXPECT_EQ(typeset.size(), 3u);
  files.insert(files.end(), typeset.begin(), typeset.end());
  for (const std::string& original : files) {
    SCOPED_TRACE(original);
    // Removing the previous conversion first keeps a failed MakeClassic from leaving the last
    // file's output behind; such files are skipped.
    std::string classic = folder_ + "/classic.pdf";
    std::filesystem::remove(classic);
    if (!qpdf_oracle::MakeClassic(original, classic)) continue;
    QKErrorCode code = 0;
    PDDoc doc = Open(classic, &code);
    // Encrypted and page-less files must fail with their own codes rather than open.
    if (qpdf_oracle::IsEncrypted(classic)) {
      EXPECT_EQ(code, pdErrNoCryptHandler);
      continue;
    }
    int pages = qpdf_oracle::PageCount(classic);
    if (pages == 0) {
      EXPECT_EQ(code, pdErrZeroPageFile);
      continue;
    }
    ASSERT_EQ(code, 0);
    opened++;
    EXPECT_EQ(PDDocGetNumPages(doc), pages);
    qpdf_oracle::Json objects;
    ASSERT_TRUE(qpdf_oracle::ReadObjects(classic, objects));
    const qpdf_oracle::Json* trailer = objects.Get("trailer")->Get("value");
    const qpdf_oracle::Json* id = trailer->Get("/ID");
    uint8_t bytes[64];
    if (id == nullptr) {
      EXPECT_EQ(PDDocGetID(doc, 0, nullptr, 0), 0);
    } else {
      for (int element = 0; element < 2; element++) {
        int32_t n = PDDocGetID(doc, element, bytes, sizeof bytes);
        EXPECT_EQ("b:" + Hex(bytes, n), id->items[element].text) << "ID element " << element;
      }
    }
    const qpdf_oracle::Json* infoRef = trailer->Get("/Info");
    if (infoRef != nullptr) {
      std::string key = "obj:" + infoRef->text;
      const qpdf_oracle::Json* info = objects.Get(key)->Get("value");
      for (const auto& [name, value] : info->members) {
        // Only string values are compared: "u:" ones as text through TextMatches, "b:" ones byte
        // for byte in hex.
        if (value.text.compare(0, 2, "u:") != 0 && value.text.compare(0, 2, "b:") != 0) continue;
        char text[4096];
        // qpdf keys carry the name's leading slash, which the + 1 drops before asking the library.
        int32_t n = PDDocGetInfo(doc, name.c_str() + 1, text, sizeof text);
        if (value.text[0] == 'u')
          EXPECT_TRUE(qpdf_oracle::TextMatches(reinterpret_cast<uint8_t*>(text), n, value.text.substr(2))) << name;
        else
          EXPECT_EQ("b:" + Hex(reinterpret_cast<uint8_t*>(text), n), value.text) << name;
      }
    }
    PDDocClose(doc);
  }
  // At least one file must have opened, so a run in which every file was skipped does not pass.
  EXPECT_GT(opened, 0);
}

TEST_F(Documents, HeaderVersionSetsFlagsAndPermissions) {
  struct Case {
    const char* header;
    uint32_t flag;
    bool mayEdit;
  } cases[] = {{"%PDF-1.1\n", PDDocOldVersion, true},
               {"%PDF-1.2\n", 0, true},
               {"%PDF-1.3\n", PDDocNewMinorVersion, true},
               {"%PDF-2.0\n", PDDocNewMajorVersion, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    PDDoc doc = Open(Write("v.pdf", c.header, 1));
    ASSERT_NE(doc, nullptr);
    // Only the bits under 0xE0 are compared with the expected version flag; a 2.0 header also
    // removes pdPermEdit, so changing Info then raises pdErrOpNotPermitted.
    EXPECT_EQ(PDDocGetFlags(doc) & 0xE0, c.flag);
    EXPECT_EQ((PDDocGetPermissions(doc) & pdPermEdit) != 0, c.mayEdit);
    EXPECT_EQ(CodeRaisedBy([&] { PDDocSetInfo(doc, "Title", "x", 1); }), c.mayEdit ? 0 : pdErrOpNotPermitted);
    PDDocClose(doc);
  }
}

TEST_F(Documents, OpeningAnOpenPathAddsAUse) {
  std::string path = Write("twice.pdf", "%PDF-1.4\n", 2);
  PDDoc first = Open(path);
  PDDoc second = Open(path);
  // A second open of the same path returns the same document with its use count at 2; the first
  // close drops one use, and the document stays readable until the second.
  ASSERT_EQ(first, second);
  EXPECT_EQ(first->useCount, 2);
  PDDocClose(first);
  EXPECT_EQ(PDDocGetNumPages(second), 2);
  PDDocClose(second);
  // After the last close the handle is no longer accepted, and calls on it raise genErrBadParm.
  EXPECT_EQ(CodeRaisedBy([&] { PDDocGetNumPages(second); }), genErrBadParm);
}

TEST_F(Documents, DamagedFilesRaiseTheirErrors) {
  struct Case {
    const char* name;
    int pages;
    const char* trailerExtra;
    const char* pagesExtra;
    QKErrorCode code;
  } cases[] = {{"zero.pdf", 0, "", "", pdErrZeroPageFile}};
  for (const Case& c : cases) {
    QKErrorCode code = 0;
    EXPECT_EQ(Open(Write(c.name, "%PDF-1.4\n", c.pages, c.trailerExtra, c.pagesExtra), &code), nullptr);
    EXPECT_EQ(code, c.code) << c.name;
  }
  // A Root that is an array instead of a dictionary is refused with pdErrBadRootObj.
  PdfBuilder b;
  b.Object(1, "[1 2 3]");
  b.Section("/Root 1 0 R", true);
  ScratchFolder::Put(folder_ + "/root.pdf", b.Text());
  QKErrorCode code = 0;
  EXPECT_EQ(Open(folder_ + "/root.pdf", &code), nullptr);
  EXPECT_EQ(code, pdErrBadRootObj);
}

TEST_F(Documents, ACycleThroughKidsIsRefusedWithoutHanging) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // The root's Count of 0 makes the open walk the Kids, where node 3 lists node 2 again; the loop
  // must be caught and reported as pdErrBadPageTree.
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 0 >>");
  b.Object(3, "<< /Type /Pages /Kids [2 0 R 4 0 R] /Parent 2 0 R >>");
  b.Object(4, "<< /Type /Page /Parent 3 0 R >>");
  b.Section("/Root 1 0 R", true);
  ScratchFolder::Put(folder_ + "/cycle.pdf", b.Text());
  QKErrorCode code = 0;
  EXPECT_EQ(Open(folder_ + "/cycle.pdf", &code), nullptr);
  EXPECT_EQ(code, pdErrBadPageTree);
}

TEST_F(Documents, AZeroCountIsRecountedThroughTheTree) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // Count 0 on the root forces a recount; node 3 claims 7 pages, node 4 names itself as parent and
  // has no Type, and node 5 has no Parent.
  b.Object(2, "<< /Kids [3 0 R 5 0 R] /Count 0 >>");
  b.Object(3, "<< /Kids [4 0 R 6 0 R] /Parent 2 0 R /Count 7 >>");
  b.Object(4, "<< /Parent 4 0 R >>");  // its own parent
  b.Object(5, "<< /Type /Page >>");
  b.Object(6, "<< /Type /Page /Parent 3 0 R >>");
  b.Section("/Root 1 0 R", true);
  ScratchFolder::Put(folder_ + "/recount.pdf", b.Text());
  PDDoc doc = Open(folder_ + "/recount.pdf");
  ASSERT_NE(doc, nullptr);
  // The recount finds the three leaves 4, 6 and 5, rewrites node 3's Count to 2 and gives it Type
  // Pages, and points leaf 4's Parent at node 3 with Type Page.
  EXPECT_EQ(PDDocGetNumPages(doc), 3);
  ObxObj root = doc->pagesRoot;
  ObxObj middle = ObxDictGet(root, kQKAtomKids);
  ObxObj inner = ObxArrayGet(middle, 0);
  EXPECT_EQ(ObxIntegerValue(ObxDictGet(inner, kQKAtomCount)), 2);
  EXPECT_EQ(ObxNameValue(ObxDictGet(inner, kQKAtomType)), kQKAtomPages);
  ObxObj leaf = ObxArrayGet(ObxDictGet(inner, kQKAtomKids), 0);
  EXPECT_TRUE(ObxObjEqual(ObxDictGet(leaf, kQKAtomParent), inner));
  EXPECT_EQ(ObxNameValue(ObxDictGet(leaf, kQKAtomType)), kQKAtomPage);
  PDDocClose(doc);
}

// Flags remembered for pages met in any order are found again, and forgotten, page by page.
TEST_F(Documents, RememberedPageFlagsAreFoundForEveryPage) {
  PDDoc doc = Open(Write("flags.pdf", "%PDF-1.4\n", 1));
  ASSERT_NE(doc, nullptr);
  std::map<int32_t, uint32_t> model;
  uint32_t seed = 7;
  for (int i = 0; i < 4000; i++) {
    // A fixed linear congruential sequence picks 4000 operations over pages 0 to 2999, so a
    // failure repeats on every run.
    seed = seed * 1103515245u + 12345u;
    const int32_t page = static_cast<int32_t>((seed >> 8) % 3000);
    // Every tenth step forgets a page; the model records 0 only for pages it already holds,
    // because absent and forgotten pages must both read as 0.
    if (i % 10 == 9) {
      PDDocForgetPageFlags(doc, page);
      if (model.count(page)) model[page] = 0;
    } else {
      const uint32_t flags = 1u << ((seed >> 4) % 4);
      PDDocRememberPageFlags(doc, page, flags);
      model[page] |= flags;
    }
  }
  // The scan from -1 to 3000 also covers pages never touched and pages outside the range used.
  for (int32_t page = -1; page <= 3000; page++)
    ASSERT_EQ(PDDocGetPageFlags(doc, page), model.count(page) ? model[page] : 0u) << "page " << page;
  PDDocClose(doc);
}

TEST_F(Documents, InfoAndIDCopyWithinTheBuffer) {
  PDDoc doc = Open(Write("info.pdf", "%PDF-1.4\n", 1, "/Info 3 0 R /ID [<0102> <0304>]"));
  ASSERT_NE(doc, nullptr);
  PDDocSetInfo(doc, "Title", "0123456789", 10);
  char buffer[5] = {};
  // A five-byte buffer holds four characters and the zero byte, and the answer counts only what
  // was copied; a null buffer answers the full length of 10.
  EXPECT_EQ(PDDocGetInfo(doc, "Title", buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "0123");
  EXPECT_EQ(PDDocGetInfo(doc, "Title", nullptr, 0), 10);
  EXPECT_EQ(PDDocGetInfo(doc, "Author", nullptr, 0), 0);
  uint8_t id[1];
  // Element 1 is the two bytes 03 04; with one byte of room only 3 is copied, yet the answer is
  // the full length 2.
  EXPECT_EQ(PDDocGetID(doc, 1, id, sizeof id), 2);
  EXPECT_EQ(id[0], 3);
  EXPECT_EQ(PDDocGetID(doc, 2, nullptr, 0), 0);
  EXPECT_EQ(CodeRaisedBy([&] { PDDocGetID(doc, -1, nullptr, 0); }), genErrBadParm);
  // A null buffer with size 0 asks for the length, but a real buffer of size 0, like a negative
  // element, is refused with genErrBadParm.
  EXPECT_EQ(CodeRaisedBy([&] { PDDocGetID(doc, 0, id, 0); }), genErrBadParm);
  EXPECT_TRUE(PDDocGetFlags(doc) & PDDocNeedsSave);
  PDDocClose(doc);
}

TEST_F(Documents, PageModeMovesBesideFullScreen) {
  PDDoc doc = Open(Write("mode.pdf", "%PDF-1.4\n", 1));
  ASSERT_NE(doc, nullptr);
  PDDocSetFullScreen(doc, 1);
  // While full screen is on, the page mode goes to NonFullScreenPageMode in ViewerPreferences,
  // with PDUseBookmarks written as the name UseOutlines, and PageMode keeps FullScreen.
  PDDocSetPageMode(doc, PDUseBookmarks);
  EXPECT_EQ(ObxNameValue(ObxDictGet(doc->catalog, kQKAtomPageMode)), kQKAtomFullScreen);
  ObxObj prefs = ObxDictGet(doc->catalog, kQKAtomViewerPreferences);
  EXPECT_EQ(ObxNameValue(ObxDictGet(prefs, kQKAtomNonFullScreenPageMode)), kQKAtomUseOutlines);
  EXPECT_EQ(PDDocGetPageMode(doc), PDUseBookmarks);
  // Turning full screen off moves the stored mode back into PageMode and removes the preference
  // entry.
  PDDocSetFullScreen(doc, 0);
  EXPECT_EQ(ObxNameValue(ObxDictGet(doc->catalog, kQKAtomPageMode)), kQKAtomUseOutlines);
  EXPECT_FALSE(ObxDictKnown(prefs, kQKAtomNonFullScreenPageMode));
  PDDocSetOpenAction(doc, ObxNewName(doc->obxDoc, 0, kQKAtomFullScreen));
  EXPECT_EQ(ObxObjGetType(PDDocGetOpenAction(doc)), ObxTypeName);
  PDDocSetOpenAction(doc, ObxNewNull());
  EXPECT_EQ(ObxObjGetType(PDDocGetOpenAction(doc)), ObxTypeNull);
  PDDocClose(doc);
}

std::string FileOf(PDDoc doc) {
  // The path is converted to a platform path and released at once; the platform string is freed
  // after it has been copied.
  QKPathName path = QKFileAcquirePathName(PDDocGetFile(doc));
  char* platform = QKFileSysDIPathFromPath(nullptr, path, nullptr);
  QKFileSysReleasePathName(nullptr, path);
  std::string file = platform ? platform : "";
  QKfree(platform);
  return file;
}

TEST_F(Documents, ACreatedDocumentHasATemporaryFileThatCloseRemoves) {
  PDDoc kept = PDDocCreate();
  // A new document starts with the low four flag bits set; clearing 0x0B leaves 0x02, the close
  // then keeps the file, and remove answering true shows that the file was still there.
  EXPECT_EQ(PDDocGetFlags(kept) & 0x0F, 0x0Fu);
  PDDocClearFlags(kept, 0x0B);
  EXPECT_EQ(PDDocGetFlags(kept) & 0x0F, 0x02u);
  std::string keptFile = FileOf(kept);
  PDDocClose(kept);
  EXPECT_TRUE(std::filesystem::remove(keptFile)) << "a cleared delete flag keeps the file";
  PDDoc doc = PDDocCreate();
  EXPECT_EQ(PDDocGetNumPages(doc), 0);
  char name[256];
  ASSERT_GT(PDDocGetFileName(doc, name, sizeof name), 0);
  std::string file = FileOf(doc);
  EXPECT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(ObxNameValue(ObxDictGet(PDDocGetCatalog(doc), kQKAtomType)), kQKAtomCatalog);
  PDDocClose(doc);
  // Without cleared flags, closing the created document removes its temporary file.
  EXPECT_FALSE(std::filesystem::exists(file));
}

int gWillClose;
void CountWillClose(PDDoc, void*) { gWillClose++; }

TEST_F(Documents, ShutDownClosesEveryOpenDocument) {
  QVExtensionMgrRegisterNotification(QVNotifyWillCloseDoc, nullptr,
                                     reinterpret_cast<QVNotificationProc>(CountWillClose), nullptr);
  gWillClose = 0;
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) ASSERT_NE(Open(Write(name, "%PDF-1.4\n", 1)), nullptr);
  int seen = 0;
  // The callback answers false on its second call, so the enumeration stops after two of the three
  // documents.
  PDEnumDocs([](PDDoc, void* c) -> QKBool { return ++*static_cast<int*>(c) < 2; }, &seen);
  EXPECT_EQ(seen, 2);
  // The three documents are still open, so terminating the library must close each one and send a
  // will-close notification for each.
  XPKTerm();
  EXPECT_EQ(gWillClose, 3);
  // The library is started again so that it is running after the test.
  XPKInitRecord record{static_cast<int32_t>(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, nullptr};
  ASSERT_EQ(XPKInit(&record), 0);
}

}  // namespace
