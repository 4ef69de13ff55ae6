// The word finder over small pages made here (breaking, attributes, styles, use counts, the
// string utilities) and over real files against pdftotext -bbox.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "doclib/fonts/records/tests/real_fonts.h"
#include "doclib/include/pd_page.h"
#include "doclib/include/pd_word_finder.h"
#include "doclib/text/tests/word_oracle.h"
#include "doclib/text/word_finder_private.h"
#include "qk_exceptions.h"

namespace {

std::string StreamObject(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

class WordFinder : public real_fonts::RealFonts {
 protected:
  void TearDown() override {
    if (wf_ != nullptr) PDWordFinderDestroy(wf_);
    if (doc_ != nullptr) PDDocClose(doc_);
    doc_ = nullptr;
    RealFonts::TearDown();
  }
  // A document of pages with the contents; every page names Helvetica as F1 and Times as F2.
  void OpenPages(const std::vector<std::string>& contents, const std::string& info = "") {
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    int n = 10;
    for (size_t i = 0; i < contents.size(); i++) kids += std::to_string(n + 2 * i) + " 0 R ";
    b.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
    b.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.Object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences [1 /fi /Asmall "
                "/quoteright] >> >>");
    b.Object(5, "<< /Creator (" + info + ") >>");
    for (size_t i = 0; i < contents.size(); i++) {
      int page = n + 2 * static_cast<int>(i);
      b.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " + std::to_string(page + 1) +
                         " 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> >>");
      b.Object(page + 1, StreamObject(contents[i]));
    }
    b.Section("/Root 1 0 R /Info 5 0 R", true);
    doc_ = Open(Put("words" + std::to_string(files_++) + ".pdf", b.Text()));
    ASSERT_NE(doc_, nullptr);
    wf_ = PDDocCreateWordFinder(doc_, nullptr, nullptr, nullptr, 0, WXE_XY_SORT | WXE_CONTENT_ORDER, nullptr);
  }
  struct Got {
    std::string text;
    uint16_t attributes;
    PDWord word;
  };
  std::vector<Got> Words(int32_t page = 0) {
    PDWord first;
    int32_t count = 0;
    EXPECT_EQ(CodeRaisedBy([&] { PDWordFinderAcquireWordList(wf_, page, &first, nullptr, nullptr, &count); }), 0);
    std::vector<Got> got;
    for (int32_t i = 0; i < count; i++) {
      PDWord w = PDWordFinderGetNthWord(wf_, i);
      char buffer[300];
      int16_t n = PDWordGetString(w, buffer, sizeof buffer);
      got.push_back({std::string(buffer, n), PDWordGetAttr(w), w});
    }
    PDWordFinderReleaseWordList(wf_, page);
    return got;
  }
  std::vector<std::string> Texts(int32_t page = 0) {
    std::vector<std::string> t;
    for (const Got& g : Words(page)) t.push_back(g.text);
    return t;
  }
  PDWordFinder wf_ = nullptr;
  int files_ = 0;
};

using Strings = std::vector<std::string>;

TEST_F(WordFinder, BreaksWordsAsShown) {
  struct Case {
    std::string content;
    Strings words;
  } cases[] = {
      // A space in one run parts two words.
      {"BT /F1 12 Tf 10 200 Td (Hello world) Tj ET", {"Hello", "world"}},
      // Numbers keep their full stops and commas; a word keeps the full stop after it.
      {"BT /F1 12 Tf 10 200 Td (Pay 1,250.75 now.) Tj ET", {"Pay", "1,250.75", "now."}},
      // An opening parenthesis stays with the word it opens.
      {"BT /F1 12 Tf 10 200 Td (see \\(note\\) here) Tj ET", {"see", "(note)", "here"}},
      // Letters shown one by one stay one word while they touch, and part where a gap opens.
      {"BT /F1 12 Tf 10 200 Td (a) Tj 6.67 0 Td (b) Tj 6.67 0 Td (c) Tj 30 0 Td (d) Tj 6.67 0 Td (e) Tj ET",
       {"abc", "de"}},
      // Two lines are two sets of words in content order.
      {"BT /F1 12 Tf 10 200 Td (one two) Tj 0 -20 Td (three) Tj ET", {"one", "two", "three"}},
      // A TJ array's small kerns stay inside a word, a wide one parts words.
      {"BT /F1 12 Tf 10 200 Td [(Wo) 80 (rd) -900 (next)] TJ ET", {"Word", "next"}},
      // A run of only spaces at a line's start is dropped.
      {"BT /F1 12 Tf 10 200 Td (   ) Tj 0 -20 Td (text) Tj ET", {"text"}},
      // A slash ends a word after it.
      {"BT /F1 12 Tf 10 200 Td (and/or) Tj ET", {"and/", "or"}},
  };
  for (const Case& c : cases) {
    OpenPages({c.content});
    EXPECT_EQ(Texts(), c.words) << c.content;
    PDWordFinderDestroy(wf_);
    wf_ = nullptr;
    PDDocClose(doc_);
    doc_ = nullptr;
  }
}

TEST_F(WordFinder, AttributesOffsetsAndLigatures) {
  OpenPages({"BT /F1 12 Tf 10 200 Td (Hello world.) Tj 0 -20 Td /F2 12 Tf <01> Tj (ne \\001 ) Tj <0203> Tj ET"});
  std::vector<Got> got = Words();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].text, "Hello");
  EXPECT_TRUE(got[0].attributes & WXE_ADJACENT_TO_SPACE);
  EXPECT_FALSE(got[0].attributes & WXE_LAST_WORD_ON_LINE);
  EXPECT_EQ(got[1].text, "world.");
  EXPECT_TRUE(got[1].attributes & WXE_LAST_WORD_ON_LINE);
  EXPECT_EQ(got[1].attributes & (WXE_HAS_PUNCTUATION | WXE_LAST_PUNCTUATION), WXE_HAS_PUNCTUATION | WXE_LAST_PUNCTUATION);
  // Offsets count the page's source bytes before the word, spaces included.
  EXPECT_EQ(PDWordGetCharOffset(got[0].word), 0);
  EXPECT_EQ(PDWordGetCharOffset(got[1].word), 6);
  // The fi ligature comes out as two letters of the ligature type, one more than its source.
  EXPECT_EQ(got[2].text, "fine");
  EXPECT_TRUE(got[2].attributes & WXE_HAS_LIGATURE);
  EXPECT_EQ(PDWordGetCharDelta(got[2].word), -1);
  uint16_t types[4];
  PDWordGetCharacterTypes(got[2].word, types, 4);
  EXPECT_EQ(types[0], kTypeLigature);
  EXPECT_EQ(types[1], kTypeLigature);
  EXPECT_EQ(got[3].text, "fi");
  // Asmall reads as A and quoteright as the host's right quote.
  EXPECT_EQ(got[4].text, "A\x92");
}

