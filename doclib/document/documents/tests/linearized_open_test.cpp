#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "doclib/document/documents/doc_record.h"
#include "doclib/include/pd_dest.h"
#include "doclib/include/pd_doc.h"
#include "doclib/include/pd_page.h"
#include "doclib/include/pd_save.h"
#include "doclib/support/linear/linear_reading.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/linear_files.h"
#include "doclib/tests/progressive_source.h"
#include "doclib/tests/qpdf_oracle.h"
#include "doclib/tests/started_library.h"
#include "doclib/tests/typeset_pdfs.h"
#include "testing/command_output.h"
#include "testing/raised_code.h"

namespace {

struct PageFacts {
  uint32_t object;
  FixedRect media, crop;
  int32_t rotate;
  bool operator==(const PageFacts& o) const {
    return object == o.object && memcmp(&media, &o.media, sizeof media) == 0 && memcmp(&crop, &o.crop, sizeof crop) == 0 &&
           rotate == o.rotate;
  }
};

PageFacts FactsOf(PDDoc doc, int32_t index) {
  PDPage page = PDDocAcquirePage(doc, index);
  PageFacts f;
  f.object = ObxObjGetNumber(PDPageGetObxObj(page));
  PDPageGetMediaBox(page, &f.media);
  PDPageGetCropBox(page, &f.crop);
  f.rotate = PDPageGetRotate(page);
  PDPageRelease(page);
  return f;
}

std::vector<PageFacts> AllFacts(PDDoc doc) {
  std::vector<PageFacts> facts;
  for (int32_t i = 0; i < PDDocGetNumPages(doc); i++) facts.push_back(FactsOf(doc, i));
  return facts;
}

class LinearizedOpen : public StartedLibrary {
 protected:
  PDDoc OpenLocal(const std::string& path) {
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    PDDoc doc = nullptr;
    EXPECT_EQ(CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, 0); }), 0) << path;
    QKFileSysReleasePathName(nullptr, p);
    return doc;
  }
  // Saves a made file linearized with this library; the path of the copy.
  std::string SavedLinearized(const linear_files::Shape& shape, const std::string& name) {
    const std::string in = files_->Path(name + ".pdf"), out = files_->Path(name + "-linear.pdf");
    ScratchFolder::Put(in, linear_files::MakeFile(shape));
    PDDoc source = OpenLocal(in);
    QKPathName target = QKPathFromPlatformPath(out.c_str());
    EXPECT_EQ(CodeRaisedBy([&] {
                PDDocSave(source, PDSaveFull | PDSaveLinearized | PDSaveCopy, target, nullptr, nullptr, nullptr);
              }),
              0);
    QKFileSysReleasePathName(nullptr, target);
    PDDocClose(source);
    return out;
  }
  // Opens through a client that delivers bytes only when asked, retrying while they have not come;
  // the file stays open between the tries, so what arrived is kept.
  PDDoc OpenArriving(ProgressiveSource& source, QKFile** outFile) {
    EXPECT_EQ(QKFileSysOpenFile(ProgressiveSource::FileSys(), source.Path(), kQKFileRead, outFile), 0);
    PDDoc doc = nullptr;
    for (int attempt = 0; attempt < 50 && doc == nullptr; attempt++) {
      QKErrorCode code = CodeRaisedBy([&] { doc = PDDocOpenFromQKFile(*outFile, nullptr, 0); });
      if (code == 0) break;
      EXPECT_EQ(code, fileErrBytesNotReady);
      source.DeliverRequested();
    }
    return doc;
  }
  // Linearized copies, with classic tables, of the typeset man pages and of the corpus files,
  // made once for the suite.
  static void SetUpTestSuite() {
    files_ = new ScratchFolder;
    linearized_ = new std::vector<std::string>;
    std::vector<std::string> sources = TypesetManPages(files_->Path());
    for (const std::string& f : qpdf_oracle::CorpusFiles()) sources.push_back(f);
    for (size_t i = 0; i < sources.size(); i++) {
      std::string name = files_->Path("linear" + std::to_string(i) + ".pdf");
      int status = 0;
      Capture("qpdf --linearize --object-streams=disable " + Quote(sources[i]) + " " + Quote(name) + " 2>&1", &status);
      if ((status == 0 || status == 3) && std::filesystem::exists(name) && !qpdf_oracle::IsEncrypted(name) &&
          qpdf_oracle::PageCount(name) > 0) {
        linearized_->push_back(name);
        // The same file linearized by this library.
        std::string own = files_->Path("own" + std::to_string(i) + ".pdf");
        if (LinearizeHere(name, own)) linearized_->push_back(own);
      }
    }
  }
  // Runs before the fixture starts the library, so it starts it for itself.
  static bool LinearizeHere(const std::string& in, const std::string& out) {
    XPKInitRecord record{static_cast<int32_t>(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, nullptr};
    if (XPKInit(&record) != 0) return false;
    QKPathName source = QKPathFromPlatformPath(in.c_str());
    QKPathName target = QKPathFromPlatformPath(out.c_str());
    PDDoc doc = nullptr;
    QKErrorCode code = CodeRaisedBy([&] { doc = PDDocOpen(source, nullptr, nullptr, 0); });
    if (code == 0)
      code = CodeRaisedBy([&] { PDDocSave(doc, PDSaveFull | PDSaveLinearized | PDSaveCopy, target, nullptr, nullptr, nullptr); });
    if (doc) PDDocClose(doc);
    QKFileSysReleasePathName(nullptr, source);
    QKFileSysReleasePathName(nullptr, target);
    XPKTerm();
    return code == 0;
  }
  static void TearDownTestSuite() {
    delete linearized_;
    delete files_;
  }
  static ScratchFolder* files_;
  static std::vector<std::string>* linearized_;
  static int32_t KeyOf(const std::string& bytes, const char* key) {
    std::smatch m;
    std::string head = bytes.substr(0, 1024);
    return std::regex_search(head, m, std::regex(std::string("/") + key + " ([0-9]+)")) ? std::stoi(m[1]) : -1;
  }
};

