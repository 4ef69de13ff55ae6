// Stream data, copies, purges and saves as a client of libdorrick.so sees them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "obx_copy.h"
#include "obx_objects.h"
#include "obx_purge.h"
#include "obx_save.h"
#include "obx_stream_data.h"
#include "qk_atoms.h"
#include "qk_streams.h"
#include "qpdf_oracle.h"
#include "started_library.h"
#include "xpk_init.h"
#include "testing/raised_code.h"

namespace {

// Turns a C string into an atom, so dictionary keys and name values in these tests can be written
// as plain literals.
QKAtom A(const char* text) { return QKAtomFromString(text); }

using SaveInterface = StartedLibrary;

TEST_F(SaveInterface, MadeCopiedPurgedAndSaved) {
  // The page's content stream, in plain text; the same text must come back from the stream read
  // after the copy and the purge.
  const std::string text = "BT /F1 24 Tf 72 720 Td (Dorrick) Tj ET\n";
  ObxDoc* from = ObxDocCreate(0);
  ObxObj dict = ObxNewDict(from, 0, 2);
  ObxDictPut(dict, A("Filter"), ObxNewName(from, 0, A("FlateDecode")));
  // The stream copies its data at once: its source and the bytes under it may go right away.
  std::string* bytes = new std::string(text);
  // The memory stream reads straight from the heap buffer; closing it and deleting the buffer
  // right after ObxNewStream checks that the new stream keeps no pointer into either.
  QKStm* source = QKMemStmRdOpen(bytes->data(), static_cast<int32_t>(bytes->size()));
  // The length passed equals the buffer's size, so the stream takes in the whole text.
  ObxObj contents = ObxNewStream(from, 1, source, 0, 1, dict, ObxNewNull(), static_cast<int32_t>(bytes->size()));
  QKStmClose(source);
  delete bytes;
  ObxObj page = ObxNewDict(from, 1, 4);
  ObxDictPut(page, A("Type"), ObxNewName(from, 0, A("Page")));
  ObxDictPut(page, A("Contents"), contents);
  ObxObj box = ObxNewArray(from, 0, 4);
  // Fills the MediaBox in order: i = 0 and 1 give 0; i = 2 gives 612; i = 3 gives 612 + 180 = 792.
  // That is [0 0 612 792].
  for (int32_t i = 0; i < 4; i++) ObxArrayInsert(box, i, ObxNewInteger(from, 0, i < 2 ? 0 : 612 + 180 * (i - 2)));
  ObxDictPut(page, A("MediaBox"), box);

  ObxDoc* to = ObxDocCreate(0);
  // The page is copied into the second document together with what it reaches, its contents stream
  // and box. The source document is closed at once, so the copy must hold its own data.
  ObxObj copy = ObxObjCopy(page, to, nullptr, nullptr);
  ObxDocClose(from);
  ObxObj pages = ObxNewDict(to, 1, 3);
  ObxDictPut(pages, A("Type"), ObxNewName(to, 0, A("Pages")));
  ObxObj kids = ObxNewArray(to, 0, 1);
  ObxArrayInsert(kids, 0, copy);
  ObxDictPut(pages, A("Kids"), kids);
  ObxDictPut(pages, A("Count"), ObxNewInteger(to, 0, 1));
  // The Parent link is set on the copy, not on the original page, and it ties the copied page into
  // the new page tree.
  ObxDictPut(copy, A("Parent"), pages);
  ObxObj root = ObxDocGetRoot(to);
  ObxDictPut(root, A("Type"), ObxNewName(to, 0, A("Catalog")));
  ObxDictPut(root, A("Pages"), pages);
  // The purge comes before the read, so the read below checks that the stream data is still
  // available after a purge.
  ObxObjPurge(copy);

  char decoded[64] = {};
  // Asks for at most 63 bytes, so the zeroed last byte stays a terminator and std::string(decoded)
  // stops at the end of the text. The count returned must be the text's exact size.
  EXPECT_EQ(ObxStreamReadBytes(ObxDictGet(copy, A("Contents")), decoded, sizeof decoded - 1),
            static_cast<int32_t>(text.size()));
  EXPECT_EQ(std::string(decoded), text);

  std::string path = folder_ + "/made.pdf";
  // CodeRaisedBy returns the code raised inside the lambda, or 0 when nothing is raised.
  // const_cast is needed only because the save call takes a char*.
  EXPECT_EQ(CodeRaisedBy([&] { ObxDocSaveToPath(to, nullptr, const_cast<char*>(path.c_str()), kObxSaveFull, nullptr); }),
            0);
  ObxDocClose(to);
  ASSERT_QPDF();
  int status = -1;
  // qpdf --check exits 0 only when it finds neither errors nor warnings; the report is shown if
  // the check fails.
  std::string report = Capture("qpdf --check " + Quote(path) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(qpdf_oracle::PageCount(path), 1);
}

// Saved in full with adopt through the published call, a document reads the file it wrote from
// then on, through a handle of its own, whatever the header; the caller's file may be closed.
TEST_F(SaveInterface, ADocumentSavedInFullWithAdoptReadsTheFileItWrote) {
  ObxDoc* made = ObxDocCreate(0);
  ObxObj root = ObxDocGetRoot(made);
  ObxDictPut(root, A("Type"), ObxNewName(made, 0, A("Catalog")));
  ObxObj pages = ObxNewDict(made, 1, 3);
  ObxDictPut(pages, A("Type"), ObxNewName(made, 0, A("Pages")));
  ObxDictPut(pages, A("Kids"), ObxNewArray(made, 0, 0));
  ObxDictPut(pages, A("Count"), ObxNewInteger(made, 0, 0));
  ObxDictPut(root, A("Pages"), pages);
  // The entries K0 to K399 each hold their own index, which gives every later adopting save 400
  // values that can be checked by reading them back.
  for (int32_t i = 0; i < 400; i++) ObxDictPut(root, A(("K" + std::to_string(i)).c_str()), ObxNewInteger(made, 1, i));
  std::string first = folder_ + "/first.pdf";
  ASSERT_EQ(CodeRaisedBy([&] { ObxDocSaveToPath(made, nullptr, first.data(), kObxSaveFull, nullptr); }), 0);
  ObxDocClose(made);

  // Reopens the file just written, so the document that takes part in the adopting saves is one
  // read from a file.
  ObxDocOpenParams open{sizeof(ObxDocOpenParams), 0, nullptr, first.data(), nullptr};
  ObxDoc* doc = nullptr;
  ASSERT_EQ(CodeRaisedBy([&] { doc = ObxDocOpenWithParams(&open); }), 0);
  // One save for each header: none at all, a header of a different length, and plain "%PDF-1.4".
  const char* headers[] = {nullptr, "%PDF-1.4 with a header of another length", "%PDF-1.4"};
  for (int k = 0; k < 3; k++) {
    std::string path = folder_ + "/saved" + std::to_string(k) + ".pdf";
    QKFile* file = nullptr;
    // The test opens the target file itself and closes it right after the save, so the document
    // cannot rely on the caller's handle.
    ASSERT_EQ(QKFileSysOpenFile(nullptr, path.data(), kQKFileRead | kQKFileWrite | kQKFileCreate, &file), 0);
    ObxSaveParams params{sizeof(ObxSaveParams), headers[k], nullptr, 0, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(CodeRaisedBy([&] { ObxDocSaveToFile(doc, file, kObxSaveFull | kObxSaveAdopt, &params); }), 0) << k;
    EXPECT_EQ(QKFileClose(file), 0);
    ObxObj r = ObxDocGetRoot(doc);
    // Steps of 7 read K0, K7, … K399 (57 × 7 = 399), 58 keys per save, all through the file the
    // document adopted.
    for (int32_t i = 0; i < 400; i += 7) {
      int32_t value = -1;
      EXPECT_EQ(CodeRaisedBy([&] { value = ObxIntegerValue(ObxDictGet(r, A(("K" + std::to_string(i)).c_str()))); }), 0)
          << "save " << k << ", K" << i;
      EXPECT_EQ(value, i);
    }
    // Changes the document between saves, so each save after this one has a new value to write.
    ObxDictPut(r, A("Saves"), ObxNewInteger(doc, 0, k));
  }
  // A save refused its place raises a code with a name and a text, and the document goes on.
  std::filesystem::create_directories(folder_ + "/taken/inside");
  // The path names a directory that holds a subdirectory, so a save to it must be refused.
  std::string taken = folder_ + "/taken";
  QKErrorCode refused =
      CodeRaisedBy([&] { ObxDocSaveToPath(doc, nullptr, taken.data(), kObxSaveFull | kObxSaveAdopt, nullptr); });
  char text[64] = {};
  // The exact code is checked, and then its text is checked through QKGetErrorString.
  EXPECT_EQ(refused, static_cast<QKErrorCode>(0x400D0050));
  EXPECT_STREQ(QKGetErrorString(refused, text, sizeof text), "File already exists.");
  // It extends the file it read last.
  std::string last = folder_ + "/saved2.pdf";
  EXPECT_EQ(CodeRaisedBy([&] { ObxDocSaveToPath(doc, nullptr, last.data(), 0, nullptr); }), 0);
  ObxDocClose(doc);
  int status = -1;
  // The file with the appended save must still pass qpdf's check.
  std::string report = Capture("qpdf --check " + Quote(last) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << report;
}

}  // namespace