TEST_F(WordFinder, BoxesAndStyles) {
  OpenPages({"BT /F2 10 Tf 10 200 Td (ab) Tj 1 0 0 rg (cd) Tj ET"});
  std::vector<Got> got = Words();
  ASSERT_EQ(got.size(), 1u);
  PDWord w = got[0].word;
  EXPECT_EQ(got[0].text, "abcd");
  FixedQuad q;
  ASSERT_TRUE(PDWordGetNthQuad(w, 0, &q));
  EXPECT_FALSE(PDWordGetNthQuad(w, 1, &q));
  PDWordGetNthQuad(w, 0, &q);
  // Times' a, b, c and d are 444, 500, 444 and 500 thousandths wide.
  EXPECT_NEAR(q.tl.h / 65536.0, 10, 0.01);
  EXPECT_NEAR(q.tr.h / 65536.0, 10 + 4.44 + 5 + 4.44 + 5, 0.05);
  EXPECT_GT(q.tl.v, 200 * 65536);
  EXPECT_LT(q.bl.v, 200 * 65536);
  int16_t positions[4];
  ASSERT_EQ(PDWordGetStyleTransition(w, positions, 4), 2);
  EXPECT_EQ(positions[1], 2);
  PDStyle first = PDWordGetNthCharStyle(wf_, w, 0);
  EXPECT_EQ(PDStyleGetFontSize(first), 10 * fixedOne);
  PDStyleColor color;
  PDStyleGetColor(first, &color);
  EXPECT_EQ(color.colorSpace, 0);
  PDStyle second = PDWordGetNthCharStyle(wf_, w, 3);
  EXPECT_EQ(PDStyleGetFontSize(second), 10 * fixedOne);
  PDStyleGetColor(second, &color);
  EXPECT_EQ(color.colorSpace, 1);
  EXPECT_EQ(color.values[0], fixedOne);
  char name[64] = {};
  PDFontGetName(PDStyleGetFont(second), name, sizeof name);
  EXPECT_STREQ(name, "Times-Roman");
  EXPECT_EQ(CodeRaisedBy([&] { PDWordGetNthCharStyle(wf_, w, -1); }), genErrBadParm);
}

