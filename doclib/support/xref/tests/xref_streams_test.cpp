// Files that keep their cross-reference table in a stream, wholly or beside a classic table,
// fail with an error of their own: never as damage, and never open with objects missing.
#include <regex>
#include <string>
#include <vector>

#include "doclib/support/core/error_texts.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/object_layer_fixture.h"
#include "doclib/tests/qpdf_oracle.h"
#include "testing/command_output.h"
#include "testing/pdf_builder.h"

namespace {

class XrefStreams : public ObjectLayerTest {
 protected:
  QKErrorCode Open(const std::string& bytes, bool repair) {
    std::string path = Write("doc" + std::to_string(serial_++) + ".pdf", bytes);
    return OpenPath(path, repair);
  }
  static QKErrorCode OpenPath(const std::string& path, bool repair) {
    ObxDocOpenParams p = {sizeof p, repair ? kObxDocOpenRepair : 0u, nullptr, const_cast<char*>(path.c_str()), nullptr};
    ObxDoc* doc = nullptr;
    QKErrorCode code = CodeRaisedBy([&] { doc = ObxDocOpenWithParams(&p); });
    if (doc) ObxDocClose(doc);
    return code;
  }
  // The sample document as qpdf writes it with object streams and a cross-reference stream.
  std::string QpdfStreams() {
    PdfBuilder b = SampleDocument();
    b.Section("/Root 1 0 R", true);
    std::string classic = Write("classic.pdf", b.Text()), out = PathOf("streams.pdf");
    int status = -1;
    Capture("qpdf --object-streams=generate " + Quote(classic) + " " + Quote(out) + " 2>&1", &status);
    EXPECT_TRUE(status == 0 || status == 3);
    return Read(out);
  }
  int serial_ = 0;
};

// A classic table for the objects written plainly, and a cross-reference stream (named by the
// trailer's XRefStm) for the font kept in an object stream: the page's font is found only there.
std::string HybridFile() {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> >>");
  const std::string packed = "5 0 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  size_t six = b.Object(6, "<< /Type /ObjStm /N 1 /First 4 /Length " + std::to_string(packed.size()) + " >>\nstream\n" +
                               packed + "\nendstream");
  const size_t seven = b.Text().size();
  auto row = [](int type, size_t field2, int field3) {
    std::string r(1, char(type));
    for (int shift = 24; shift >= 0; shift -= 8) r += char((field2 >> shift) & 0xFF);
    r += char(field3 >> 8);
    r += char(field3 & 0xFF);
    return r;
  };
  std::string rows = row(0, 0, 0xFFFF);
  for (int n = 1; n <= 3; n++) rows += row(1, b.OffsetOf(n), 0);
  rows += row(0, 0, 0) + row(2, 6, 0) + row(1, six, 0) + row(1, seven, 0);
  b.Object(7, "<< /Type /XRef /Size 8 /W [1 4 2] /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows +
                  "\nendstream");
  b.Section("/Root 1 0 R /XRefStm " + std::to_string(seven), true);
  return b.Text();
}

std::string BreakStartxref(std::string bytes) {
  size_t at = bytes.rfind("startxref");
  size_t end = bytes.find("%%EOF", at);
  return bytes.replace(at, end - at, "startxref\n999999999\n");
}

TEST_F(XrefStreams, FailWithTheirOwnErrorWhetherWholeHybridDamagedOrUpdated) {
  ASSERT_QPDF();
  const std::string streams = QpdfStreams();
  ASSERT_NE(streams.find("/XRef"), std::string::npos) << "qpdf wrote no cross-reference stream";
  // A classic update appended to the file: its Prev leads to the stream.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(streams, m, std::regex("/Root ([0-9]+) 0 R")));
  const std::string root = m[1];
  ASSERT_TRUE(std::regex_search(streams, m, std::regex("/Size ([0-9]+)")));
  const int size = std::stoi(m[1]);
  ASSERT_TRUE(std::regex_search(streams, m, std::regex("startxref\\s+([0-9]+)\\s+%%EOF\\s*$")));
  std::string updated = streams + std::to_string(size) + " 0 obj\n(added)\nendobj\n";
  const size_t section = updated.size();
  updated += "xref\n" + std::to_string(size) + " 1\n" + PdfBuilder::Line(streams.size()) + "trailer\n<< /Size " +
             std::to_string(size + 1) + " /Root " + root + " 0 R /Prev " + std::string(m[1]) + " >>\nstartxref\n" +
             std::to_string(section) + "\n%%EOF\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool withoutRepair;  // the same error when the file is opened without repair
  };
  const std::vector<Case> cases = {
      {"streams", streams, true},
      {"streams, startxref broken", BreakStartxref(streams), false},
      {"hybrid", HybridFile(), true},
      {"hybrid, startxref broken", BreakStartxref(HybridFile()), false},
      {"classic update over streams", updated, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Open(c.bytes, true), obxErrXrefStreams);
    if (c.withoutRepair) EXPECT_EQ(Open(c.bytes, false), obxErrXrefStreams);
  }
}

TEST_F(XrefStreams, TheErrorSaysTheFileIsOfAFormNotReadNotDamaged) {
  const std::string text = QKErrorTextProc(obxErrXrefStreams, nullptr, 0);
  EXPECT_NE(text.find("cross-reference"), std::string::npos) << text;
  EXPECT_NE(text.find("not damaged"), std::string::npos) << text;
}

// Every corpus file opens, or fails with that error when it has a cross-reference stream;
// one whose objects qpdf finds in object streams never opens.
TEST_F(XrefStreams, CorpusFilesOpenOrFailAsUsingStreams) {
  const std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  int refused = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    // Damage is another matter, and so is security, which this layer does not read.
    if (qpdf_oracle::IsEncrypted(path) ||
        Capture("qpdf --check " + Quote(path) + " 2>&1").find("file is damaged") != std::string::npos)
      continue;
    const bool packed = Capture("qpdf --show-xref " + Quote(path) + " 2>/dev/null").find(": compressed") != std::string::npos;
    for (bool repair : {true, false}) {
      QKErrorCode code = OpenPath(path, repair);
      EXPECT_TRUE(code == 0 || code == obxErrXrefStreams) << std::hex << code << " repair " << repair;
      if (packed) EXPECT_EQ(code, obxErrXrefStreams);
      if (repair && code == obxErrXrefStreams) refused++;
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
