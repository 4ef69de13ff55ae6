// The content machine over small pages made here and over real files: the operator table, the
// display list's records, the graphics and text state, images and forms, and the bounds that
// end a page whose content asks for too much.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "doclib/content/machine/content_machine.h"
#include "doclib/fonts/records/tests/real_fonts.h"
#include "doclib/include/pd_page.h"
#include "qk_exceptions.h"

namespace {

// Collects what the client procedures report during one run. TextProc appends to strings, starts,
// advances and fonts together, so index k of each vector describes the same text run. Collect
// fills errors, and EnumProc fills images and paths.
struct Seen {
  std::vector<std::string> strings;
  std::vector<FixedPoint> starts;
  std::vector<Fixed> advances;
  std::vector<QKErrorCode> errors;
  std::vector<PDImageRec> images;
  std::vector<std::string> fonts;
  int paths = 0;
};

// Records each text run. The start point is the run's start plus the info's offset, and the
// advance is read from the run. The font name is recorded too. Returning 1 lets the run go on; a
// text procedure that answers 0 stops it, as the last test shows.
int16_t TextProc(PDContentMachine* m, const PDTextRunInfo* info, void* data) {
  Seen* seen = static_cast<Seen*>(data);
  seen->strings.push_back(std::string(reinterpret_cast<const char*>(info->bytes), info->length));
  seen->starts.push_back({info->run->start.h + info->offset.h, info->run->start.v + info->offset.v});
  seen->advances.push_back(info->run->advance);
  // The buffer is zero-filled, so a run with no font records an empty name. The real-pages test
  // skips those empty names.
  char name[128] = {};
  if (info->font) PDFontGetName(info->font, name, sizeof name);
  seen->fonts.push_back(name);
  return 1;
}

// Counts records of kind 3 as paths. For kind 4, record is taken as an offset into m->records that
// holds an image record. For kind 5, record indexes xobjectRefs, whose resolved entry picks the
// XObject.
int16_t EnumProc(PDContentMachine* m, int16_t kind, uint32_t record, const Fixed*, void* data) {
  Seen* seen = static_cast<Seen*>(data);
  if (kind == 3) seen->paths++;
  if (kind == 4) seen->images.push_back(*reinterpret_cast<const PDImageRec*>(&m->records[record]));
  if (kind == 5) {
    int32_t at = m->xobjectRefs[record].resolved;
    const PDXObjectRecord& x = m->xobjects[static_cast<size_t>(at)];
    // Only image XObjects are kept; form XObjects reaching this branch add nothing.
    if (x.subtype == QKAtomFromString("Image")) seen->images.push_back(x.image);
  }
  return 1;
}

// Records each reported code and answers 1, so the run keeps going past the error. This is why
// RunPage with collectErrors still returns 0 while errors fills up.
int32_t Collect(void* data, QKErrorCode code, const char*) {
  static_cast<Seen*>(data)->errors.push_back(code);
  return 1;
}

// Builds the text of a stream object whose /Length is the byte count of data. For example, "0 g"
// gives /Length 3. The newline before endstream is not counted.
std::string StreamObject(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Builds on the RealFonts fixture for opening documents, capturing tool output and turning raised
// errors into codes.
class ContentMachine : public real_fonts::RealFonts {
 protected:
  // A one-page document with the content and the extra objects; the page's resources name the
  // font F1 (Helvetica) and the forms or images given.
  void OpenPage(const std::string& content, const std::string& resources = "",
                std::map<int, std::string> extra = {}) {
    // Objects 3, 4 and 5 are always written here and replace any caller entries with those
    // numbers, so extra objects start at 6. The resources text is spliced into the page's
    // Resources dictionary after the Font entry.
    extra[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> " +
               resources + " >> >>";
    extra[4] = StreamObject("", content);
    extra[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    // Each call opens a new file name, page0.pdf, page1.pdf and so on, so one test can open
    // several pages in turn.
    OpenWithObjects("page" + std::to_string(pages_++) + ".pdf", extra);
  }
  // Runs page 0 with both procedures (the text one for one run, the enumeration for another).
  QKErrorCode RunPage(Seen* seen, bool collectErrors = false, bool enumerate = false) {
    // The machine is created and run inside CodeRaisedBy, so a raised error becomes the returned
    // code. It is kept in machine_, outside the lambda, so it can still be destroyed when the run
    // raises.
    PDPage page = PDDocAcquirePage(doc_, 0);
    ObxObj dict = PDPageGetObxObj(page);
    QKErrorCode code = CodeRaisedBy([&] {
      PDContentMachine* m = PDContentMachineCreate(PDDocGetObxDoc(doc_), TableOf(doc_), dict, ObxNewNull());
      machine_ = m;
      if (enumerate)
        m->enumProc = EnumProc;
      else
        m->textProc = TextProc;
      m->clientData = seen;
      // The comma operator sets both fields only when collectErrors is true. Without an error
      // procedure, the first content error ends the run and becomes RunPage's result.
      if (collectErrors) m->errorProc = Collect, m->errorData = seen;
      PDContentMachineRun(m);
    });
    PDContentMachineDestroy(machine_);
    // Cleared so a later RunPage never sees a machine that was already destroyed.
    machine_ = nullptr;
    PDPageRelease(page);
    return code;
  }
  // Carries the current machine out of the CodeRaisedBy lambda to the cleanup that follows it.
  PDContentMachine* machine_ = nullptr;
  // Counts opened pages, used only to give each file a fresh name.
  int pages_ = 0;
};

// Operator codes run from 1 to kContentOpCount − 1. Each operator must be found again by its own
// name and must carry its slot as its index. Names that are doubled, extended, empty or not
// operators must return null.
TEST_F(ContentMachine, EveryOperatorIsFoundAtItsCode) {
  for (uint16_t i = 1; i < kContentOpCount; i++) {
    const PDContentOp* op = PDContentOpAt(i);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(PDContentOpFind(op->name), op) << op->name;
    EXPECT_EQ(op->index, i);
  }
  for (const char* unknown : {"Tq", "qq", "", "BIX", "%3"}) EXPECT_EQ(PDContentOpFind(unknown), nullptr) << unknown;
}

TEST_F(ContentMachine, ShownStringsReachTheTextProcedureAtTheirPoints) {
  // Traced: Td sets the line start to (10, 100), and the second Td moves it to (10, 80). With TL
  // 14, T* gives 66 and the quote gives 52. In the TJ, A is 6.67 points wide at size 10, and −1000
  // adds 10 points, giving 16.67 between A and B. The Tz comes after these, so it does not affect
  // them.
  OpenPage("BT /F1 10 Tf 10 100 Td (Hi) Tj 0 -20 Td [(A) -1000 (B)] TJ 2 Tz 14 TL T* (x) ' ET");
  Seen seen;
  ASSERT_EQ(RunPage(&seen), 0);
  ASSERT_EQ(seen.strings, (std::vector<std::string>{"Hi", "A", "B", "x"}));
  EXPECT_EQ(seen.starts[0].h, 10 * fixedOne);
  EXPECT_EQ(seen.starts[0].v, 100 * fixedOne);
  // Helvetica: H 722, i 222 thousandths.
  EXPECT_NEAR(seen.advances[0] / 65536.0, 0.944, 0.002);
  // B follows A (667) and the adjustment of one text-space unit, at 10 points.
  EXPECT_NEAR((seen.starts[2].h - seen.starts[1].h) / 65536.0, 6.67 + 10.0, 0.05);
  EXPECT_EQ(seen.starts[1].v, 80 * fixedOne);
  EXPECT_EQ(seen.starts[3].v, 52 * fixedOne);  // T* and the one of the quote
  EXPECT_EQ(seen.fonts[0], "Helvetica");
}

// rg is given five operands, so one pageErrTooManyArgs is reported and the run goes on. The
// clipping rectangle ended by n and the stroked line each make a path record, giving 2.
TEST_F(ContentMachine, ColourOperatorsTakeTheirOperandsAndReportTooMany) {
  OpenPage("1 0 0 RG 0.5 g 1 2 3 4 5 rg 0 0 10 10 re W n 0 0 m 5 5 l S");
  Seen seen;
  ASSERT_EQ(RunPage(&seen, true, true), 0);
  EXPECT_EQ(seen.errors, (std::vector<QKErrorCode>{pageErrTooManyArgs}));
  EXPECT_EQ(seen.paths, 2);
}

// l uses only its two topmost operands, so the extra 5 raises nothing. A dash array holding a name
// ends the page in pageErrTooFewOps. A ] with no [ ends it in pageErrWrongOpType. Path operators
// after BT run without error.
TEST_F(ContentMachine, OperatorsTakeOnlyTheirShareOfTheStack) {
  OpenPage("5 10 20 l S");
  Seen seen;
  EXPECT_EQ(RunPage(&seen), 0);
  OpenPage("[3 /x] 0 d");
  EXPECT_EQ(RunPage(&seen), pageErrTooFewOps);
  OpenPage("1 2 ]");
  EXPECT_EQ(RunPage(&seen), pageErrWrongOpType);
  OpenPage("0 0 m BT 1 1 l S");
  EXPECT_EQ(RunPage(&seen), 0);
}

// Three unknown tokens give one pageErrUnrecognizedToken and then one pageErrSeveralParsingErrors,
// not three reports. Between BX and EX an unknown token raises nothing.
TEST_F(ContentMachine, UnknownOperatorsAreReportedOnceAndNotInsideBX) {
  OpenPage("foo bar baz");
  Seen seen;
  ASSERT_EQ(RunPage(&seen, true), 0);
  EXPECT_EQ(seen.errors, (std::vector<QKErrorCode>{pageErrUnrecognizedToken, pageErrSeveralParsingErrors}));
  OpenPage("BX foo EX");
  Seen quiet;
  ASSERT_EQ(RunPage(&quiet, true), 0);
  EXPECT_TRUE(quiet.errors.empty());
}

// Each content asks for more than the machine gives a page: the page ends in its error.
TEST_F(ContentMachine, ContentBeyondTheBoundsEndsThePageInItsError) {
  // Concatenates n copies of s.
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
  };
  // No error procedure is installed, so each case's first error ends the page and is the code
  // returned. Worked sizes: 60000 × 60000 × 3 bytes is far too big. A row of 40000 RGB samples at
  // 8 bits is 120000 bytes, above 65535. A gray image of 100 × 100 needs 10000 bytes but gets
  // three and no EI.
  struct Case {
    const char* name;
    std::string content;
    QKErrorCode code;
  } cases[] = {
      {"operands", repeat("1 ", 100000) + "g", genErrListOverflow},
      {"q nesting", repeat("q ", 100000), genErrListOverflow},
      {"BT nesting", repeat("BT ", 1000), genErrListOverflow},
      {"BX nesting", repeat("BX ", 1000), genErrListOverflow},
      {"marked content", repeat("/P BMC ", 1000), genErrListOverflow},
      {"array marks", repeat("[ ", 100000), genErrListOverflow},
      {"Q without q", "q Q Q", pageErrInvalidGRestore},
      {"inline image too big", "BI /W 60000 /H 60000 /BPC 8 /CS /RGB ID\n abc EI", pageErrImageTooBig},
      {"inline image row beyond 16 bits", "BI /W 40000 /H 1 /BPC 8 /CS /RGB ID\n abc EI", pageErrImageTooBig},
      {"inline image negative size", "BI /W -5 /H 2 /BPC 8 /CS /G ID\n abc EI", pageErrErrorParsingImage},
      {"inline image short data", "BI /W 100 /H 100 /BPC 8 /CS /G ID\n abc", pageErrReadLessImageData},
      {"inline mask deeper than a bit", "BI /W 2 /H 2 /IM true /BPC 2 ID\n ab EI", pageErrInvalidImageMaskDepth},
      {"string beyond the list's strings", "(" + repeat("a", 40000) + ") Tj", genErrListOverflow},
  };
  // Each case opens its own page file, so nothing carries over from one case to the next.
  for (const Case& c : cases) {
    OpenPage(c.content);
    Seen seen;
    EXPECT_EQ(RunPage(&seen), c.code) << c.name;
  }
}

// A form that draws itself ends the page in pageErrBadForm.
TEST_F(ContentMachine, AFormThatDrawsItselfEndsThePage) {
  std::string form = "/X1 Do";
  std::map<int, std::string> extra = {
      {6, StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /X1 6 0 R >> >>",
                       form)}};
  OpenPage("/X1 Do", "/XObject << /X1 6 0 R >>", extra);
  Seen seen;
  EXPECT_EQ(RunPage(&seen), pageErrBadForm);
  // Two forms drawing each other, each twice: refused at the first repeat, not after 2^n draws.
  extra = {{6, StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /B 7 0 R >> >>",
                            "/B Do /B Do")},
           {7, StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /A 6 0 R >> >>",
                            "/A Do /A Do")}};
  // Without the repeat check, A and B drawing each other twice would double the work at every
  // level.
  OpenPage("/A Do", "/XObject << /A 6 0 R >>", extra);
  EXPECT_EQ(RunPage(&seen), pageErrBadForm);
  // A chain of forms deeper than the bound, each drawing the next once.
  extra.clear();
  // Objects 10 to 29 each name the next object as /N. The last one, 29, paints with 0 g instead,
  // so the chain is 20 forms deep.
  for (int i = 0; i < 20; i++)
    extra[10 + i] = StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /N " +
                                     std::to_string(11 + i) + " 0 R >> >>",
                                 i < 19 ? "/N Do" : "0 g");
  OpenPage("/N Do", "/XObject << /N 10 0 R >>", extra);
  EXPECT_EQ(RunPage(&seen), pageErrBadForm);
  // A small page that draws a long form many times: the work of a run is bounded, not the
  // page's length alone.
  std::string longForm;
  // 500 draws of a form with 5000 q Q pairs asks for 2,500,000 pairs in one run. This ends in list
  // overflow even though the page itself is short.
  for (int i = 0; i < 5000; i++) longForm += "q Q ";
  std::string manyDraws;
  for (int i = 0; i < 500; i++) manyDraws += "/Fm Do ";
  extra = {{6, StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", longForm)}};
  OpenPage(manyDraws, "/XObject << /Fm 6 0 R >>", extra);
  EXPECT_EQ(RunPage(&seen), genErrListOverflow);
  // Eight forms each drawing every other: the self-draws are reported and passed over, and the
  // paths through the others end the page before each gets a machine of its own.
  extra.clear();
  std::string names, draws;
  // names maps /F0 to /F7 onto objects 10 to 17 and is shared by the page and every form. draws
  // calls all eight forms, so each form also draws itself.
  for (int i = 0; i < 8; i++) names += "/F" + std::to_string(i) + " " + std::to_string(10 + i) + " 0 R ", draws += "/F" + std::to_string(i) + " Do ";
  for (int i = 0; i < 8; i++)
    extra[10 + i] = StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << " + names + ">> >>", draws);
  OpenPage("/F0 Do", "/XObject << " + names + ">>", extra);
  Seen tolerant;
  // The errors are collected here, yet the page still ends in list overflow, so that bound is not
  // one the error procedure can pass over.
  EXPECT_EQ(RunPage(&tolerant, true), genErrListOverflow);
  // A form's text reaches the text procedure through its matrix-free text space.
  extra = {{6, StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "BT /F1 12 Tf (in form) Tj ET")}};
  OpenPage("/Fm Do /Fm Do", "/XObject << /Fm 6 0 R >>", extra);
  Seen text;
  ASSERT_EQ(RunPage(&text), 0);
  // The form is drawn twice, so its one string reaches the text procedure twice.
  EXPECT_EQ(text.strings, (std::vector<std::string>{"in form", "in form"}));
}