TEST_F(WordFinder, StringAlwaysEndsWithinTheBuffer) {
  OpenPages({"BT /F1 12 Tf 10 200 Td (Hello) Tj ET"});
  std::vector<Got> got = Words();
  ASSERT_EQ(got.size(), 1u);
  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  // A buffer of the word's length holds all but the last letter and the NUL.
  EXPECT_EQ(PDWordGetString(got[0].word, buffer, 5), 4);
  EXPECT_STREQ(buffer, "Hell");
  EXPECT_EQ(buffer[5], 'x');
  EXPECT_EQ(PDWordGetString(got[0].word, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(CodeRaisedBy([&] { PDWordGetString(got[0].word, nullptr, 4); }), genErrBadParm);
}

TEST_F(WordFinder, ListsAreCountedPerPage) {
  OpenPages({"BT /F1 12 Tf 10 200 Td (first page) Tj ET", "BT /F1 12 Tf 10 200 Td (second) Tj ET"});
  PDWord a, b, again;
  int32_t na = 0, nb = 0, n = 0;
  PDWordFinderAcquireWordList(wf_, 0, &a, nullptr, nullptr, &na);
  PDWordFinderAcquireWordList(wf_, 0, &again, nullptr, nullptr, &n);
  EXPECT_EQ(again, a);
  // Another page's list leaves the first one to its holder.
  PDWordFinderAcquireWordList(wf_, 1, &b, nullptr, nullptr, &nb);
  ASSERT_EQ(na, 2);
  ASSERT_EQ(nb, 1);
  char text[16];
  PDWordGetString(a, text, sizeof text);
  EXPECT_STREQ(text, "first");
  PDWordGetString(b, text, sizeof text);
  EXPECT_STREQ(text, "second");
  PDWordFinderReleaseWordList(wf_, 0);
  PDWordGetString(a, text, sizeof text);
  EXPECT_STREQ(text, "first");
  PDWordFinderReleaseWordList(wf_, 0);
  PDWordFinderReleaseWordList(wf_, 1);
  EXPECT_EQ(CodeRaisedBy([&] { PDWordFinderReleaseWordList(wf_, 1); }), genErrBadUnlock);
  // Bad requests.
  EXPECT_EQ(CodeRaisedBy([&] { PDWordFinderAcquireWordList(wf_, 2, &a, nullptr, nullptr, &n); }), genErrBadParm);
  EXPECT_EQ(CodeRaisedBy([&] { PDWordFinderAcquireWordList(wf_, -1, &a, nullptr, nullptr, &n); }), genErrBadParm);
  EXPECT_EQ(CodeRaisedBy([&] { PDDocCreateWordFinder(doc_, nullptr, nullptr, nullptr, 3, 0, nullptr); }),
            genErrBadParm);
  // Every page's words, in order.
  Strings all;
  PDWordFinderEnumWords(
      wf_, -3,
      [](PDWordFinder, PDWord w, int32_t, void* data) -> QKBool {
        char t[32];
        int16_t k = PDWordGetString(w, t, sizeof t);
        static_cast<Strings*>(data)->push_back(std::string(t, k));
        return true;
      },
      &all);
  EXPECT_EQ(all, (Strings{"first", "page", "second"}));
}

TEST_F(WordFinder, ReadingOrderOfTwoColumns) {
  // The left column's lines, then the right one's, shown right column first.
  OpenPages({"BT /F1 10 Tf 160 250 Td (right1) Tj 0 -12 Td (right2) Tj ET "
             "BT /F1 10 Tf 10 250 Td (left1) Tj 0 -12 Td (left2) Tj ET"});
  PDWord first, *xy = nullptr, *content = nullptr;
  int32_t count = 0;
  PDWordFinderAcquireWordList(wf_, 0, &first, &xy, &content, &count);
  ASSERT_EQ(count, 4);
  auto text = [](PDWord w) {
    char t[32];
    return std::string(t, PDWordGetString(w, t, sizeof t));
  };
  EXPECT_EQ(text(content[0]), "right1");
  // The XY order reads lines across the page.
  EXPECT_EQ((Strings{text(xy[0]), text(xy[1]), text(xy[2]), text(xy[3])}),
            (Strings{"left1", "right1", "left2", "right2"}));
  PDWordFinderReleaseWordList(wf_, 0);
}

TEST_F(WordFinder, StringUtilities) {
  char out[64];
  EXPECT_TRUE(PDWordFilterString(nullptr, out, "  (Hello),  world!  "));
  EXPECT_STREQ(out, "Hello world");
  EXPECT_FALSE(PDWordFilterString(nullptr, out, "plain text"));
  EXPECT_STREQ(out, "plain text");
  EXPECT_EQ(PDWordSplitString(nullptr, out, "a,b 1,5", sizeof out), 8);
  EXPECT_STREQ(out, "a, b 1,5");
  EXPECT_EQ(PDWordSplitString(nullptr, out, "abcdef", 4), 3);
  EXPECT_STREQ(out, "abc");
  OpenPages({"BT /F1 12 Tf 10 200 Td (\\(word\\), -12 ) Tj ET"});
  std::vector<Got> got = Words();
  ASSERT_EQ(got.size(), 2u);
  int16_t n = 0;
  EXPECT_TRUE(PDWordFilterWord(got[0].word, out, sizeof out, &n));
  EXPECT_STREQ(out, "word");
  // A number keeps the hyphen that leads its digits.
  EXPECT_FALSE(PDWordFilterWord(got[1].word, out, sizeof out, &n));
  EXPECT_STREQ(out, "-12");
}

// Words and boxes against pdftotext -bbox over Debian's documentation PDFs and the corpus's
// multi-column files: for each producer the share of pdftotext's words that the word finder
// gives with the same text and box.
TEST_F(WordFinder, WordsAgreeWithPdftotext) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus beside the checkout";
  std::vector<std::string> files = real_fonts::DebianPdfs(folder_);
  // The corpus's files of other producers, a multi-column page among them.
  for (const char* file : {"002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf",
                           "004-pdflatex-4-pages/pdflatex-4-pages.pdf", "011-google-doc-document/google-doc-document.pdf",
                           "016-libre-office-link/libre-office-link.pdf", "021-pdfa/crazyones-pdfa.pdf",
                           "025-attachment/with-attachment.pdf",
                           "026-latex-multicolumn/multicolumn.pdf"})
    files.push_back(CorpusPath("pdf-sample-files/" + std::string(file)).string());
  struct Tally {
    int words = 0, found = 0, exact = 0;
    std::string misses;
  };
  std::map<std::string, Tally> byProducer;
  const int kPages = 2;
  for (std::string path : files) {
    PDDoc doc = OpenReadable(&path);
    if (doc == nullptr) continue;
    int status = 0;
    auto oracle = word_oracle::PdftotextWords(path, kPages, &status);
    char producer[128] = {};
    int32_t n = PDDocGetInfo(doc, "Producer", producer, sizeof producer - 1);
    // A UTF-16 text string: its ASCII letters.
    if (n >= 2 && uint8_t(producer[0]) == 0xFE && uint8_t(producer[1]) == 0xFF) {
      int32_t k = 0;
      for (int32_t i = 3; i < n; i += 2) producer[k++] = producer[i];
      producer[k] = 0;
    }
    std::string key = std::string(producer).substr(0, std::string(producer).find_first_of("0123456789(-"));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    PDWordFinder wf = PDDocCreateWordFinder(doc, nullptr, nullptr, nullptr, 0, 0, nullptr);
    int32_t pages = PDDocGetNumPages(doc);
    for (int32_t i = 0; status == 0 && i < pages && i < kPages; i++) {
      PDPage page = nullptr;
      if (CodeRaisedBy([&] { page = PDDocAcquirePage(doc, i); }) != 0) continue;
      if (PDPageGetRotate(page) != 0) {
        PDPageRelease(page);
        continue;
      }
      std::vector<word_oracle::Word> ours;
      QKErrorCode code = CodeRaisedBy([&] { ours = word_oracle::FinderWords(wf, page, i); });
      PDPageRelease(page);
      EXPECT_EQ(code, 0) << path << " page " << i + 1;
      Tally& t = byProducer[key.empty() ? "(none)" : key];
      for (const word_oracle::Word& want : oracle[i + 1]) {
        bool exact = false;
        t.words++;
        if (word_oracle::Found(want, ours, 1.5, &exact)) {
          t.found++;
          t.exact += exact;
        } else if (t.misses.size() < 600) {
          t.misses += " [" + want.text + " " + std::to_string(int(want.x0)) + "," + std::to_string(int(want.y0)) + "]";
        }
      }
    }
    PDWordFinderDestroy(wf);
    PDDocClose(doc);
  }
  int total = 0, totalFound = 0;
  for (const auto& [producer, t] : byProducer) {
    if (t.words == 0) continue;
    total += t.words;
    double share = 100.0 * t.found / t.words;
    RecordProperty("share " + producer, std::to_string(share));
    std::printf("%-40s %6d words, %5.1f%% found, %5.1f%% as one word\n", producer.c_str(), t.words, share,
                100.0 * t.exact / t.words);
    EXPECT_GE(share, 95.0) << producer << " misses:" << t.misses;
    totalFound += t.found;
  }
  EXPECT_GT(total, 2000);
  RecordProperty("share", std::to_string(100.0 * totalFound / total));
}

}  // namespace

