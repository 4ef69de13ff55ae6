/*
 * Tests the host text translations, first with fixed byte cases and then against outside tools:
 * pdfinfo for a document's title, qpdf's JSON for bookmark titles, and iconv's CP1252 converter
 * for the host bytes to expect. ToHost and ToUtf8 wrap the library's two conversions.
 * ExpectSameText compares one library text with a tool's UTF-8 both as Unicode and as host bytes.
 * OracleTexts opens each document with the library, collects its title and bookmark titles, and
 * compares them with the tools'. It runs on generated documents and on corpus files.
 */
#include "doclib/fonts/encodings/host_text.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <string.h>

#include <string>
#include <vector>

#include "doclib/include/pd_bookmark.h"
#include "doclib/include/pd_doc.h"
#include "doclib/tests/document_files.h"
#include "doclib/tests/qpdf_oracle.h"
#include "testing/command_output.h"
#include "testing/corpus.h"
#include "testing/pdf_builder.h"

namespace {

// Builds a string from byte values, so that zero bytes and high bytes are kept as written.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

std::string ToHost(const std::string& text) {
  char out[4096];
  // The result holds only the bytes the conversion reports; the buffer gets no terminator.
  int32_t n = PDXlateToExtHost(text.data(), static_cast<int32_t>(text.size()), out, sizeof out);
  return std::string(out, size_t(n));
}

std::string ToUtf8(const std::string& text) {
  uint8_t out[8192];
  int32_t n = PDTextStringToUCS(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), out,
                                sizeof out);
  // PDTextStringToUCS writes big-endian UCS, which the oracle's converter turns into UTF-8.
  return qpdf_oracle::Utf16ToUtf8(out, n);
}

using HostText = DocumentFiles;

TEST_F(HostText, BytesGoThroughTheTablesBothWays) {
  struct Case {
    const char* what;
    std::string pdfDoc, host;
  } cases[] = {
      {"bullet", "\x80", "\x95"},   {"euro", "\xA0", "\x80"},    {"z caron", "\x9E", "\x9E"},
      {"ascii", "Ab 1", "Ab 1"},    {"e acute", "\xE9", "\xE9"}, {"breve, which the host set lacks", "\x18", " "},
      {"unused code", "\x7F", " "},
  };
  for (const auto& c : cases) {
    std::string host(c.pdfDoc.size(), '\0');
    PDXlateToHost(c.pdfDoc.data(), host.data(), static_cast<int32_t>(host.size()));
    EXPECT_EQ(host, c.host) << c.what;
    // A host space is where the glyph was lost, so it cannot translate back to the original code.
    if (c.host == " ") continue;
    std::string back(c.host.size(), '\0');
    PDXlateToPDFDocEnc(c.host.data(), back.data(), static_cast<int32_t>(back.size()));
    EXPECT_EQ(back, c.pdfDoc) << c.what;
  }
  // The source and the destination are the same byte, so this also checks translation in place.
  char one = '\x81';  // no glyph of the host set there
  PDXlateToPDFDocEnc(&one, &one, 1);
  EXPECT_EQ(one, ' ');
  // This test installs no host encoding, so there are no multibyte lengths.
  EXPECT_EQ(PDGetHostEncoding(), 0);
  const uint8_t lead = 0x81;
  EXPECT_EQ(PDHostMBLen(&lead), 0);
}