// The first image is 4 × 2 RGB at 8 bits, 24 bytes, matching dataLength. The mask gives no BPC,
// and its 3 one-bit samples round up to 1 byte per row. The third image passes through two filters
// and is checked only for its width.
TEST_F(ContentMachine, InlineImagesAreMeasuredAndTheirSamplesKept) {
  OpenPage("q BI /W 4 /H 2 /BPC 8 /CS /RGB ID\n" + std::string(24, 'x') + "\nEI Q BI /W 3 /H 3 /IM true ID\nabc EI" +
           " BI /W 16 /H 16 /BPC 8 /CS /RGB /F [/A85 /Fl]\nID\nGar8O(o6*is8QV#;;JAuTq2lQ8J;%6#'d5b\"Q[+ZD?'\\+CGj9~>\nEI");
  Seen seen;
  // Enumeration mode, so images arrive through EnumProc in drawing order.
  ASSERT_EQ(RunPage(&seen, false, true), 0);
  ASSERT_EQ(seen.images.size(), 3u);
  EXPECT_EQ(seen.images[2].width, 16);
  EXPECT_EQ(seen.images[0].width, 4);
  EXPECT_EQ(seen.images[0].components, 3);
  EXPECT_EQ(seen.images[0].dataLength, 24);
  EXPECT_TRUE(seen.images[1].imageMask);
  EXPECT_EQ(seen.images[1].bytesPerRow, 1);
}

