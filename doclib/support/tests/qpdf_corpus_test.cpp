/*
 * Checks how the object layer reads PDF files against qpdf's reports. It covers each unencrypted
 * corpus file that qpdf can rewrite with a classic cross-reference table, and one sample file
 * written here. For each, CompareWithQpdf compares every object qpdf lists, checks the trailer's
 * /Root number and matches /Count in the page tree with qpdf's page count. Mismatches collect in a
 * list that each test turns into failures.
 */
#include <string>
#include <vector>

#include "doclib/support/obx_document.h"
#include "doclib/support/obx_values.h"
#include "doclib/support/tests/object_layer_fixture.h"
#include "doclib/support/tests/pdf_builder.h"
#include "doclib/tests/qpdf_oracle.h"
#include "qk_atoms.h"

namespace {

using qpdf_oracle::Json;

// Bytes of the longest string in a report ("u:" text counted as its bytes, "b:" as hex).
size_t LongestString(const Json& j) {
  size_t longest = 0;
  // A "b:" text is hex, two characters per byte, so "b:00ff" gives (6 - 2) / 2 = 2; a "u:" text
  // counts every byte after its prefix.
  if (j.kind == Json::String && (j.text.rfind("u:", 0) == 0 || j.text.rfind("b:", 0) == 0))
    longest = j.text[0] == 'b' ? (j.text.size() - 2) / 2 : j.text.size() - 2;
  // Arrays and objects are searched through, so the longest string at any depth counts.
  for (const Json& item : j.items) longest = std::max(longest, LongestString(item));
  for (const auto& m : j.members) longest = std::max(longest, LongestString(m.second));
  return longest;
}

class QpdfCorpusTest : public ObjectLayerTest {
 protected:
  // Compares every object of the file with qpdf's report of it.
  void CompareWithQpdf(const std::string& path, std::vector<std::string>& errors) {
    Json objects;
    ASSERT_TRUE(qpdf_oracle::ReadObjects(path, objects)) << path;
    ObxDocOpenParams p = {sizeof p, 0, nullptr, const_cast<char*>(path.c_str()), nullptr};
    ObxDoc* doc = nullptr;
    // A file that raises on opening ends only this comparison; the corpus loop still counts it as
    // checked.
    ASSERT_EQ(CodeRaisedBy([&] { doc = ObxDocOpenWithParams(&p); }), 0) << path;
    EXPECT_FALSE(ObxDocWasRepaired(doc)) << path;
    // A reported reference must come back as an indirect value with the same object number and
    // generation.
    qpdf_oracle::Comparer comparer(errors, [&](ObxObj v, int number, int generation, const std::string& at) {
      if (!ObxObjIsIndirect(v) || ObxObjGetNumber(v) != static_cast<uint32_t>(number) ||
          (v.a >> 16) != static_cast<uint32_t>(generation))
        errors.push_back(at + ": expected reference " + std::to_string(number));
    });
    int compared = 0;
    for (const auto& [key, entry] : objects.members) {
      int number, generation;
      if (key == "trailer") {
        // Only the object number of /Root is compared, and the trailer entry adds nothing to the
        // compared count.
        if (const Json* root = entry.Get("value") ? entry.Get("value")->Get("/Root") : nullptr) {
          sscanf(root->text.c_str(), "%d %d", &number, &generation);
          if (ObxObjGetNumber(ObxDocGetRoot(doc)) != static_cast<uint32_t>(number)) errors.push_back("trailer /Root");
        }
        continue;
      }
      if (sscanf(key.c_str(), "obj:%d %d R", &number, &generation) != 2) continue;
      ObxObj v = ObxDocGetIndirect(doc, number);
      QKErrorCode code = CodeRaisedBy([&] { comparer.CompareEntry(v, entry, key); });
      // A string read from a file holds at most 65532 bytes; qpdf has no such limit.
      bool tooLong = code == obxSynErrStringTooLong && LongestString(entry) > 65532;
      if (code && !tooLong) errors.push_back(key + ": raised " + std::to_string(code));
      compared++;
    }
    EXPECT_GT(compared, 0) << path;
    int32_t count = -1;
    // Count stays -1 when the lookup raises and becomes 0 when /Pages is not a dictionary.
    EXPECT_EQ(CodeRaisedBy([&] {
                ObxObj pages = ObxDictGet(ObxDocGetRoot(doc), QKAtomFromString("Pages"));
                count = ObxObjGetType(pages) == ObxTypeDict
                            ? ObxIntegerValue(ObxDictGet(pages, QKAtomFromString("Count")))
                            : 0;
              }),
              0)
        << path;
    EXPECT_EQ(count, qpdf_oracle::PageCount(path)) << path;
    ObxDocClose(doc);
  }
};

TEST_F(QpdfCorpusTest, ClassicCorpusFilesMatchQpdf) {
  if (!qpdf_oracle::HaveQpdf()) GTEST_SKIP() << "qpdf is not installed";
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "../shared/corpus/pdf-sample-files is absent";
  int checked = 0;
  for (const std::string& in : files) {
    // Encrypted files need the security handlers, which this layer does not have yet.
    if (qpdf_oracle::IsEncrypted(in)) continue;
    // One scratch path is rewritten for every corpus file; files qpdf cannot rewrite are skipped
    // and not counted.
    std::string classic = PathOf("classic.pdf");
    if (!qpdf_oracle::MakeClassic(in, classic)) continue;
    std::vector<std::string> errors;
    SCOPED_TRACE(in);
    CompareWithQpdf(classic, errors);
    // At most five errors per file are reported, yet the file still counts toward the more than 20
    // that must be checked.
    for (size_t i = 0; i < errors.size() && i < 5; i++) ADD_FAILURE() << in << ": " << errors[i];
    checked++;
  }
  EXPECT_GT(checked, 20);
}

TEST_F(QpdfCorpusTest, FilesWrittenHereMatchQpdf) {
  if (!qpdf_oracle::HaveQpdf()) GTEST_SKIP() << "qpdf is not installed";
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R", true);
  std::string path = Write("sample.pdf", b.Text());
  std::vector<std::string> errors;
  CompareWithQpdf(path, errors);
  for (const std::string& e : errors) ADD_FAILURE() << e;
}

}  // namespace