namespace {

std::string SelectedText(PDTextSelect s) {
  std::string text;
  PDTextSelectEnumText(
      s,
      [](void* data, PDFont, Fixed, const PDStyleColor*, const char* t, int32_t n) -> QKBool {
        static_cast<std::string*>(data)->append(t, static_cast<size_t>(n));
        return true;
      },
      &text);
  return text;
}

// Two columns of two lines each, shown column by column.
const char* kColumns =
    "BT /F1 10 Tf 10 250 Td (a1 a2) Tj 0 -14 Td (a3 a4) Tj ET "
    "BT /F1 10 Tf 160 250 Td (b1 b2) Tj 0 -14 Td (b3 b4) Tj ET";

TEST_F(WordFinder, SelectionByRectangleKeepsContentOrder) {
  OpenPages({kColumns});
  FixedRect none{200 * fixedOne, 40 * fixedOne, 220 * fixedOne, 20 * fixedOne};
  EXPECT_EQ(PDDocCreateTextSelect(doc_, 0, &none), nullptr);
  FixedRect empty{10 * fixedOne, 10 * fixedOne, 10 * fixedOne, 20 * fixedOne};
  EXPECT_EQ(PDDocCreateTextSelect(doc_, 0, &empty), nullptr);
  // The first line of both columns: words 0-1 and 4-5 of the content order.
  FixedRect top{5 * fixedOne, 256 * fixedOne, 250 * fixedOne, 249 * fixedOne};
  PDTextSelect s = PDDocCreateTextSelect(doc_, 0, &top);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(PDTextSelectGetPage(s), 0);
  ASSERT_EQ(PDTextSelectGetRangeCount(s), 2);
  PDTextSelectRange r;
  PDTextSelectGetRange(s, 0, &r);
  EXPECT_EQ((std::vector<int32_t>{r.start, r.end}), (std::vector<int32_t>{0, 2}));
  PDTextSelectGetRange(s, 1, &r);
  EXPECT_EQ((std::vector<int32_t>{r.start, r.end}), (std::vector<int32_t>{4, 6}));
  EXPECT_EQ(CodeRaisedBy([&] { PDTextSelectGetRange(s, 3, &r); }), genErrBadParm);
  EXPECT_EQ(SelectedText(s), "a1 a2\r\nb1 b2");
  int quads = 0;
  PDTextSelectEnumQuads(
      s, [](void* n, int32_t, const FixedQuad*) -> QKBool { return ++*static_cast<int*>(n) < 3; }, &quads);
  EXPECT_EQ(quads, 3) << "a false result ends the enumeration";
  FixedRect bounds;
  PDTextSelectGetBoundingRect(s, &bounds);
  EXPECT_NEAR(bounds.left / 65536.0, 10, 0.01);
  EXPECT_GT(bounds.right, 160 * fixedOne);
  EXPECT_GT(bounds.top, bounds.bottom);
  PDTextSelectDestroy(s);
  // From a point in the left column's first line to one in its second: the column's text.
  FixedRect column{5 * fixedOne, 256 * fixedOne, 40 * fixedOne, 235 * fixedOne};
  s = PDDocCreateTextSelect(doc_, 0, &column);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SelectedText(s), "a1 a2\r\na3 a4");
  PDTextSelectDestroy(s);
}