// pdfimages' name of an image's colour space.
std::string ColorColumn(const PDImageRec& im) {
  if (im.imageMask) return "-";
  static const std::map<std::string, std::string> names = {
      {"DeviceGray", "gray"}, {"CalGray", "gray"}, {"DeviceRGB", "rgb"}, {"CalRGB", "rgb"},
      {"DeviceCMYK", "cmyk"}, {"ICCBased", "icc"}, {"Indexed", "index"}, {"Separation", "sep"},
      {"DeviceN", "devn"}, {"Lab", "lab"}};
  auto found = names.find(QKAtomGetString(im.family));
  return found == names.end() ? QKAtomGetString(im.family) : found->second;
}

// pdfimages' rows of a page: width, height, colour-space column, of images drawn (not masks).
std::vector<std::string> PdfimagesOf(const std::string& path, int page, int* status) {
  // Runs the tool on one page only, with its error output discarded. The exit status is passed
  // back through status.
  std::istringstream out(Capture("pdfimages -list -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                                 Quote(path) + " 2>/dev/null",
                                 status));
  std::string line;
  // The first two lines are pdfimages' header and are skipped.
  std::getline(out, line);
  std::getline(out, line);
  std::vector<std::string> rows;
  while (std::getline(out, line)) {
    std::istringstream f(line);
    std::string pageNo, num, type, width, height, color;
    f >> pageNo >> num >> type >> width >> height >> color;
    // Only image and stencil rows are kept, as "WxH colour", so other kinds of row are left out.
    // For example, a 4 × 2 RGB image gives "4x2 rgb".
    if (type == "image" || type == "stencil") rows.push_back(width + "x" + height + " " + (type == "stencil" ? "-" : color));
  }
  return rows;
}