ScratchFolder* LinearizedOpen::files_;
std::vector<std::string>* LinearizedOpen::linearized_;

TEST_F(LinearizedOpen, LocalFilesOpenFromTheirFirstPageSectionWithTheSamePages) {
  ASSERT_TYPESETTING();
  ASSERT_GE(linearized_->size(), 3u);
  // Files this library linearized are among them.
  EXPECT_GE(std::count_if(linearized_->begin(), linearized_->end(),
                          [](const std::string& p) { return p.find("/own") != std::string::npos; }),
            2);
  for (const std::string& path : *linearized_) {
    SCOPED_TRACE(path);
    PDDoc doc = OpenLocal(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PDDocGetNumPages(doc), qpdf_oracle::PageCount(path));
    // A local file keeps no reader, but the caller is told that the file is linearized.
    EXPECT_TRUE(PDDocIsLinearizedFile(doc));
    EXPECT_TRUE(PDDocGetFlags(doc) & PDDocIsLinearizedFlag);
    // The same file with a broken linearization dictionary is read the ordinary way.
    std::string plainPath = path + ".plain.pdf";
    std::string bytes = ScratchFolder::Contents(path);
    size_t at = bytes.find("/Linearized");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] = 'X';
    ScratchFolder::Put(plainPath, bytes);
    PDDoc plain = OpenLocal(plainPath);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(AllFacts(doc) == AllFacts(plain));
    EXPECT_FALSE(PDDocIsLinearized(plain));
    EXPECT_FALSE(PDDocIsLinearizedFile(plain));
    EXPECT_FALSE(PDDocGetFlags(plain) & PDDocIsLinearizedFlag);
    // Neither a local file nor a plain one reads ahead.
    EXPECT_FALSE(PDDocReadAhead(doc, 2, nullptr));
    EXPECT_FALSE(PDDocReadAhead(plain, 3, nullptr));
    PDDocRequestPages(plain, 0, 1);
    PDDocClose(plain);
    PDDocClose(doc);
  }
}