TEST_F(HostText, UnicodeStringsLoseTheirMarkAndLanguageEscape) {
  struct Case {
    const char* what;
    std::string text, host, utf8, kind;
  } cases[] = {
      {"big-endian", Bytes({0xFE, 0xFF, 0, 'A'}), "A", "A", "ucs"},
      {"little-endian", Bytes({0xFF, 0xFE, 'H', 0, 'i', 0}), "Hi", "Hi", "ucs"},
      {"language escape", Bytes({0xFE, 0xFF, 0, 0x1B, 'd', 'e', 0, 0x1B, 0, 'H', 0x20, 0xAC}), "H\x80", "H€", "de"},
      {"language and country", Bytes({0xFE, 0xFF, 0, 0x1B, 'e', 'n', 'U', 'S', 0, 0x1B, 0, 'x'}), "x", "x", "en"},
      {"escape never closed", Bytes({0xFE, 0xFF, 0, 0x1B, 'd', 'e', 0, 'x'}), "x", "x", "de"},
      {"a character the host lacks", Bytes({0xFE, 0xFF, 0x01, 0x41}), "?", "Ł", "ucs"},
      {"odd byte at the end", Bytes({0xFE, 0xFF, 0, 'A', 0}), "A", "A", "ucs"},
      {"mark alone", Bytes({0xFE, 0xFF}), "", "", "ucs"},
      {"PDFDocEncoding", "Title \x93", "Title  ", "Title ﬁ", "pdf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHost(c.text), c.host) << c.what;
    EXPECT_EQ(ToUtf8(c.text), c.utf8) << c.what;
    EXPECT_STREQ(PDTextStringKind(reinterpret_cast<const uint8_t*>(c.text.data()), int32_t(c.text.size())),
                 c.kind.c_str())
        << c.what;
  }
  char small[1];
  // A 1-byte destination takes only the first character of the marked string.
  EXPECT_EQ(PDXlateToExtHost("\xFE\xFF\0A\0B", 6, small, sizeof small), 1);
  EXPECT_EQ(small[0], 'A');
  EXPECT_EQ(PDXlateToExtHost("abc", 3, small, 0), 0);
}

TEST_F(HostText, HostTextBecomesPDFDocEncodingWithATerminator) {
  char out[10];
  memset(out, 'x', sizeof out);
  // 0x95 is the host bullet, which becomes PDFDocEncoding 0x80; the NUL lands at index 4, and
  // out[5] shows nothing past it is touched.
  EXPECT_EQ(PDXlateToExtPDFDocEnc(0,
                                  "a\x95"
                                  "bc",
                                  4, out, sizeof out),
            4);
  EXPECT_EQ(std::string(out, 5), std::string("a\x80"
                                             "bc\0",
                                             5));
  EXPECT_EQ(out[5], 'x');
  memset(out, 'x', sizeof out);
  // Without a host encoding the Unicode flag changes nothing; a full destination gets no NUL.
  EXPECT_EQ(PDXlateToExtPDFDocEnc(1, "abcd", 4, out, 4), 4);
  EXPECT_EQ(std::string(out, 5), "abcdx");
}

// ---- the oracles: pdfinfo for the document's title, qpdf's JSON for the bookmarks ----------

// Code point by code point, what the host code page (Windows-1252, through iconv) makes of a
// text; a character it lacks becomes `missing`, and so does a control character but CR when
// `controls` is clear.
std::string Windows1252(const std::string& utf8, char missing, bool controls) {
  // The converter is reopened for each text and fed one character at a time, so a failed character
  // leaves no state behind.
  iconv_t cd = iconv_open("CP1252", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 1;
    auto lead = static_cast<uint8_t>(utf8[i]);
    // The byte count of a UTF-8 character is read from its lead byte.
    if (lead >= 0xF0)
      n = 4;
    else if (lead >= 0xE0)
      n = 3;
    else if (lead >= 0xC0)
      n = 2;
    std::string one = utf8.substr(i, n);
    i += n;
    // Without controls, every control byte but CR becomes the missing mark, which is what the
    // library's PDFDocEncoding tables do.
    if (!controls && n == 1 && lead < 0x20 && lead != '\r') {
      out += missing;
      continue;
    }
    char buffer[8];
    char* in = one.data();
    size_t inLeft = one.size(), outLeft = sizeof buffer;
    char* to = buffer;
    // A character CP1252 cannot hold either fails or yields nothing; both become the missing mark.
    if (iconv(cd, &in, &inLeft, &to, &outLeft) == size_t(-1) || to == buffer)
      out += missing;
    else
      out.append(buffer, size_t(to - buffer));
  }
  iconv_close(cd);
  return out;
}

bool Marked(const std::string& t) {
  return t.size() >= 2 && ((t[0] == '\xFE' && t[1] == '\xFF') || (t[0] == '\xFF' && t[1] == '\xFE'));
}

// The tools keep a language escape as text (ESC, the code's bytes as a character, ESC); the
// escape is no part of the text.
std::string WithoutEscape(const std::string& utf8) {
  // Only the first pair of ESC characters is removed; a lone ESC is left as it is.
  size_t open = utf8.find('\x1B');
  if (open == std::string::npos) return utf8;
  size_t close = utf8.find('\x1B', open + 1);
  return close == std::string::npos ? utf8 : utf8.substr(0, open) + utf8.substr(close + 1);
}

// Returns the text after "Title:" and its padding spaces, or an empty string when pdfinfo prints
// no title line.
std::string PdfinfoTitle(const std::string& path) {
  std::string text = Capture("pdfinfo -enc UTF-8 " + Quote(path) + " 2>/dev/null");
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.rfind("Title:", 0) != 0) continue;
    size_t value = line.find_first_not_of(' ', 6);
    return value == std::string::npos ? "" : line.substr(value);
  }
  return "";
}