// Every page of the real files runs to its end or to a clean error; the fonts its strings
// are shown in are fonts pdffonts lists, and the images it draws are pdfimages' images.
TEST_F(ContentMachine, RealPagesAgreeWithPdffontsAndPdfimages) {
  // The test needs the external corpus and is skipped without it.
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus beside the checkout";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CorpusPath("pdf-sample-files")))
    if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
  for (const std::string& file : real_fonts::DebianPdfs(folder_)) files.push_back(file);
  int pagesRun = 0, pagesFailed = 0, imagePages = 0, imagePagesAgreeing = 0, fontsChecked = 0;
  std::map<QKErrorCode, int> failures;
  for (std::string path : files) {
    PDDoc doc = OpenReadable(&path);
    if (doc == nullptr) continue;
    int status = 0;
    std::set<std::string> listed;
    for (const real_fonts::Listed& row : real_fonts::PdffontsOf(path, &status)) listed.insert(row.name);
    int32_t pages = PDDocGetNumPages(doc);
    // At most 40 pages per file are run. A page that cannot be acquired is skipped.
    for (int32_t i = 0; i < pages && i < 40; i++) {
      PDPage page = nullptr;
      if (CodeRaisedBy([&] { page = PDDocAcquirePage(doc, i); }) != 0) continue;
      // Each page runs twice: the text pass checks fonts against pdffonts, and the enumeration
      // pass checks images and counts failures. pagesRun grows only in the enumeration pass, so
      // each page is counted once.
      for (bool enumerate : {false, true}) {
        Seen seen;
        PDContentMachine* volatile m = nullptr;
        QKErrorCode code = CodeRaisedBy([&] {
          m = PDContentMachineCreate(PDDocGetObxDoc(doc), TableOf(doc), PDPageGetObxObj(page), ObxNewNull());
          m->errorProc = Collect;
          m->errorData = &seen;
          if (enumerate)
            m->enumProc = EnumProc;
          else
            m->textProc = TextProc;
          m->clientData = &seen;
          PDContentMachineRun(m);
        });
        PDContentMachineDestroy(m);
        if (enumerate) {
          pagesRun++;
          if (code != 0) {
            pagesFailed++;
            failures[code]++;
            // Every other nonzero code is only tallied in failures. genErrGeneral alone fails the
            // test.
            if (code == genErrGeneral) ADD_FAILURE() << path << " page " << i + 1 << " raised " << code;
            continue;
          }
          int st = 0;
          std::vector<std::string> expected = PdfimagesOf(path, i + 1, &st);
          // Pages where pdfimages fails or lists no image are left out of imagePages.
          if (st != 0 || expected.empty()) continue;
          std::vector<std::string> got;
          for (const PDImageRec& im : seen.images) got.push_back(std::to_string(im.width) + "x" + std::to_string(im.height) + " " + ColorColumn(im));
          // Both lists are sorted, so they are compared as multisets and the drawing order does
          // not matter.
          std::sort(expected.begin(), expected.end());
          std::sort(got.begin(), got.end());
          imagePages++;
          if (got == expected) imagePagesAgreeing++;
          else
            ADD_FAILURE() << path << " page " << i + 1 << ": " << ::testing::PrintToString(got) << ", pdfimages "
                          << ::testing::PrintToString(expected);
        } else if (code == 0 && status == 0) {
          for (const std::string& font : seen.fonts) {
            // Empty names come from runs with no font. Helvetica is skipped because a missing font
            // is shown in its substitute.
            if (font.empty() || font == "Helvetica") continue;
            fontsChecked++;
            EXPECT_TRUE(listed.count(font)) << path << " page " << i + 1 << ": " << font;
          }
        }
      }
      PDPageRelease(page);
    }
    PDDocClose(doc);
  }
  EXPECT_GT(pagesRun, 50);
  EXPECT_GT(fontsChecked, 100);
  EXPECT_GT(imagePages, 10);
  // At most one page in twenty may end in an error; for example, 60 pages allow 3.
  EXPECT_LE(pagesFailed * 20, pagesRun) << pagesFailed << " of " << pagesRun << " pages failed";
  RecordProperty("pages", pagesRun);
  RecordProperty("pages_failed", pagesFailed);
  for (const auto& [code, count] : failures) RecordProperty("failed_" + std::to_string(code), count);
  RecordProperty("image_pages", imagePages);
  RecordProperty("image_pages_agreeing", imagePagesAgreeing);
}

}  // namespace

