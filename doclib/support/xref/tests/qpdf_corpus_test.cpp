/*
 * Checks the object layer against qpdf, which serves as the oracle. CompareWithQpdf opens a file
 * without repair and walks qpdf's JSON report of its objects, giving each one to a Comparer. The
 * Comparer's callback checks references by number and generation. The method then checks the
 * trailer's /Root and the page count. The tests run this check on corpus files rewritten by qpdf
 * and on a file built here, and they open randomly mutated copies of one corpus file with repair.
 */
#include <random>
#include <string>
#include <vector>

#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/object_layer_fixture.h"
#include "testing/pdf_builder.h"
#include "doclib/tests/qpdf_oracle.h"
#include "qk_atoms.h"

namespace {

using qpdf_oracle::Json;

// Bytes of the longest string in a report ("u:" text counted as its bytes, "b:" as hex).
size_t LongestString(const Json& j) {
  size_t longest = 0;
  if (j.kind == Json::String && (j.text.rfind("u:", 0) == 0 || j.text.rfind("b:", 0) == 0))
    longest = j.text[0] == 'b' ? (j.text.size() - 2) / 2 : j.text.size() - 2;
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
    // Flags are 0, so no repair is asked for, and the next check expects none to have happened.
    ObxDocOpenParams p = {sizeof p, 0, nullptr, const_cast<char*>(path.c_str()), nullptr};
    ObxDoc* doc = nullptr;
    ASSERT_EQ(CodeRaisedBy([&] { doc = ObxDocOpenWithParams(&p); }), 0) << path;
    EXPECT_FALSE(ObxDocWasRepaired(doc)) << path;
    qpdf_oracle::Comparer comparer(errors, [&](ObxObj v, int number, int generation, const std::string& at) {
      // The generation is compared with the upper 16 bits of the value's a field.
      if (!ObxObjIsIndirect(v) || ObxObjGetNumber(v) != static_cast<uint32_t>(number) ||
          (v.a >> 16) != static_cast<uint32_t>(generation))
        errors.push_back(at + ": expected reference " + std::to_string(number));
    });
    int compared = 0;
    for (const auto& [key, entry] : objects.members) {
      int number, generation;
      if (key == "trailer") {
        if (const Json* root = entry.Get("value") ? entry.Get("value")->Get("/Root") : nullptr) {
          // qpdf writes /Root as "N G R"; only the object number is compared with the document's
          // root.
          sscanf(root->text.c_str(), "%d %d", &number, &generation);
          if (ObxObjGetNumber(ObxDocGetRoot(doc)) != static_cast<uint32_t>(number)) errors.push_back("trailer /Root");
        }
        continue;
      }
      // Members whose keys are not of the form "obj:N G R" carry nothing to compare and are
      // skipped.
      if (sscanf(key.c_str(), "obj:%d %d R", &number, &generation) != 2) continue;
      ObxObj v = ObxDocGetIndirect(doc, number);
      QKErrorCode code = CodeRaisedBy([&] { comparer.CompareEntry(v, entry, key); });
      // A string read from a file holds at most 65532 bytes; qpdf has no such limit.
      bool tooLong = code == obxSynErrStringTooLong && LongestString(entry) > 65532;
      // Any other raised code is recorded, and the loop goes on to the next object.
      if (code && !tooLong) errors.push_back(key + ": raised " + std::to_string(code));
      compared++;
    }
    EXPECT_GT(compared, 0) << path;
    int32_t count = -1;
    EXPECT_EQ(CodeRaisedBy([&] {
                ObxObj pages = ObxDictGet(ObxDocGetRoot(doc), QKAtomFromString("Pages"));
                // A /Pages that is not a dictionary gives a count of 0, to be compared with qpdf's
                // page count.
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
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  int checked = 0;
  for (const std::string& in : files) {
    // Encrypted files need the security handlers, which this layer does not have yet.
    if (qpdf_oracle::IsEncrypted(in)) continue;
    std::string classic = PathOf("classic.pdf");
    // Files qpdf cannot rewrite in classic form are skipped and not counted as checked.
    if (!qpdf_oracle::MakeClassic(in, classic)) continue;
    std::vector<std::string> errors;
    SCOPED_TRACE(in);
    CompareWithQpdf(classic, errors);
    // At most five errors are reported per file, so one bad file does not flood the output.
    for (size_t i = 0; i < errors.size() && i < 5; i++) ADD_FAILURE() << in << ": " << errors[i];
    checked++;
  }
  EXPECT_GT(checked, 20);
}

// Reads what can be read of a value, a few levels deep.
void Walk(ObxObj v, int depth) {
  // Recursion stops below depth 3, which bounds the work on deep or looping structures.
  if (depth > 3) return;
  switch (ObxObjGetType(v)) {
    case ObxTypeStream: Walk(ObxStreamDict(v), depth + 1); break;
    case ObxTypeDict:
      // The callback cannot capture, so the depth is passed through the data pointer.
      ObxObjEnum(v, [](ObxObj, ObxObj value, void* d) -> QKBool {
        Walk(value, *static_cast<int*>(d) + 1);
        return 1;
      }, &depth);
      break;
    case ObxTypeArray:
      for (int32_t i = 0; i < ObxArrayLength(v); i++) Walk(ObxArrayGet(v, i), depth + 1);
      break;
    case ObxTypeString: {
      int32_t n;
      // The bytes are fetched only to make the layer read them; the result is not used.
      ObxStringValue(v, &n);
      break;
    }
    default: break;
  }
}

// A real file with bytes changed, dropped, added or cut off opens with repair, or fails with
// an error; nothing it holds is read out of bounds.
TEST_F(QpdfCorpusTest, MutatedFilesOpenWithRepairOrFailCleanly) {
  ASSERT_QPDF();
  SKIP_WITHOUT_CORPUS();
  std::string in = CorpusPath("pdf-sample-files/003-pdflatex-image/pdflatex-image.pdf");
  ASSERT_TRUE(std::filesystem::exists(in)) << in << " is missing from the corpus";
  std::string classic = PathOf("classic.pdf");
  ASSERT_TRUE(qpdf_oracle::MakeClassic(in, classic)) << "qpdf could not rewrite " << in;
  const std::string good = Read(classic);
  // A fixed seed makes every round's mutations the same from run to run.
  std::mt19937 rng(7);
  int opened = 0;
  const int rounds = 150;
  for (int round = 0; round < rounds; round++) {
    std::string t = good;
    // Each round applies one to three mutations at random offsets.
    for (int k = 1 + rng() % 3; k > 0; k--) {
      size_t at = rng() % t.size();
      switch (rng() % 4) {
        case 0: t[at] = static_cast<char>(rng()); break;
        case 1: t.erase(at, rng() % 50); break;
        case 2: t.insert(at, std::string(1 + rng() % 5, "()<>[]/%0 \n"[rng() % 11])); break;
        // Cutting off only happens in every eighth round (0, 8, 16 and so on), keeping the first
        // at + 1 bytes.
        default: if (round % 8 == 0) t.resize(at + 1); break;
      }
    }
    std::string path = Write("mutated.pdf", t);
    ObxDocOpenParams p = {sizeof p, kObxDocOpenRepair, nullptr, const_cast<char*>(path.c_str()), nullptr};
    ObxDoc* doc = nullptr;
    QKErrorCode code = CodeRaisedBy([&] { doc = ObxDocOpenWithParams(&p); });
    if (code != 0) {
      // Opening may fail only with these two codes; any other code fails the test.
      EXPECT_TRUE(code == obxErrRebuildFailed || code == obxSynErrNoHeader) << std::hex << code;
      continue;
    }
    opened++;
    // Each object is walked under its own CodeRaisedBy, so an error in one still lets the rest be
    // read.
    for (int32_t n = 1; n < ObxDocObjectCount(doc); n++) CodeRaisedBy([&] { Walk(ObxDocGetIndirect(doc, n), 0); });
    ObxDocClose(doc);
  }
  // With 150 rounds, 150 * 3 / 4 is 112, so at least 113 mutated files must open.
  EXPECT_GT(opened, rounds * 3 / 4);
}

TEST_F(QpdfCorpusTest, FilesWrittenHereMatchQpdf) {
  ASSERT_QPDF();
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R", true);
  std::string path = Write("sample.pdf", b.Text());
  std::vector<std::string> errors;
  CompareWithQpdf(path, errors);
  for (const std::string& e : errors) ADD_FAILURE() << e;
}

}  // namespace