TEST_F(LinearizedOpen, TheFirstPageOfAnArrivingFileNeedsOnlyItsSectionAndTheRestFollowsInAnyOrder) {
  ASSERT_TYPESETTING();
  int multiPage = 0;
  for (const std::string& path : *linearized_) {
    SCOPED_TRACE(path);
    const std::string bytes = ScratchFolder::Contents(path);
    PDDoc local = OpenLocal(path);
    ASSERT_NE(local, nullptr);
    const std::vector<PageFacts> expected = AllFacts(local);
    PDDocClose(local);

    ProgressiveSource source(bytes, 3);
    source.flags = 4 | 1;
    source.largestPiece = 16384;
    QKFile* file = nullptr;
    PDDoc doc = OpenArriving(source, &file);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(PDDocIsLinearized(doc));
    EXPECT_TRUE(PDDocIsLinearizedFile(doc));
    EXPECT_EQ(PDDocGetNumPages(doc), int32_t(expected.size()));
    EXPECT_TRUE(FactsOf(doc, 0) == expected[0]);
    // The first page came from its section, which ends at E, and the main section's entries at T;
    // of the other pages' objects between them, only the page tree's nodes above the first page
    // (a block or two) were read.
    const int32_t firstPageEnd = KeyOf(bytes, "E"), mainEntries = KeyOf(bytes, "T");
    ASSERT_GT(firstPageEnd, 0);
    ASSERT_GT(mainEntries, firstPageEnd);
    EXPECT_LE(source.DeliveredWithin(firstPageEnd + 4096, mainEntries - 4096), 2 * 4096);
    if (mainEntries - firstPageEnd > 6 * 4096) {
      multiPage++;
      // The rest of the file, not asked for yet, is asked for when wanted.
      const int calls = source.requestCalls;
      EXPECT_TRUE(PDDocReadAhead(doc, 2, nullptr));
      EXPECT_EQ(source.requestCalls, calls + 1);
    }
    auto* linear = static_cast<PDLinearData*>(doc->linearized);
    if (expected.size() >= 3) {
      // The document asks its reader for a run of pages; the same page asked for again sends
      // nothing, and a wider run withdraws what is pending and asks anew.
      PDDocRequestPages(doc, 2, 1);
      const int calls = source.requestCalls, drops = source.drops;
      EXPECT_TRUE(PDLinearDataReadAhead(linear, 2, 1));
      EXPECT_EQ(source.requestCalls, calls);
      EXPECT_EQ(source.drops, drops);
      EXPECT_TRUE(PDLinearDataReadAhead(linear, 1, 2));
      EXPECT_EQ(source.drops, drops + 1);
      // The rest of the file is asked for at once: what was asked for is then the whole file.
      EXPECT_TRUE(PDDocReadAhead(doc, 2, nullptr));
      source.DeliverRequested();
      EXPECT_EQ(source.DeliveredWithin(0, int32_t(bytes.size())), int32_t(bytes.size()));
    }
    if (expected.size() >= 4) {
      // A destination on the last page that is checked sends for that page.
      ObxDoc* obx = PDDocGetObxDoc(doc);
      ObxObj dest = ObxNewArray(obx, 0, 2);
      ObxArrayInsert(dest, 0, ObxDocGetIndirect(obx, expected.back().object));
      ObxArrayInsert(dest, 1, ObxNewName(obx, 0, QKAtomFromString("Fit")));
      const int drops = source.drops;
      EXPECT_TRUE(PDViewDestIsValid(dest));
      EXPECT_EQ(source.drops, drops + 1);
      ObxObjDestroy(dest);
    }

    source.DeliverAll();
    EXPECT_TRUE(AllFacts(doc) == expected);
    // The hint tables find every page.
    for (size_t i = 0; i < expected.size(); i++)
      EXPECT_EQ(ObxObjGetNumber(PDLinearDataGetPageObj(linear, ObxObj{}, int32_t(i))), expected[i].object) << i;
    EXPECT_TRUE(PDLinearDataIsUsable(linear));
    EXPECT_EQ(source.directReads, 0);
    PDDocClose(doc);
    QKFileClose(file);
  }
  EXPECT_GT(multiPage, 0);
}

TEST_F(LinearizedOpen, ABrokenHintStreamFallsBackToThePageTree) {
  ASSERT_TYPESETTING();
  const std::string& path = linearized_->front();
  std::string bytes = ScratchFolder::Contents(path);
  std::smatch m;
  std::string head = bytes.substr(0, 1024);
  ASSERT_TRUE(std::regex_search(head, m, std::regex("/H \\[ *([0-9]+)")));
  size_t data = bytes.find("stream", size_t(std::stoi(m[1]))) + 7;
  for (size_t i = data; i < data + 12; i++) bytes[i] = char(0x5A);
  PDDoc local = OpenLocal(path);
  const std::vector<PageFacts> expected = AllFacts(local);
  PDDocClose(local);

  ProgressiveSource source(bytes, 5);
  source.flags = 4 | 1;
  source.largestPiece = 16384;
  QKFile* file = nullptr;
  PDDoc doc = OpenArriving(source, &file);
  ASSERT_NE(doc, nullptr);
  source.DeliverAll();
  EXPECT_TRUE(AllFacts(doc) == expected);
  EXPECT_FALSE(PDLinearDataIsUsable(static_cast<PDLinearData*>(doc->linearized)));
  PDDocClose(doc);
  QKFileClose(file);
}