namespace {

// Parallel lists of each kept run's device start and its text. height is the page height reported
// by pdftotext, used to turn y so it counts from the top.
struct Placed {
  std::vector<std::pair<double, double>> starts;  // device x, y from the top, of run starts
  std::vector<std::string> texts;
  double height = 0;
};

int16_t PlaceProc(PDContentMachine* m, const PDTextRunInfo* info, void* data) {
  Placed* placed = static_cast<Placed*>(data);
  // Only a run's first string is kept. It must be nonempty, must not start with a space, and must
  // use a horizontal font; everything else returns 1 without recording.
  if (info->index != 0 || info->length == 0 || info->bytes[0] == ' ') return 1;
  if (info->font == nullptr || PDFontGetWMode(info->font) != 0) return 1;
  FixedPoint p{info->run->start.h + info->offset.h, info->run->start.v + info->offset.v}, d;
  // The start is mapped through the CTM in force when the run is reported.
  FixedMatrixTransform(&d, &PDContentMachineGState(m)->ctm, &p);
  // Flips y to count from the top, as the word boxes do. For example, a height of 792 and a device
  // y of 700 give 92.
  placed->starts.push_back({d.h / 65536.0, placed->height - d.v / 65536.0});
  placed->texts.push_back(std::string(reinterpret_cast<const char*>(info->bytes), info->length));
  return 1;
}

struct Box {
  double x0, y0, x1, y1;
};

std::vector<Box> WordsOf(const std::string& path, int page, double* height, int* status) {
  std::string out = Capture("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                                Quote(path) + " - 2>/dev/null",
                            status);
  std::vector<Box> words;
  size_t at = out.find("<page width=\"");
  // height is set only when a page element is found; otherwise it keeps its prior value.
  if (at != std::string::npos) *height = std::stod(out.substr(out.find("height=\"", at) + 8));
  for (at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1)) {
    // Each search starts from the current word, so it finds that word's attribute. strlen skips
    // the name and its opening quote, and std::stod stops at the closing quote.
    auto field = [&](const char* name) { return std::stod(out.substr(out.find(name, at) + strlen(name))); };
    words.push_back({field("xMin=\""), field("yMin=\""), field("xMax=\""), field("yMax=\"")});
  }
  return words;
}

}  // namespace

