// Stream data read from real files decodes to the bytes qpdf gives; slices share one source.

#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/stream_data.h"
#include "doclib/tests/filter_test_support.h"
#include "doclib/tests/qpdf_streams.h"
#include "testing/pdf_builder.h"

namespace {

// Tells whether every filter that /Filter names is one this library decodes, not counting the CCF
// and DCT indices. A missing /Filter counts as yes, and any element that is not a name makes the
// answer no.
bool OurFilters(ObxObj dict) {
  ObxObj f = ObxDictGet(dict, QKAtomFromString("Filter"));
  auto ours = [](ObxObj name) {
    if (ObxObjGetType(name) != ObxTypeName) return false;
    int32_t i = -1;
    // ObxFilterIndex raises for a name it does not know. CodeRaisedBy swallows that, so i stays -1
    // and the name is rejected.
    CodeRaisedBy([&] { i = ObxFilterIndex(ObxNameValue(name)); });
    return i >= 0 && i != kQKFilterCCF && i != kQKFilterDCT;
  };
  if (ObxObjGetType(f) == ObxTypeNull) return true;
  if (ObxObjGetType(f) == ObxTypeName) return ours(f);
  // Any /Filter that is neither null nor a name is walked as an array of names.
  for (int32_t i = 0; i < ObxArrayLength(f); i++)
    if (!ours(ObxArrayGet(f, i))) return false;
  return true;
}

std::string ReadAll(QKStm* s) {
  std::string out;
  char buffer[5000];
  // Reads in 5000-byte chunks until a read gives 0 or less, so a stream that stops on an error
  // still yields the bytes that came before.
  for (int32_t n; (n = QKStmRead(buffer, 1, sizeof buffer, s)) > 0;) out.append(buffer, n);
  return out;
}

}  // namespace

using StreamData = DocumentTest;

TEST_F(StreamData, DecodedStreamsOfRealFilesEqualQpdfs) {
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  int compared = 0, filtered = 0, spotChecked = 0;
  for (size_t k = 0; k < files.size(); k++) {
    std::string classic = folder_ + "/" + std::to_string(k) + ".pdf";
    ObxDoc* doc = OpenClassic(files[k], classic);
    if (doc == nullptr) continue;
    // Maps each object number to the bytes qpdf decodes for that stream of the rewritten file. The
    // loop asserts that the same number is a stream here too.
    std::map<int, std::string> expected = QpdfStreams(classic);
    // qpdf's own command for one stream, on a few files: the bulk comes through its JSON.
    bool spot = spotChecked >= 3;
    for (const auto& [number, bytes] : expected) {
      ObxObj s = ObxDocGetIndirect(doc, number);
      ASSERT_EQ(ObxObjGetType(s), ObxTypeStream) << files[k] << " object " << number;
      // A stream with a filter outside OurFilters has nothing to compare against and is not
      // counted.
      if (!OurFilters(ObxStreamDict(s))) continue;
      QKStm* in = ObxStreamOpenStm(s, 2);
      std::string got = ReadAll(in);
      // The error flag is read before the stream is closed, since it cannot be read after
      // QKStmClose.
      bool error = in->error != 0;
      QKStmClose(in);
      EXPECT_FALSE(error) << files[k] << " object " << number;
      EXPECT_TRUE(got == bytes) << files[k] << " object " << number << ": " << got.size() << " bytes, qpdf "
                                << bytes.size();
      compared++;
      bool hasFilter = ObxDictKnown(ObxStreamDict(s), QKAtomFromString("Filter"));
      filtered += hasFilter;
      if (hasFilter && !spot) {
        EXPECT_TRUE(QpdfFilteredStream(classic, number) == got) << files[k] << " object " << number;
        spot = true;
        spotChecked++;
      }
    }
    ObxDocClose(doc);
  }
  // Fails when the corpus is almost all unfiltered, since the decoders would then pass without
  // being exercised.
  EXPECT_GT(filtered, 20) << "too few filtered streams in the sample files";
  RecordProperty("streams", compared);
  RecordProperty("spotChecked", spotChecked);
}