// Collects titles depth-first, each item before its kids, which is the order OurTitles uses.
void QpdfTitles(const qpdf_oracle::Json& items, std::vector<std::string>& out) {
  for (const auto& item : items.items) {
    if (const auto* title = item.Get("title")) out.push_back(title->text);
    if (const auto* kids = item.Get("kids")) QpdfTitles(*kids, out);
  }
}

std::string TitleBytes(PDBookmark b) {
  // The first call, with a null buffer, returns the length; the second fills a buffer one byte
  // longer, and the resize drops the terminator.
  int32_t n = PDBookmarkGetTitle(b, nullptr, 0);
  std::string text(size_t(n) + 1, '\0');
  PDBookmarkGetTitle(b, text.data(), n + 1);
  text.resize(size_t(n));
  return text;
}

void OurTitles(PDBookmark item, std::vector<std::string>& out, int depth) {
  // Stops below 32 levels and after 5000 titles, so a very deep or long outline ends the walk.
  for (PDBookmark b = PDBookmarkGetFirstChild(item); depth < 32 && PDBookmarkIsValid(b); b = PDBookmarkGetNext(b)) {
    out.push_back(TitleBytes(b));
    OurTitles(b, out, depth + 1);
    if (out.size() > 5000) return;
  }
}

// Every text compared both ways: as host bytes with what the host code page makes of the tool's
// text, and as Unicode with the tool's text. A character the host lacks is a space in a
// PDFDocEncoding string, where the host tables pass no control character but CR, and '?' in a
// Unicode one.
void ExpectSameText(const std::string& ours, const std::string& tool, const std::string& where) {
  std::string expected = WithoutEscape(tool);
  EXPECT_EQ(ToUtf8(ours), expected) << where;
  // A marked string's missing characters are '?', with control characters kept; a PDFDocEncoding
  // string's missing characters and controls become spaces.
  EXPECT_EQ(ToHost(ours), Marked(ours) ? Windows1252(expected, '?', true) : Windows1252(expected, ' ', false)) << where;
}

class OracleTexts : public DocumentFiles {
 protected:
  // Compares the document's title with pdfinfo's and its bookmarks with qpdf's; returns how many
  // texts were compared.
  int Compare(const std::string& path) {
    PDDoc doc = nullptr;
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    QKErrorCode code = CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, 1); });
    QKFileSysReleasePathName(nullptr, p);
    if (code != 0 || doc == nullptr) return 0;  // the reader's own tests judge files it refuses
    int compared = 0;
    char title[4096];
    // Only an untruncated title is compared, since a full buffer could hide a longer one.
    int32_t n = PDDocGetInfo(doc, "Title", title, sizeof title);
    if (n > 0 && n < int32_t(sizeof title)) {
      std::string pdfinfo = PdfinfoTitle(path);
      // pdfinfo drops the spaces that begin a title along with its padding.
      std::string ours(title, size_t(n));
      std::string utf8 = ToUtf8(ours);
      size_t lead = utf8.find_first_not_of(' ');
      // The count of leading spaces comes from our own text and is put back in front of pdfinfo's.
      if (lead != std::string::npos && lead > 0) pdfinfo = std::string(lead, ' ') + pdfinfo;
      ExpectSameText(ours, pdfinfo, path + " Title");
      compared++;
    }
    qpdf_oracle::Json all;
    std::string json = Capture("qpdf --json=2 --json-key=outlines " + Quote(path) + " 2>/dev/null");
    EXPECT_TRUE(qpdf_oracle::JsonReader(json).Read(all)) << path;
    std::vector<std::string> tool, ours;
    if (const auto* outlines = all.Get("outlines")) QpdfTitles(*outlines, tool);
    OurTitles(PDDocGetBookmarkRoot(doc), ours, 0);
    // The counts must agree before the titles are compared pair by pair.
    EXPECT_EQ(ours.size(), tool.size()) << path;
    for (size_t i = 0; i < ours.size() && i < tool.size(); i++)
      ExpectSameText(ours[i], tool[i], path + " bookmark " + std::to_string(i));
    compared += int(ours.size());
    PDDocClose(doc);
    return compared;
  }
};