// Where the text operators put each run's first string, against pdftotext's word boxes: the
// share of runs that begin at or inside a word of their line (runs start mid-word where a
// producer kerns or hyphenates), which an advance or a line move gone wrong breaks at once.
TEST_F(ContentMachine, RunStartsAgreeWithPdftotextWordBoxes) {
  if (!CorpusPresent()) GTEST_SKIP() << "no corpus beside the checkout";
  int runs = 0, agreeing = 0;
  std::string misses;
  for (std::string path : real_fonts::DebianPdfs(folder_)) {
    PDDoc doc = OpenReadable(&path);
    if (doc == nullptr) continue;
    int32_t pages = PDDocGetNumPages(doc);
    // At most 12 pages per file are checked.
    for (int32_t i = 0; i < pages && i < 12; i++) {
      PDPage page = nullptr;
      if (CodeRaisedBy([&] { page = PDDocAcquirePage(doc, i); }) != 0) continue;
      FixedRect media;
      PDPageGetMediaBox(page, &media);
      int status = 0;
      Placed placed;
      std::vector<Box> words = WordsOf(path, i + 1, &placed.height, &status);
      // The flip in PlaceProc assumes no rotation and a media box at the origin, so other pages
      // are skipped. The page is released before continue because the release below is not
      // reached.
      if (status != 0 || PDPageGetRotate(page) != 0 || media.left != 0 || media.bottom != 0) {
        PDPageRelease(page);
        continue;
      }
      PDContentMachine* volatile m = nullptr;
      QKErrorCode code = CodeRaisedBy([&] {
        m = PDContentMachineCreate(PDDocGetObxDoc(doc), TableOf(doc), PDPageGetObxObj(page), ObxNewNull());
        m->errorProc = Collect;
        // Errors are collected into this local and dropped, so the run goes past them.
        Seen ignored;
        m->errorData = &ignored;
        m->textProc = PlaceProc;
        m->clientData = &placed;
        PDContentMachineRun(m);
      });
      PDContentMachineDestroy(m);
      PDPageRelease(page);
      EXPECT_EQ(code, 0) << path << " page " << i + 1;
      int shown = 0;
      for (size_t k = 0; k < placed.starts.size(); k++) {
        auto [x, y] = placed.starts[k];
        runs++;
        bool found = false;
        for (const Box& w : words) {
          // The slack is 0.6 point across and 1 point up or down. For example, x = 100.3 falls
          // inside a word starting at 100.5 because 100.3 > 99.9.
          if (x > w.x0 - 0.6 && x < w.x1 + 0.6 && y > w.y0 - 1 && y < w.y1 + 1) {
            found = true;
            break;
          }
        }
        agreeing += found;
        // At most three misses per page go into the failure message.
        if (!found && shown++ < 3)
          misses += path + " p" + std::to_string(i + 1) + " (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                    placed.texts[k].substr(0, 20) + "\n";
      }
    }
    PDDocClose(doc);
  }
  ASSERT_GT(runs, 500);
  RecordProperty("runs", runs);
  RecordProperty("agreeing", agreeing);
  // Needs at least 95 percent of runs to agree; for example, 1000 runs need 950.
  EXPECT_GE(agreeing * 100, runs * 95) << agreeing << " of " << runs << "; first misses:\n" << misses;
}