TEST_F(LinearizedOpen, TheHintTablesFindEachPagesThumbnail) {
  linear_files::Shape shape{5};
  shape.thumbnails = true;
  const std::string out = SavedLinearized(shape, "thumbs");
  // The saved file's numbers of the thumbnails, page by page; 0 for a page without one.
  std::vector<uint32_t> expected;
  uint32_t colourSpace = 0;
  PDDoc local = OpenLocal(out);
  ASSERT_NE(local, nullptr);
  for (int32_t i = 0; i < 5; i++) {
    PDPage page = PDDocAcquirePage(local, i);
    ObxObj thumb = ObxDictGet(PDPageGetObxObj(page), QKAtomFromString("Thumb"));
    expected.push_back(ObxObjIsIndirect(thumb) ? ObxObjGetNumber(thumb) : 0);
    if (expected.back())
      colourSpace = ObxObjGetNumber(ObxDictGet(ObxStreamDict(thumb), QKAtomFromString("ColorSpace")));
    PDPageRelease(page);
  }
  PDDocClose(local);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), 0u), 3);

  ProgressiveSource arriving(ScratchFolder::Contents(out), 9);
  arriving.flags = 4 | 1;
  QKFile* file = nullptr;
  PDDoc doc = OpenArriving(arriving, &file);
  ASSERT_NE(doc, nullptr);
  auto* linear = static_cast<PDLinearData*>(doc->linearized);
  for (int32_t i = 0; i < 5; i++) {
    ObxObj thumb = PDLinearDataGetThumb(linear, i);
    if (expected[size_t(i)] == 0) {
      EXPECT_EQ(ObxObjGetType(thumb), ObxTypeNull) << i;
    } else {
      ASSERT_EQ(ObxObjGetType(thumb), ObxTypeStream) << i;
      EXPECT_EQ(ObxObjGetNumber(thumb), expected[size_t(i)]) << i;
    }
  }
  EXPECT_TRUE(PDLinearDataIsUsable(linear));
  // The colour space that every thumbnail uses is their shared group.
  EXPECT_EQ(linear->hints.thumbnails.sharedCount, 1);
  EXPECT_EQ(uint32_t(linear->hints.thumbnails.firstSharedObject), colourSpace);
  PDDocClose(doc);
  QKFileClose(file);
}

TEST_F(LinearizedOpen, TheHintTablesFindTheNamedDestinations) {
  linear_files::Shape shape{3};
  shape.namedDests = true;
  const std::string out = SavedLinearized(shape, "dests");
  const std::string bytes = ScratchFolder::Contents(out);
  PDDoc local = OpenLocal(out);
  ASSERT_NE(local, nullptr);
  ObxObj names = ObxDictGet(ObxDocGetRoot(PDDocGetObxDoc(local)), QKAtomFromString("Names"));
  const uint32_t tree = ObxObjGetNumber(ObxDictGet(names, QKAtomFromString("Dests")));
  PDDocClose(local);

  ProgressiveSource arriving(bytes, 11);
  arriving.flags = 4 | 1;
  QKFile* file = nullptr;
  PDDoc doc = OpenArriving(arriving, &file);
  ASSERT_NE(doc, nullptr);
  auto* linear = static_cast<PDLinearData*>(doc->linearized);
  ASSERT_TRUE(PDLinearDataIsUsable(linear));
  PDLinearDataReadAheadDests(linear);
  ASSERT_TRUE(linear->hintsLoaded);
  ASSERT_TRUE(linear->hints.hasDests);
  // The tree and the destination of its own, where the file has them.
  const PDHintGroup& group = linear->hints.dests;
  EXPECT_EQ(uint32_t(group.firstObject), tree);
  EXPECT_EQ(group.count, 2);
  const std::string label = std::to_string(tree) + " 0 obj";
  EXPECT_EQ(bytes.compare(size_t(group.position), label.size(), label), 0);
  EXPECT_TRUE(std::any_of(arriving.Requested().begin(), arriving.Requested().end(), [&](auto r) {
    return r.first <= group.position && group.position + group.length <= r.first + r.second;
  }));
  PDDocClose(doc);
  QKFileClose(file);
}

}  // namespace