// Writes the bytes as a PDF hex string, so any byte, line ends included, survives the file syntax.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out + ">";
}

TEST_F(OracleTexts, GeneratedTitlesAndBookmarksMatchPdfinfoAndQpdf) {
  ASSERT_QPDF();
  std::string every;  // every PDFDocEncoding code but the line ends, which end pdfinfo's line
  for (int c = 1; c < 256; c++)
    if (c != '\n' && c != '\r') every += static_cast<char>(c);
  // The texts cover plain ASCII, every PDFDocEncoding code, big-endian Unicode beyond the host
  // set, a language escape, little-endian Unicode, and PDFDocEncoding codes whose host meaning
  // differs.
  std::vector<std::string> texts = {
      "Plain title",
      every,
      Bytes({0xFE, 0xFF, 0, 'U', 0, 'n', 0x01, 0x41, 0x20, 0xAC, 0x4E, 0x2D, 0, 0xE9}),
      Bytes({0xFE, 0xFF, 0, 0x1B, 'j', 'a', 0, 0x1B, 0x65, 0xE5, 0x67, 0x2C}),
      Bytes({0xFF, 0xFE, 'L', 0, 'E', 0, 0xAC, 0x20}),
      "\x80\x93\x94 \xA0 quotes \x8D\x8E\x8F\x90 and \x9E",
  };
  // Object 4 is the outline, holding one item per text at objects 10 onward. The first item has
  // one child, object 30, which repeats texts[2]. Object 40 holds the document title.
  auto make = [&](const std::string& title) {
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    int first = 10, last = first + int(texts.size()) - 1;
    b.Object(4, "<< /First " + std::to_string(first) + " 0 R /Last " + std::to_string(last) + " 0 R /Count " +
                    std::to_string(texts.size() + 1) + " >>");
    for (int i = 0; i < int(texts.size()); i++) {
      int n = first + i;
      std::string body = "<< /Title " + Hex(texts[size_t(i)]) + " /Parent 4 0 R";
      if (n > first) body += " /Prev " + std::to_string(n - 1) + " 0 R";
      if (n < last) body += " /Next " + std::to_string(n + 1) + " 0 R";
      if (n == first) body += " /First 30 0 R /Last 30 0 R /Count 1";
      b.Object(n, body + " >>");
    }
    b.Object(30, "<< /Title " + Hex(texts[2]) + " /Parent 10 0 R >>");
    b.Object(40, "<< /Title " + Hex(title) + " >>");
    b.Section("/Root 1 0 R /Info 40 0 R", true);
    return b.Text();
  };
  for (size_t i = 0; i < texts.size(); i++) {
    std::string path = Put("titles" + std::to_string(i) + ".pdf", make(texts[i]));
    // Each file compares one bookmark per text, plus the child and the title: texts.size() + 2.
    EXPECT_EQ(Compare(path), int(texts.size()) + 2) << i;
  }
}

TEST_F(OracleTexts, CorpusTitlesAndBookmarksMatchPdfinfoAndQpdf) {
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  int compared = 0;
  for (size_t i = 0; i < files.size(); i++) {
    // Encrypted files are skipped, and so is any file MakeClassic cannot write.
    if (qpdf_oracle::IsEncrypted(files[i])) continue;
    std::string classic = folder_ + "/classic" + std::to_string(i) + ".pdf";
    if (!qpdf_oracle::MakeClassic(files[i], classic)) continue;
    compared += Compare(classic);
  }
  // A guard that the corpus gave enough texts for the comparison to mean something.
  EXPECT_GT(compared, 20);
  RecordProperty("texts_compared", compared);
}

}  // namespace