namespace {

TEST_F(ContentMachine, TextStateEdgeCases) {
  // ET outside a text object is reported and leaves the depth at 0, so the next Tj is too.
  OpenPage("ET /F1 10 Tf (x) Tj BT ET");
  Seen seen;
  ASSERT_EQ(RunPage(&seen, true), 0);
  // The first ET and the Tj outside a text object are each reported. BT ET afterwards adds no
  // error.
  EXPECT_EQ(seen.errors, (std::vector<QKErrorCode>{pageErrIllegalTextOp, pageErrIllegalTextOp}));
  // The string is still delivered despite its report.
  EXPECT_EQ(seen.strings, (std::vector<std::string>{"x"}));
  // A TJ adjustment is scaled by Tz in horizontal writing; a number before the first string
  // does not move it.
  OpenPage("BT /F1 10 Tf 50 Tz [-3000 (A) -500 (B)] TJ ET");
  Seen scaled;
  ASSERT_EQ(RunPage(&scaled), 0);
  ASSERT_EQ(scaled.starts.size(), 2u);
  EXPECT_EQ(scaled.starts[0].h, 0);
  // At 50 Tz, the distance is A's width, 0.667 × 10 × 0.5 = 3.335, plus the adjustment, 500/1000 ×
  // 10 × 0.5 = 2.5, for 5.835. The −3000 before A does not move it.
  EXPECT_NEAR((scaled.starts[1].h - scaled.starts[0].h) / 65536.0, 0.667 * 10 * 0.5 + 0.5 * 10 * 0.5, 0.01);
  // Shows without a font end the page.
  OpenPage("BT (x) Tj ET");
  EXPECT_EQ(RunPage(&seen), pageErrFontNotSet);
  // A missing font is reported and shown in Helvetica's substitute.
  OpenPage("BT /Nope 10 Tf (x) Tj ET");
  Seen missing;
  ASSERT_EQ(RunPage(&missing, true), 0);
  EXPECT_EQ(missing.errors, (std::vector<QKErrorCode>{pageErrFontNotInResDict}));
  // The string is still shown in a font even though the named one is missing.
  ASSERT_EQ(missing.strings.size(), 1u);
  // A missing XObject is reported at each execution.
  OpenPage("/Gone Do /Gone Do");
  Seen gone;
  ASSERT_EQ(RunPage(&gone, true), 0);
  EXPECT_EQ(gone.errors, (std::vector<QKErrorCode>{pageErrXObjectNotFound, pageErrXObjectNotFound}));
}

}  // namespace

namespace {

// Counts its calls and answers 0 the first time, asking the machine to stop.
int16_t StopAtFirst(PDContentMachine* m, const PDTextRunInfo* info, void* data) {
  ++*static_cast<int*>(data);
  return 0;
}

// The stop after "a" keeps "b" and "c" from being delivered. The run still returns 0, and
// clientStopped records that the client ended it.
TEST_F(ContentMachine, AClientThatAnswersZeroStopsTheRun) {
  OpenPage("BT /F1 10 Tf [(a) (b)] TJ (c) Tj ET");
  PDPage page = PDDocAcquirePage(doc_, 0);
  int calls = 0;
  PDContentMachine* volatile m = nullptr;
  QKErrorCode code = CodeRaisedBy([&] {
    m = PDContentMachineCreate(PDDocGetObxDoc(doc_), TableOf(doc_), PDPageGetObxObj(page), ObxNewNull());
    m->textProc = StopAtFirst;
    m->clientData = &calls;
    PDContentMachineRun(m);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(m->clientStopped);
  // m is read after the run, so it is destroyed only after its clientStopped flag is checked.
  PDContentMachineDestroy(m);
  PDPageRelease(page);
}

}  // namespace