TEST_F(StreamData, WhatWeEncodeQpdfDecodes) {
  ASSERT_QPDF();
  std::string input;  // whole rows for every predictor below
  // The 18000 bytes split into whole rows for each predictor case, at the default eight bits per
  // component. 50 columns of 2 colours make 100-byte rows (180 rows), 25 of 3 make 75 (240 rows),
  // and 40 of 3 make 120 (150 rows).
  for (int i = 0; i < 18000; i++) input.push_back(static_cast<char>((i * 31 + i / 100) & 0xFF));
  struct Case {
    const char* filter;
    const char* parms;  // as written in the file
    // parms is what qpdf reads in the dictionary and params is what Encode uses, so the two must
    // state the same values.
    std::initializer_list<std::pair<const char*, int32_t>> params;
  };
  const Case cases[] = {
      {"FlateDecode", "", {}},
      {"LZWDecode", "", {}},
      {"LZWDecode", "/DecodeParms << /EarlyChange 0 >>", {{"EarlyChange", 0}}},
      {"ASCII85Decode", "", {}},
      {"ASCIIHexDecode", "", {}},
      {"RunLengthDecode", "", {}},
      {"FlateDecode", "/DecodeParms << /Predictor 12 /Columns 50 /Colors 2 >>", {{"Predictor", 12}, {"Columns", 50}, {"Colors", 2}}},
      {"FlateDecode", "/DecodeParms << /Predictor 14 /Columns 25 /Colors 3 >>", {{"Predictor", 14}, {"Columns", 25}, {"Colors", 3}}},
      {"FlateDecode", "/DecodeParms << /Predictor 2 /Columns 40 /Colors 3 >>", {{"Predictor", 2}, {"Columns", 40}, {"Colors", 3}}},
  };
  for (const Case& c : cases) {
    // Cases without parameters pass null to Encode.
    ObxObj params = c.params.size() ? Params(c.params) : ObxNewNull();
    std::string data = Encode(Name(c.filter), params, input);
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    // /Length is the exact encoded size, so the newline before endstream is not read as data.
    b.Object(3, "<< /Length " + std::to_string(data.size()) + " /Filter /" + c.filter + " " + c.parms +
                    " >>\nstream\n" + data + "\nendstream");
    b.Section("/Root 1 0 R", true);
    std::string path = Write("ours.pdf", b.Text());
    // qpdf's decoding of object 3 must give back the original input byte for byte.
    EXPECT_TRUE(QpdfFilteredStream(path, 3) == input) << c.filter << " " << c.parms;
  }
}

TEST_F(StreamData, SlicesOfOneSourceReadInTurns) {
  std::string file = "xxxxAAAAAAAAAAyyyyBBBBBBBBBBBBBBBzz";
  QKStm* source = QKMemStmRdOpen(file.data(), static_cast<int32_t>(file.size()));
  // Slice a covers offsets 4 to 13 of the source, the ten A's, and slice b covers 18 to 32, the
  // fifteen B's.
  QKStm* a = ObxSliceStmOpen(10, source, 4);
  QKStm* b = ObxSliceStmOpen(15, source, 18);
  std::string ra, rb;
  // Reads one byte from each slice in turn until both report end, so each read comes right after
  // one at another offset of the same source.
  for (int32_t ca = 0, cb = 0; ca >= 0 || cb >= 0;) {
    if ((ca = QKStmGetByte(a)) >= 0) ra.push_back(static_cast<char>(ca));
    if ((cb = QKStmGetByte(b)) >= 0) rb.push_back(static_cast<char>(cb));
    // Reading through a slice leaves the source's own position at 0 every time.
    EXPECT_EQ(QKStmTell(source), 0);
  }
  EXPECT_EQ(ra, std::string(10, 'A'));
  EXPECT_EQ(rb, std::string(15, 'B'));
  // A stream object with no source and length 0 opens to a stream that ends at once.
  ObxObj none = ObxNewStream(doc_, 1, nullptr, 0, 0, ObxNewNull(), ObxNewNull(), 0);
  QKStm* nothing = ObxStreamOpenStm(none, 2);
  EXPECT_EQ(QKStmGetByte(nothing), -1);
  QKStmClose(nothing);
  // A zero-length slice reports end on the first read and sets eof.
  QKStm* empty = ObxSliceStmOpen(0, source, 0);
  EXPECT_EQ(QKStmGetByte(empty), -1);
  EXPECT_TRUE(empty->eof);
  QKStmClose(a);
  QKStmClose(b);
  QKStmClose(empty);
  EXPECT_EQ(QKStmGetByte(source), 'x');  // the slices left it open
  QKStmClose(source);
}

