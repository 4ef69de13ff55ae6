#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "doclib/include/pd_doc.h"
#include "doclib/include/pd_save.h"
#include "doclib/support/io/file_system.h"
#include "doclib/tests/qpdf_oracle.h"
#include "doclib/tests/started_library.h"
#include "testing/command_output.h"
#include "testing/pdf_builder.h"
#include "testing/raised_code.h"
#include "testing/scratch_folder.h"

namespace {

using qpdf_oracle::Json;

struct Shape {
  int pages;
  bool outlinesShown = false;
  std::string firstContent = "BT /F1 12 Tf 72 700 Td (first) Tj ET";
  bool linkToMissingPage = false;
};

// Pages under two levels of nodes that hold the MediaBox they inherit; the first page uses font
// F1 alone, every other page shares F2.
std::string MakeFile(const Shape& s) {
  PdfBuilder b;
  const int firstPage = 100;
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
  catalog += " /Outlines 7 0 R";
  if (s.outlinesShown) catalog += " /PageMode /UseOutlines";
  b.Object(1, catalog + " >>");
  const int perNode = 10;
  const int nodes = (s.pages + perNode - 1) / perNode;
  std::string kids;
  const int firstNode = firstPage + 2 * s.pages;
  for (int n = 0; n < nodes; n++) kids += std::to_string(firstNode + n) + " 0 R ";
  b.Object(2, "<< /Type /Pages /MediaBox [0 0 612 792] /Kids [" + kids + "] /Count " + std::to_string(s.pages) + " >>");
  b.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.Object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  b.Object(5, "<< /Type /Page /MediaBox [0 0 100 100] >>");  // in no page tree
  {
    b.Object(7, "<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>");
    b.Object(8, "<< /Title (One) /Parent 7 0 R /Dest [" + std::to_string(firstPage) + " 0 R /Fit] >>");
  }
  for (int n = 0; n < nodes; n++) {
    std::string pageKids;
    int count = 0;
    for (int p = n * perNode; p < s.pages && p < (n + 1) * perNode; p++, count++)
      pageKids += std::to_string(firstPage + 2 * p) + " 0 R ";
    b.Object(firstNode + n, "<< /Type /Pages /Parent 2 0 R /Kids [" + pageKids + "] /Count " + std::to_string(count) + " >>");
  }
  for (int p = 0; p < s.pages; p++) {
    std::string font = p == 0 ? "/F1 3 0 R" : "/F2 4 0 R";
    std::string extra;
    if (p == 0 && s.linkToMissingPage) extra = " /Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [5 0 R /Fit] >>]";
    b.Object(firstPage + 2 * p, "<< /Type /Page /Parent " + std::to_string(firstNode + p / perNode) +
                                    " 0 R /Resources << /Font << " + font + " >> >> /Contents " +
                                    std::to_string(firstPage + 2 * p + 1) + " 0 R" + extra + " >>");
    std::string content = p == 0 ? s.firstContent : "BT /F2 12 Tf 72 700 Td (page " + std::to_string(p) + ") Tj ET";
    b.Object(firstPage + 2 * p + 1, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  b.Section("/Root 1 0 R", true);
  return b.Text();
}

class LinearSave : public StartedLibrary {
 protected:
  // Saves the file linearized, as a copy, to `out`; the code raised.
  static QKErrorCode Linearize(const std::string& in, const std::string& out, QKFileSys* fileSys = nullptr) {
    QKPathName source = QKPathFromPlatformPath(in.c_str());
    QKPathName target = QKPathFromPlatformPath(out.c_str());
    PDDoc doc = nullptr;
    QKErrorCode code = CodeRaisedBy([&] { doc = PDDocOpen(source, nullptr, nullptr, 0); });
    if (code == 0)
      code = CodeRaisedBy([&] { PDDocSave(doc, PDSaveFull | PDSaveLinearized | PDSaveCopy, target, fileSys, nullptr, nullptr); });
    if (doc) PDDocClose(doc);
    QKFileSysReleasePathName(nullptr, source);
    QKFileSysReleasePathName(nullptr, target);
    return code;
  }
  // qpdf's judgement of the linearized file: empty when it finds nothing wrong.
  static std::string Faults(const std::string& path) {
    int status = 0;
    std::string text = Capture("qpdf --check-linearization " + Quote(path) + " 2>&1", &status);
    if (status != 0 || text.find("no linearization errors") == std::string::npos) return text;
    text = Capture("qpdf --check " + Quote(path) + " 2>&1", &status);
    if (status != 0) return text;
    return "";
  }
  static const Json* Object(const Json& objects, int number) {
    const Json* o = objects.Get("obj:" + std::to_string(number) + " 0 R");
    return o ? o->Get("value") : nullptr;
  }
  static int NumberOf(const std::string& reference) { return atoi(reference.c_str()); }
  // The linearization dictionary's value for a key.
  static int Key(const std::string& bytes, const char* key) {
    std::smatch m;
    std::string head = bytes.substr(0, 400);
    return std::regex_search(head, m, std::regex(std::string("/") + key + " ([0-9]+)")) ? std::stoi(m[1]) : -1;
  }
  ScratchFolder files_;
};

TEST_F(LinearSave, MadeFilesOfOneToAThousandPagesPassQpdfsChecks) {
  ASSERT_QPDF();
  for (int pages : {1, 2, 100, 1000}) {
    SCOPED_TRACE(pages);
    std::string in = files_.Path("in" + std::to_string(pages) + ".pdf"), out = files_.Path("out" + std::to_string(pages) + ".pdf");
    ScratchFolder::Put(in, MakeFile({pages}));
    ASSERT_EQ(Linearize(in, out), 0);
    EXPECT_EQ(Faults(out), "");
    EXPECT_EQ(qpdf_oracle::PageCount(out), pages);
    const std::string bytes = ScratchFolder::Contents(out);
    EXPECT_EQ(Key(bytes, "L"), int(bytes.size()));
    EXPECT_EQ(Key(bytes, "N"), pages);
    Json objects;
    ASSERT_TRUE(qpdf_oracle::ReadObjects(out, objects));
    // The page tree's nodes gave their MediaBox to every page.
    const Json* trailer = objects.Get("trailer")->Get("value");
    const Json* catalog = Object(objects, NumberOf(trailer->Get("/Root")->text));
    const Json* root = Object(objects, NumberOf(catalog->Get("/Pages")->text));
    EXPECT_EQ(root->Get("/MediaBox"), nullptr);
    const int firstPage = Key(bytes, "O");
    const Json* page = Object(objects, firstPage);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Get("/MediaBox"), nullptr);
    EXPECT_EQ(page->Get("/MediaBox")->items.size(), 4u);
    if (pages > 2) {
      // The font that the later pages share lies in the main section (numbered from 1, below the
      // first page's), the first page's own font in the first-page section.
      const Json* second = Object(objects, NumberOf(root->Get("/Kids")->items[0].text));
      (void)second;
      int helvetica = 0, courier = 0;
      for (const auto& m : objects.members) {
        const Json* v = m.second.Get("value");
        const Json* base = v ? v->Get("/BaseFont") : nullptr;
        if (base && base->text == "/Helvetica") helvetica = atoi(m.first.c_str() + 4);
        if (base && base->text == "/Courier") courier = atoi(m.first.c_str() + 4);
      }
      EXPECT_GT(helvetica, firstPage);
      EXPECT_LT(courier, firstPage);
    }
  }
}

TEST_F(LinearSave, OutlinesShownAtOpeningComeWithTheFirstPage) {
  ASSERT_QPDF();
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    std::string in = files_.Path("outlines.pdf"), out = files_.Path("outlines-linear.pdf");
    Shape s{5};
    s.outlinesShown = shown;
    ScratchFolder::Put(in, MakeFile(s));
    ASSERT_EQ(Linearize(in, out), 0);
    EXPECT_EQ(Faults(out), "");
    const std::string bytes = ScratchFolder::Contents(out);
    Json objects;
    ASSERT_TRUE(qpdf_oracle::ReadObjects(out, objects));
    const Json* catalog = Object(objects, NumberOf(objects.Get("trailer")->Get("value")->Get("/Root")->text));
    // The first-page section is numbered after the main section.
    EXPECT_EQ(NumberOf(catalog->Get("/Outlines")->text) > Key(bytes, "O"), shown);
  }
}

TEST_F(LinearSave, ALinkToAPageOutsideTheDocumentKeepsItsDestination) {
  ASSERT_QPDF();
  std::string in = files_.Path("link.pdf"), out = files_.Path("link-linear.pdf");
  Shape s{3};
  s.linkToMissingPage = true;
  ScratchFolder::Put(in, MakeFile(s));
  ASSERT_EQ(Linearize(in, out), 0);
  EXPECT_EQ(Faults(out), "");
  const std::string bytes = ScratchFolder::Contents(out);
  Json objects;
  ASSERT_TRUE(qpdf_oracle::ReadObjects(out, objects));
  const Json* page = Object(objects, Key(bytes, "O"));
  ASSERT_NE(page, nullptr);
  const Json* annots = page->Get("/Annots");
  ASSERT_NE(annots, nullptr);
  ASSERT_EQ(annots->items.size(), 1u);
  const Json* dest = annots->items[0].Get("/Dest");
  ASSERT_NE(dest, nullptr);
  ASSERT_EQ(dest->items.size(), 2u);
  EXPECT_EQ(dest->items[1].text, "/Fit");
}

TEST_F(LinearSave, AFailedSaveLeavesNoFileAndTheSourceAsItWas) {
  std::string in = files_.Path("source.pdf"), out = files_.Path("never.pdf");
  const std::string original = MakeFile({20});
  ScratchFolder::Put(in, original);
  // A file system whose writes fail part way.
  static QKFileSys failing;
  static int writesLeft;
  failing = *QKGetDefaultFileSys();
  failing.write = [](const void* buffer, int32_t itemSize, int32_t itemCount, QKMDFile handle, QKErrorCode* outError) {
    if (writesLeft-- <= 0) {
      *outError = fileErrDiskFull;
      return int32_t(0);
    }
    return QKGetDefaultFileSys()->write(buffer, itemSize, itemCount, handle, outError);
  };
  writesLeft = 1;
  EXPECT_NE(Linearize(in, out, &failing), 0);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(ScratchFolder::Contents(in), original);
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(files_.Path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left.size(), 1u);
}

TEST_F(LinearSave, EveryCorpusFileSavesLinearizedAsQpdfChecks) {
  const std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  int saved = 0;
  for (size_t i = 0; i < files.size(); i++) {
    SCOPED_TRACE(files[i]);
    std::string classic = files_.Path("c" + std::to_string(i) + ".pdf"), out = files_.Path("l" + std::to_string(i) + ".pdf");
    if (!qpdf_oracle::MakeClassic(files[i], classic) || qpdf_oracle::IsEncrypted(classic)) continue;
    QKPathName path = QKPathFromPlatformPath(classic.c_str());
    PDDoc doc = nullptr;
    QKErrorCode opened = CodeRaisedBy([&] { doc = PDDocOpen(path, nullptr, nullptr, 0); });
    QKFileSysReleasePathName(nullptr, path);
    if (opened) continue;
    // A file that does not save in full either (one holding a string too long to read) is not
    // one the library can write.
    QKPathName plain = QKPathFromPlatformPath(files_.Path("p.pdf").c_str());
    QKErrorCode full = CodeRaisedBy([&] { PDDocSave(doc, PDSaveFull | PDSaveCopy, plain, nullptr, nullptr, nullptr); });
    QKFileSysReleasePathName(nullptr, plain);
    PDDocClose(doc);
    if (full) continue;
    ASSERT_EQ(Linearize(classic, out), 0);
    EXPECT_EQ(Faults(out), "");
    EXPECT_EQ(qpdf_oracle::PageCount(out), qpdf_oracle::PageCount(classic));
    saved++;
  }
  EXPECT_GT(saved, 0);
}

}  // namespace
