// Dropped contents come back from the file, or from the temporary file when they had changed.

#include "doclib/support/xref/document_save.h"
#include "doclib/support/objects/object_writer.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/purge.h"
#include "doclib/tests/filter_test_support.h"
#include "doclib/tests/qpdf_streams.h"
#include "obx_purge.h"

namespace {
QKAtom A(const char* k) { return QKAtomFromString(k); }
}  // namespace

// Purge tests: each one opens a file that MakeFile saves, changes or pins values, drops contents,
// and reads them back.
class Purge : public DocumentTest {
 protected:
  // A small file: a catalog with a page tree and a dictionary holding an array.
  std::string MakeFile() {
    ObxDoc* made = MadeWithPages();
    ObxObj root = ObxDocGetRoot(made);
    // A second argument of 1 makes Data an object of its own, while the list, made with 0, is a
    // direct part of it and is dropped and read back together with Data.
    ObxObj data = ObxNewDict(made, 1, 2);
    ObxObj list = ObxNewArray(made, 0, 3);
    // The list starts as 0, 10 and 20 at places 0 to 2.
    for (int i = 0; i < 3; i++) ObxArrayInsert(list, i, ObxNewInteger(made, 0, i * 10));
    ObxDictPut(data, A("List"), list);
    ObxDictPut(root, A("Data"), data);
    return SaveMade(made, "small.pdf");
  }
};

TEST_F(Purge, ChangedContentsComeBackFromTheTemporaryFile) {
  std::string path = MakeFile();
  ObxDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  ObxObj data = ObxDictGet(ObxDocGetRoot(doc), A("Data"));
  // Inserting at place 3 gives the list four items, so Data now differs from the file and cannot
  // simply be read from it again.
  ObxArrayInsert(ObxDictGet(data, A("List")), 3, ObxNewInteger(doc, 0, 99));
  ObxDictPut(data, A("Note"), ObxNewString(doc, 0, "changed", 7));
  // Dropping changed contents still succeeds: they are written to the temporary file, and the
  // entry's location gets kObxTempPositionBit.
  EXPECT_TRUE(ObxObjDropContents(data));
  ObxEntry* e = ObxObjEntry(data);
  EXPECT_FALSE(e->flags & kObxEntryLoaded);
  EXPECT_TRUE(e->location & kObxTempPositionBit);
  // Reading through data after the drop loads it again from the temporary file, with both changes
  // in place.
  ObxObj list = ObxDictGet(data, A("List"));
  ASSERT_EQ(ObxArrayLength(list), 4);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(list, 3)), 99);
  int32_t n = 0;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ObxStringValue(ObxDictGet(data, A("Note")), &n)), 7), "changed");

  // Unchanged contents are simply read again from the file.
  ObxObj pages = ObxDictGet(ObxDocGetRoot(doc), A("Pages"));
  // The page tree was never changed, so its location stays in the file and the next read loads it
  // from there.
  ObxObjPurge(pages);
  EXPECT_FALSE(ObxObjEntry(pages)->flags & kObxEntryLoaded);
  EXPECT_EQ(ObxIntegerValue(ObxDictGet(pages, A("Count"))), 0);

  // The spilled changes are saved like any other.
  std::string copy = PathOf("copy.pdf");
  // The full save writes Data from its spilled contents.
  EXPECT_EQ(SaveTo(doc, copy, kObxSaveFull), 0);
  ObxDocClose(doc);
  doc = Open(copy);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(ObxArrayLength(ObxDictGet(ObxDictGet(ObxDocGetRoot(doc), A("Data")), A("List"))), 4);
  ObxDocClose(doc);
}

TEST_F(Purge, PinnedPartsAndMemoryOnlyObjectsStay) {
  std::string path = MakeFile();
  ObxDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  ObxObj data = ObxDictGet(ObxDocGetRoot(doc), A("Data"));
  ObxObj list = ObxDictGet(data, A("List"));
  ObxEntry* part = ObxObjEntry(list);
  // A pinned part holds its container: dropping data then fails and data stays loaded.
  ObxEntryPin(part, doc, false, ObxObjGetNumber(list));
  EXPECT_FALSE(ObxObjDropContents(data));
  EXPECT_TRUE(ObxObjEntry(data)->flags & kObxEntryLoaded);
  // Once unpinned, the same drop goes through.
  ObxEntryUnpin(ObxObjEntry(list), doc, false, ObxObjGetNumber(list));
  EXPECT_TRUE(ObxObjDropContents(data));
  ObxDocClose(doc);
}

TEST_F(Purge, AFullSaveLetsGoOfWhatItReadIn) {
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  std::string in;
  for (const std::string& f : files)
    if (f.find("GeoTopo") != std::string::npos) in = f;
  ASSERT_FALSE(in.empty()) << "the corpus has no GeoTopo file";
  std::string classic = PathOf("large.pdf");
  ASSERT_TRUE(qpdf_oracle::MakeClassic(in, classic));
  ObxDoc* doc = Open(classic);
  ASSERT_NE(doc, nullptr);
  int32_t before = doc->contentBytes;
  std::string out = PathOf("saved.pdf");
  EXPECT_EQ(SaveTo(doc, out, kObxSaveFull), 0);
  // A full save that reads every object may keep at most 20000 more bytes of contents.
  EXPECT_LT(doc->contentBytes - before, 20000) << "contents read for the save stayed in memory";
  int32_t loadedObjects = 0;
  // Every indirect entry from 1 up must be unloaded after the save.
  for (int32_t n = 1; n < doc->indirect.count; n++) loadedObjects += (ObxDocEntry(doc, n, true)->flags & kObxEntryLoaded) != 0;
  EXPECT_EQ(loadedObjects, 0);
  ObxDocClose(doc);
  int status = -1;
  std::string report = Capture("qpdf --check " + Quote(out) + " 2>&1 | tail -3", &status);
  EXPECT_EQ(status, 0) << report;
}