TEST_F(WordFinder, SelectionByHighlights) {
  OpenPages({"BT /F1 10 Tf 10 250 Td (w0 w1 w2 w3 w4 w5 w6 w7) Tj ET"});
  PDPage page = PDDocAcquirePage(doc_, 0);
  auto ranges = [&](PDTextSelect s) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < PDTextSelectGetRangeCount(s); i++) {
      PDTextSelectRange r;
      PDTextSelectGetRange(s, i, &r);
      v.push_back(r.start), v.push_back(r.end);
    }
    PDTextSelectDestroy(s);
    return v;
  };
  PDHiliteEntry joined[] = {{3, 2}, {5, 1}}, apart[] = {{3, 2}, {6, 1}};
  EXPECT_EQ(ranges(PDTextSelectCreateWordHilite(page, joined, 2)), (std::vector<int32_t>{3, 6}));
  EXPECT_EQ(ranges(PDTextSelectCreateWordHilite(page, apart, 2)), (std::vector<int32_t>{3, 5, 6, 7}));
  // Character offsets: word n starts at 3n; a highlight ending in a space ends before the next.
  PDHiliteEntry chars[] = {{3, 3}};
  EXPECT_EQ(ranges(PDTextSelectCreatePageHilite(page, chars, 1)), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(PDTextSelectCreatePageHilite(page, nullptr, 1), nullptr);
  PDTextSelectRange given[] = {{2, 4, 0, 0}};
  PDTextSelect s = PDTextSelectCreateRanges(page, given, 1);
  EXPECT_EQ(SelectedText(s), "w2 w3");
  PDTextSelectDestroy(s);
  PDPageRelease(page);
}

}  // namespace
