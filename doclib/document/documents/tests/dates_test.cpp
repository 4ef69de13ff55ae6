/*
 * Checks date conversion in both directions. PDDateFromString reads as many digit groups as a text
 * holds and reports the fields it filled even when it fails. PDDateToString writes the D: form,
 * cut to the buffer. Two tests hand saved files to pdfinfo and confirm that written Info dates,
 * and the ModDate a save writes, come back as the same instants. Each pdfinfo test opens a file
 * built by OnePage, changes it, saves it and reads the text report through Field.
 */
#include "doclib/include/pd_date.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "doclib/include/pd_page.h"
#include "doclib/support/core/clock.h"
#include "doclib/tests/document_files.h"
#include "testing/command_output.h"
#include "testing/pdf_builder.h"

namespace {

// "D:199" fails with year 0 because fewer than four year digits leave the year unread, while month
// and day still start at 1; "D:199713" stores month 13 yet answers false.
TEST(Dates, ParsesAsManyFieldsAsTheTextHolds) {
  struct Case {
    const char* text;
    bool ok;
    PDDateTime want;  // the fields read, also on failure
  } cases[] = {
      {"D:1997", true, {1997, 1, 1, 0, 0, 0, 0, 0, 0}},
      {"1997", true, {1997, 1, 1, 0, 0, 0, 0, 0, 0}},
      {"19970305", true, {1997, 3, 5, 0, 0, 0, 0, 0, 0}},
      {"199703", true, {1997, 3, 1, 0, 0, 0, 0, 0, 0}},
      {"D:19970305083000", true, {1997, 3, 5, 8, 30, 0, 0, 0, -48}},
      {"D:19970305083000+01'00'", true, {1997, 3, 5, 8, 30, 0, 0, 0, -48}},
      {"D:199713", false, {1997, 13, 1, 0, 0, 0, 0, 0, 0}},
      {"D:19970300", false, {1997, 3, 0, 0, 0, 0, 0, 0, 0}},
      {"D:1997030524", false, {1997, 3, 5, 24, 0, 0, 0, 0, 0}},
      {"D:1997x3", false, {1997, 1, 1, 0, 0, 0, 0, 0, 0}},
      {"D:199", false, {0, 1, 1, 0, 0, 0, 0, 0, 0}},
      {"D:19a7", false, {0, 1, 1, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PDDateTime got;
    // Filling the result with 0x55 bytes first makes any field the parser leaves unwritten differ
    // from want, so memcmp also checks that unread fields get their defaults.
    memset(&got, 0x55, sizeof got);
    EXPECT_EQ(PDDateFromString(c.text, &got) != 0, c.ok);
    EXPECT_EQ(memcmp(&got, &c.want, sizeof got), 0)
        << got.year << "-" << got.month << "-" << got.day << " " << got.hour << ":" << got.minute << ":" << got.second
        << " mark " << got.parseMark;
  }
}

TEST(Dates, WritesTheDigitGroupsAndCutsToTheBuffer) {
  PDDateTime date{1997, 3, 5, 8, 30, 0, 0, 4, 0};
  char full[32];
  PDDateToString(&date, full, sizeof full);
  EXPECT_STREQ(full, "D:19970305083000");
  char cut[10];
  memset(cut, 'x', sizeof cut);
  PDDateToString(&date, cut, sizeof cut);
  // With ten bytes only nine characters fit before the zero byte, so the sixteen-character text
  // stops after "D:1997030".
  EXPECT_STREQ(cut, "D:1997030");
  char one[1] = {'x'};
  PDDateToString(&date, one, 1);
  EXPECT_EQ(one[0], 0);
  PDDateTime back;
  ASSERT_TRUE(PDDateFromString(full, &back));
  EXPECT_EQ(back.minute, 30);
}

using DateStrings = DocumentFiles;

// The value of a "Key:   value" line of pdfinfo's report.
std::string Field(const std::string& text, const std::string& key) {
  // The leading newline lets a key on the report's first line match the same "\nKey:" pattern as
  // every other line.
  std::string report = "\n" + text;
  size_t at = report.find("\n" + key + ":");
  if (at == std::string::npos) return {};
  // at points at the newline, so at + key.size() + 2 is the first character after the colon; the
  // spaces that align the report are skipped from there.
  size_t start = report.find_first_not_of(' ', at + key.size() + 2);
  return report.substr(start, report.find('\n', start) - start);
}

std::string OnePage() {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.Section("/Root 1 0 R", true);
  return b.Text();
}

// pdfinfo reads the dates the library writes into Info as the same instants.
TEST_F(DateStrings, PdfinfoReadsWrittenDates) {
  std::string path = Put("dated.pdf", OnePage());
  QKLocalTimeRec now;
  QKGetLocalTime(&now);
  PDDateTime dates[] = {{1997, 3, 5, 8, 30, 0, 0, 0, 0},
                        {2000, 2, 29, 0, 0, 1, 0, 0, 0},
                        {2026, 12, 31, 23, 59, 59, 0, 0, 0},
                        {now.year, now.month, now.day, now.hour, now.minute, now.second, 0, now.dayOfWeek, 0}};
  for (const PDDateTime& date : dates) {
    PDDoc doc = Open(path);
    ASSERT_NE(doc, nullptr);
    // Sixteen characters of "D:YYYYMMDDHHmmSS" plus the zero byte fit in twenty.
    char text[20];
    PDDateToString(&date, text, sizeof text);
    SCOPED_TRACE(text);
    PDDocSetInfo(doc, "ModDate", text, static_cast<int32_t>(strlen(text)));
    // Six bytes are "D:" and the four year digits, which pdfinfo fills out to January 1 at
    // midnight, as the CreationDate expectation below checks.
    PDDocSetInfo(doc, "CreationDate", text, 6);  // the year alone
    std::string saved = folder_ + "/dated-saved.pdf";
    ASSERT_EQ(SaveFull(doc, saved), 0);
    PDDocClose(doc);
    int status = -1;
    std::string report = Capture("pdfinfo -isodates " + Quote(saved) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << report << "(pdfinfo comes with poppler-utils, which scripts/setup installs)";
    char iso[64];
    // pdfinfo -isodates prints YYYY-MM-DDTHH:MM:SS; only the first 19 characters are compared, so
    // whatever follows them does not matter.
    snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:%02d", date.year, date.month, date.day, date.hour, date.minute,
             date.second);
    EXPECT_EQ(Field(report, "ModDate").substr(0, 19), iso) << report;
    snprintf(iso, sizeof iso, "%04d-01-01T00:00:00", date.year);
    EXPECT_EQ(Field(report, "CreationDate").substr(0, 19), iso) << report;
    PDDateTime back;
    ASSERT_TRUE(PDDateFromString(text, &back));
    EXPECT_EQ(back.second, date.second);
    EXPECT_EQ(back.parseMark, -48);
  }
}

// The modification date a save writes is the local time of the save, as pdfinfo reads it.
TEST_F(DateStrings, PdfinfoReadsTheModDateASaveWrites) {
  std::string path = Put("save-dated.pdf", OnePage());
  // Both the default save and a full save are checked; the report is read from path, so each pass
  // reopens the file the previous pass saved in place.
  for (uint16_t flags : {uint16_t(0), uint16_t(PDSaveFull)}) {
    SCOPED_TRACE(flags);
    PDDoc doc = Open(path);
    ASSERT_NE(doc, nullptr);
    PDDocSetInfo(doc, "Title", "dated", 5);
    // The expected minute is taken both before and after the save, so a save that crosses a minute
    // boundary still matches one of them.
    auto minute = [] {
      QKLocalTimeRec t;
      QKGetLocalTime(&t);
      char iso[32];
      snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
      return std::string(iso);
    };
    const std::string before = minute();
    ASSERT_EQ(SaveDoc(doc, flags), 0);
    const std::string after = minute();
    PDDocClose(doc);
    int status = -1;
    std::string report = Capture("pdfinfo -isodates " + Quote(path) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << report;
    const std::string written = Field(report, "ModDate").substr(0, 16);
    EXPECT_TRUE(written == before || written == after) << report;
  }
}

}  // namespace
