// Stream data, copies, purges and saves as a client of libdorrick.so sees them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "catch_code.h"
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

namespace {

QKAtom A(const char* text) { return QKAtomFromString(text); }

using SaveInterface = StartedLibrary;

TEST_F(SaveInterface, MadeCopiedPurgedAndSaved) {
  const std::string text = "BT /F1 24 Tf 72 720 Td (Dorrick) Tj ET\n";
  ObxDoc* from = ObxDocCreate(0);
  ObxObj dict = ObxNewDict(from, 0, 2);
  ObxDictPut(dict, A("Filter"), ObxNewName(from, 0, A("FlateDecode")));
  // The stream copies its data at once: its source and the bytes under it may go right away.
  std::string* bytes = new std::string(text);
  QKStm* source = QKMemStmRdOpen(bytes->data(), static_cast<int32_t>(bytes->size()));
  ObxObj contents = ObxNewStream(from, 1, source, 0, 1, dict, ObxNewNull(), static_cast<int32_t>(bytes->size()));
  QKStmClose(source);
  delete bytes;
  ObxObj page = ObxNewDict(from, 1, 4);
  ObxDictPut(page, A("Type"), ObxNewName(from, 0, A("Page")));
  ObxDictPut(page, A("Contents"), contents);
  ObxObj box = ObxNewArray(from, 0, 4);
  for (int32_t i = 0; i < 4; i++) ObxArrayInsert(box, i, ObxNewInteger(from, 0, i < 2 ? 0 : 612 + 180 * (i - 2)));
  ObxDictPut(page, A("MediaBox"), box);

  ObxDoc* to = ObxDocCreate(0);
  ObxObj copy = ObxObjCopy(page, to, nullptr, nullptr);
  ObxDocClose(from);
  ObxObj pages = ObxNewDict(to, 1, 3);
  ObxDictPut(pages, A("Type"), ObxNewName(to, 0, A("Pages")));
  ObxObj kids = ObxNewArray(to, 0, 1);
  ObxArrayInsert(kids, 0, copy);
  ObxDictPut(pages, A("Kids"), kids);
  ObxDictPut(pages, A("Count"), ObxNewInteger(to, 0, 1));
  ObxDictPut(copy, A("Parent"), pages);
  ObxObj root = ObxDocGetRoot(to);
  ObxDictPut(root, A("Type"), ObxNewName(to, 0, A("Catalog")));
  ObxDictPut(root, A("Pages"), pages);
  ObxObjPurge(copy);

  char decoded[64] = {};
  EXPECT_EQ(ObxStreamReadBytes(ObxDictGet(copy, A("Contents")), decoded, sizeof decoded - 1),
            static_cast<int32_t>(text.size()));
  EXPECT_EQ(std::string(decoded), text);

  std::string path = folder_ + "/made.pdf";
  EXPECT_EQ(CodeRaisedBy([&] { ObxDocSaveToPath(to, nullptr, const_cast<char*>(path.c_str()), kObxSaveFull, nullptr); }),
            0);
  ObxDocClose(to);
  if (!qpdf_oracle::HaveQpdf()) GTEST_SKIP() << "qpdf is not installed (see scripts/setup)";
  int status = -1;
  std::string report = qpdf_oracle::RunCommand("qpdf --check " + qpdf_oracle::Quote(path) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(qpdf_oracle::PageCount(path), 1);
}

}  // namespace