TEST_F(StreamData, StreamsOfOneDocumentReadAlternately) {
  std::string a(3000, 'a'), b;
  for (int i = 0; i < 3000; i++) b.push_back(static_cast<char>('0' + i % 10));
  // Each text is encoded with its own filter, and the two results sit end to end in one memory
  // source, with b's bytes starting at ea.size().
  std::string ea = Encode(Name("Fl"), ObxNewNull(), a), eb = Encode(Name("A85"), ObxNewNull(), b);
  std::string bytes = ea + eb;
  QKStm* source = QKMemStmRdOpen(bytes.data(), static_cast<int32_t>(bytes.size()));
  ObxObj da = ObxNewDict(doc_, 0, 2), db = ObxNewDict(doc_, 0, 2);
  ObxDictPut(da, QKAtomFromString("Filter"), Name("FlateDecode"));
  ObxDictPut(da, QKAtomFromString("Length"), ObxNewInteger(doc_, 0, static_cast<int32_t>(ea.size())));
  ObxDictPut(db, QKAtomFromString("Filter"), Name("A85"));
  ObxDictPut(db, QKAtomFromString("Length"), ObxNewInteger(doc_, 0, static_cast<int32_t>(eb.size())));
  ObxObj sa = ObxNewStream(doc_, 1, source, 0, 0, da, ObxNewNull(), -1);
  ObxObj sb = ObxNewStream(doc_, 1, source, static_cast<int32_t>(ea.size()), 0, db, ObxNewNull(), -1);
  // The test's handle on the source is closed before either stream is opened, and the reads below
  // must still succeed.
  QKStmClose(source);
  QKStm* ra = ObxStreamOpenStm(sa, 2);
  QKStm* rb = ObxStreamOpenStm(sb, 2);
  std::string ga, gb;
  // Alternating byte reads run two decoders over the same source at once. Each must still give
  // back its own text.
  for (int32_t ca = 0, cb = 0; ca >= 0 || cb >= 0;) {
    if ((ca = QKStmGetByte(ra)) >= 0) ga.push_back(static_cast<char>(ca));
    if ((cb = QKStmGetByte(rb)) >= 0) gb.push_back(static_cast<char>(cb));
  }
  QKStmClose(ra);
  QKStmClose(rb);
  EXPECT_TRUE(ga == a);
  EXPECT_TRUE(gb == b);
  // Opened with 2, the stream gave the decoded text. Opened with 0, it gives the bytes as stored.
  QKStm* raw = ObxStreamOpenStm(sb, 0);
  EXPECT_TRUE(ReadAll(raw) == eb);
  QKStmClose(raw);
  char head[5] = {};
  // ObxStreamReadBytes gives decoded bytes, here the first four digits of b. head's fifth byte
  // stays 0, so head compares as a C string.
  EXPECT_EQ(ObxStreamReadBytes(sb, head, 4), 4);
  EXPECT_STREQ(head, "0123");
  // A dictionary is not a stream, so opening one raises obxErrExpectedStream.
  EXPECT_EQ(CodeRaisedBy([&] { ObxStreamOpenStm(da, 0); }), obxErrExpectedStream);

  // With /F in the dictionary, the PDF standard takes the data from the named file. No such file
  // exists, so opening raises fileErrFNF.
  ObxDictPut(db, QKAtomFromString("F"), ObxNewString(doc_, 0, "x.bin", 5));
  EXPECT_EQ(CodeRaisedBy([&] { ObxStreamOpenStm(sb, 2); }), fileErrFNF);
}
