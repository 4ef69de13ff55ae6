#include <string.h>

#include <string>
#include <vector>

#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/parser.h"
#include "doclib/tests/limited_memory.h"
#include "obx_purge.h"
#include "obx_save.h"
#include "doclib/tests/object_layer_fixture.h"
#include "testing/command_output.h"
#include "testing/pdf_builder.h"
#include "doclib/tests/qpdf_oracle.h"
#include "qk_atoms.h"

namespace {

class DocumentOpenTest : public ObjectLayerTest {
 protected:
  // Opens the bytes as a file; the raised code, 0 when it opened.
  QKErrorCode Open(const std::string& bytes, bool repair, ObxDoc** out) {
    path_ = Write("doc" + std::to_string(serial_++) + ".pdf", bytes);
    ObxDocOpenParams p = {sizeof p, repair ? 1u : 0u, nullptr, const_cast<char*>(path_.c_str()), nullptr};
    *out = nullptr;
    return CodeRaisedBy([&] { *out = ObxDocOpenWithParams(&p); });
  }
  // Every object in use, as "number:type", and the first error met while reading them.
  std::string Objects(ObxDoc* doc, QKErrorCode* firstError = nullptr) {
    std::string out;
    QKErrorCode first = 0;
    for (int32_t n = 1; n < ObxDocObjectCount(doc); n++) {
      int32_t type = -1;
      QKErrorCode code = CodeRaisedBy([&] {
        ObxObj v = ObxDocGetIndirect(doc, n);
        if (ObxObjIsIndirect(v)) type = ObxObjGetType(v);
      });
      if (code && !first) first = code;
      if (type > 0) out += (out.empty() ? "" : " ") + std::to_string(n) + ":" + std::to_string(type);
    }
    if (firstError) *firstError = first;
    return out;
  }
  int32_t PageCount(ObxDoc* doc) {
    ObxObj pages = ObxDictGet(ObxDocGetRoot(doc), QKAtomFromString("Pages"));
    return ObxIntegerValue(ObxDictGet(pages, QKAtomFromString("Count")));
  }
  std::string path_;
  int serial_ = 0;
};

const char kAllObjects[] = "1:6 2:6 3:6 4:6 5:8 6:7 7:1 8:5 9:8";

TEST_F(DocumentOpenTest, ReadsEveryKindOfObject) {
  PdfBuilder b = SampleDocument("junk before the header\n%PDF-1.4\n");
  b.Section("/Root 1 0 R /ID [<0102> <0304>]", true);
  ObxDoc* doc;
  ASSERT_EQ(Open(b.Text(), false, &doc), 0);
  EXPECT_EQ(doc->headerOffset, 23);
  EXPECT_EQ(Objects(doc), kAllObjects);
  EXPECT_EQ(PageCount(doc), 2);
  EXPECT_FALSE(ObxDocWasRepaired(doc));
  EXPECT_FALSE(ObxDocIsDirty(doc));
  int16_t major, minor;
  ObxDocGetVersion(doc, &major, &minor);
  EXPECT_EQ(major * 10 + minor, 14);
  uint8_t *second, *first;
  int32_t secondLength, firstLength;
  ASSERT_TRUE(ObxDocGetID(doc, &second, &first, &secondLength, &firstLength));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first), firstLength), "\x01\x02");

  ObxObj array = ObxDocGetIndirect(doc, 6);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(array, 1)), -2);
  EXPECT_EQ(ObxFixedValue(ObxArrayGet(array, 2)), 0x34000);
  EXPECT_STREQ(QKAtomGetString(ObxNameValue(ObxArrayGet(array, 6))), "N ame");
  int32_t n;
  uint8_t* bytes = ObxStringValue(ObxArrayGet(array, 7), &n);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), n), "lit)eral");
  bytes = ObxStringValue(ObxArrayGet(array, 8), &n);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), n), "Hello");
  EXPECT_EQ(ObxIntegerValue(ObxDocGetIndirect(doc, 7)), 42);
  ObxObj stream = ObxDocGetIndirect(doc, 5);
  EXPECT_EQ(ObxStreamLength(stream), 12);
  EXPECT_EQ(ObxStreamPos(stream), static_cast<int32_t>(23 + b.OffsetOf(5) + strlen("5 0 obj\n<< /Length 12 >>\nstream\n")));
  ObxDocClose(doc);
}

TEST_F(DocumentOpenTest, ObjectsAtKnownPositionsAndAReparse) {
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R", true);
  ObxDoc* doc;
  ASSERT_EQ(Open(b.Text(), false, &doc), 0);
  ObxObj seven = ObxDocLoadObjectAt(doc, kTypeUnknown, static_cast<int32_t>(b.OffsetOf(7)));
  EXPECT_EQ(ObxIntegerValue(seven), 42);
  EXPECT_EQ(CodeRaisedBy([&] { ObxDocLoadObjectAt(doc, kTypeUnknown, 1); }), obxSynErrBadObjectLabel);
  ObxDocReparse(doc, 0, 0);
  EXPECT_EQ(Objects(doc), kAllObjects);
  EXPECT_EQ(PageCount(doc), 2);
  ObxDocClose(doc);
}

// The oldest section's lines read on demand from a given base, as linearized reading asks.
TEST_F(DocumentOpenTest, EntriesReadOnDemandFromTheLazyBase) {
  PdfBuilder b = SampleDocument();
  std::string& t = b.Text();
  size_t xref = t.size();
  t += "xref\n0 10\n0000000000 65535 f\r\n";
  size_t lines = t.size() - 20;
  for (int k = 1; k <= 6; k++) t += PdfBuilder::Line(b.OffsetOf(k));
  t += "\n" + PdfBuilder::Line(b.OffsetOf(7)).substr(0, 19);  // a line that begins with its end of line
  t += "0000000000 00000 n\r\n";                               // in use at offset 0: never an object
  t += "0000000000 00003 f\r\n";
  t += "trailer\n<< /Size 10 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::string path = Write("lazy.pdf", t);
  QKFile* file = nullptr;
  ASSERT_EQ(QKFileSysOpenFile(nullptr, const_cast<char*>(path.c_str()), kQKFileRead, &file), 0);
  QKStm* s = QKFileStmRdOpen(file, 0);
  ObxDoc* doc = ObxDocAlloc(false);
  ObxDocParse(doc, s, nullptr, false, 0, static_cast<int32_t>(lines), false);
  EXPECT_EQ(doc->sectionCount, 1);
  EXPECT_EQ(Objects(doc), "1:6 2:6 3:6 4:6 5:8 6:7 7:1");
  EXPECT_EQ(ObxDocReadEntry(doc, 8)->generation, kGenLast);
  EXPECT_EQ(ObxDocReadEntry(doc, 9)->generation, 3);
  ObxObj fresh = ObxNewInteger(doc, 1, 1);
  EXPECT_EQ(ObxObjGetNumber(fresh), 10u);  // the entry of offset 0 is never reused
  ObxDocDestroy(doc);
  QKStmClose(s);
  QKFileClose(file);
}

TEST_F(DocumentOpenTest, HeaderAndLengthErrors) {
  ObxDoc* doc;
  EXPECT_EQ(Open("%PDF-1.4\n%%", true, &doc), obxSynErrNoStartXRef);
  EXPECT_EQ(Open(std::string(2000, ' ') + "%PDF-1.4\n", true, &doc), obxSynErrNoHeader);
  PdfBuilder old("%PDF-1.1\n");
  old.Object(1, "<< /Type /Catalog >>");
  old.Section("/Root 1 0 R", true);
  ASSERT_EQ(Open(old.Text(), false, &doc), 0);
  EXPECT_TRUE(doc->needsFullSave);
  ObxDocClose(doc);
  PdfBuilder ps("%!PS-Adobe-3.0 PDF-1.3\n");
  ps.Object(1, "<< /Type /Catalog >>");
  ps.Section("/Root 1 0 R", true);
  ASSERT_EQ(Open(ps.Text(), false, &doc), 0);
  EXPECT_EQ(doc->version, 0x10003u);
  EXPECT_EQ(doc->headerOffset, 0);
  ObxDocClose(doc);
}

TEST_F(DocumentOpenTest, IncrementalSectionsNewestWinsAndTheOldestIsReadByItsSubsections) {
  // The oldest section in two subsections, the second not starting at object 0.
  ObxDoc* doc;
  PdfBuilder c = SampleDocument();
  std::string& t = c.Text();
  size_t xref = t.size();
  t += "xref\n0 3\n0000000000 65535 f\r\n" + PdfBuilder::Line(c.OffsetOf(1)) + PdfBuilder::Line(c.OffsetOf(2)) +
       "3 7\n";
  for (int k = 3; k <= 9; k++) t += PdfBuilder::Line(c.OffsetOf(k));
  t += "trailer\n<< /Size 10 /Root 1 0 R /Info 8 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  size_t seven = t.size();
  t += "7 0 obj\n43\nendobj\n";
  size_t update = t.size();
  t += "xref\n7 1\n" + PdfBuilder::Line(seven) + "trailer\n<< /Size 10 /Root 1 0 R /Prev " + std::to_string(xref) +
       " >>\nstartxref\n" + std::to_string(update) + "\n%%EOF\n";
  size_t nine = t.size();
  t += "10 0 obj\n(new)\nendobj\n";
  size_t newest = t.size();
  t += "xref\n10 1\n" + PdfBuilder::Line(nine) + "trailer\n<< /Size 11 /Root 1 0 R /Prev " + std::to_string(update) +
       " >>\nstartxref\n" + std::to_string(newest) + "\n%%EOF\n";
  ASSERT_EQ(Open(t, false, &doc), 0);
  EXPECT_EQ(doc->sectionCount, 3);
  EXPECT_EQ(Objects(doc), std::string(kAllObjects) + " 10:5");
  EXPECT_EQ(ObxIntegerValue(ObxDocGetIndirect(doc, 7)), 43);
  EXPECT_EQ(ObxObjGetType(ObxDocGetInfoDict(doc)), ObxTypeNull);  // from the newest trailer only
  EXPECT_EQ(PageCount(doc), 2);
  ObxDocClose(doc);
}

TEST_F(DocumentOpenTest, ALoopOfPrevLinksIsDamage) {
  PdfBuilder b = SampleDocument();
  std::string& t = b.Text();
  size_t xref = t.size();
  t += "xref\n0 10\n0000000000 65535 f\r\n";
  for (int k = 1; k <= 9; k++) t += PdfBuilder::Line(b.OffsetOf(k));
  t += "trailer\n<< /Size 10 /Root 1 0 R /Prev " + std::to_string(xref) + " >>\nstartxref\n" + std::to_string(xref) +
       "\n%%EOF\n";
  ObxDoc* doc;
  EXPECT_EQ(Open(t, false, &doc), obxErrNeedRebuild);
  ASSERT_EQ(Open(t, true, &doc), 0);
  EXPECT_TRUE(ObxDocWasRepaired(doc));
  EXPECT_EQ(Objects(doc), kAllObjects);
  ObxDocClose(doc);
}

// An offset near the top of the range, with the header's offset added, reads as one past the
// end of the file, not as a negative position.
TEST_F(DocumentOpenTest, OffsetsNearTheTopReadAsPastTheFile) {
  std::vector<std::string> results;
  for (const char* offset : {"0000099999", "2147483647"}) {
    PdfBuilder b = SampleDocument("junk\n%PDF-1.4\n");
    b.Section("/Root 1 0 R", true);
    std::string t = b.Text();
    const std::string entry = PdfBuilder::Line(b.OffsetOf(7));
    t.replace(t.find(entry), 10, offset);
    ObxDoc* doc;
    ASSERT_EQ(Open(t, false, &doc), 0) << offset;
    QKErrorCode first = 0;
    std::string objects = Objects(doc, &first);
    // The scan finds the object its entry does not lead to.
    EXPECT_NE(objects.find(" 7:1"), std::string::npos) << offset;
    EXPECT_EQ(first, 0) << offset;
    ObxDocClose(doc);
    std::string prev = b.Text();
    prev.insert(prev.find("/Root 1 0 R", prev.find("trailer")), std::string("/Prev ") + offset + " ");
    results.push_back(objects + " first " + std::to_string(first) + " prev " + std::to_string(Open(prev, false, &doc)));
    ObxDocClose(doc);
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(DocumentOpenTest, DamagedFilesAreRepaired) {
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R", true);
  const std::string good = b.Text();
  size_t startxref = good.rfind("startxref\n") + 10;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  std::string offByFive = good;
  offByFive.replace(startxref, good.find('\n', startxref) - startxref,
                    std::to_string(std::stoi(good.substr(startxref)) + 5));
  std::string garbage = good;
  garbage.insert(b.OffsetOf(4), "garbage ) ] >> (unclosed\n<<<< 17 obj\n");
  struct Case {
    const char* name;
    std::string bytes;
    std::string objects;
  } cases[] = {
      {"xref offset off by five", offByFive, kAllObjects},
      {"no %%EOF", good.substr(0, good.rfind("%%EOF")), kAllObjects},
      {"garbage between objects", garbage, kAllObjects},
      {"trailer without Size", replaced("/Size 10", ""), kAllObjects},
      {"subsection count one short", replaced("xref\n0 10\n", "xref\n0 9\n"), kAllObjects},
      {"entries past Size", replaced("/Size 10", "/Size 5"), kAllObjects},
      {"cut short after object 6", good.substr(0, b.OffsetOf(7)) + "trailer << /Root 1 0 R >>", "1:6 2:6 3:6 4:6 5:8 6:7"},
  };
  for (const Case& c : cases) {
    ObxDoc* doc;
    EXPECT_EQ(Open(c.bytes, false, &doc), obxErrNeedRebuild) << c.name;
    EXPECT_EQ(doc, nullptr);
    ASSERT_EQ(Open(c.bytes, true, &doc), 0) << c.name;
    EXPECT_TRUE(ObxDocWasRepaired(doc)) << c.name;
    EXPECT_EQ(Objects(doc), c.objects) << c.name;
    EXPECT_EQ(PageCount(doc), 2) << c.name;
    ObxDocClose(doc);
  }
  // A sound structure whose entry points at the wrong place: the scan finds that object.
  ObxDoc* doc;
  ASSERT_EQ(Open(replaced("0000000009 00000 n", "0000000001 00000 n"), true, &doc), 0);
  QKErrorCode first = 0;
  EXPECT_EQ(Objects(doc, &first), kAllObjects);
  EXPECT_EQ(first, 0);
  ObxDocClose(doc);
}

// An update appended right after a "%%EOF" line: its first object follows the comment at once,
// and the scan must not take it for part of the trailer's tail.
TEST_F(DocumentOpenTest, RepairFindsTheFirstObjectOfAnAppendedUpdate) {
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R", true);
  b.Object(7, "43");
  b.Object(8, "(newer)");
  std::string t = b.Text() + "trailer\n<< /Size 10 /Root 1 0 R >>\nstartxref\n999999\n%%EOF\n";
  ObxDoc* doc;
  ASSERT_EQ(Open(t, true, &doc), 0);
  EXPECT_TRUE(ObxDocWasRepaired(doc));
  EXPECT_EQ(ObxIntegerValue(ObxDocGetIndirect(doc, 7)), 43);
  int32_t length = 0;
  const uint8_t* bytes = ObxStringValue(ObxDocGetIndirect(doc, 8), &length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), "newer");
  ObxDocClose(doc);
}

// Stream data after a "stream" that ends the line of its dictionary is not scanned for objects.
TEST_F(DocumentOpenTest, RepairSkipsStreamDataAfterADictionaryOnTheSameLine) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(3, "<< /Length 9 >> stream\n((( 7 0 obj\nendstream");
  b.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  std::string t = b.Text() + "trailer\n<< /Size 4 /Root 1 0 R >>\n%%EOF\n";
  ObxDoc* doc;
  ASSERT_EQ(Open(t, true, &doc), 0);
  EXPECT_EQ(Objects(doc), "1:6 2:6 3:8");
  EXPECT_EQ(PageCount(doc), 0);
  ObxDocClose(doc);
}

// A byte of 0x80 or above right before a "stream" that ends a line is an ordinary byte of the
// token, not a delimiter: the word there starts no stream data.
TEST_F(DocumentOpenTest, RepairTakesAHighByteBeforeTheWordStreamAsPartOfTheToken) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(3, "/Caf\xE9stream");
  b.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  std::string t = b.Text() + "trailer\n<< /Size 4 /Root 1 0 R >>\n%%EOF\n";
  ObxDoc* doc;
  ASSERT_EQ(Open(t, true, &doc), 0);
  EXPECT_EQ(Objects(doc), "1:6 2:6 3:4");
  EXPECT_EQ(ObxNameValue(ObxDocGetIndirect(doc, 3)), QKAtomFromString("Caf\xE9stream"));
  ObxDocClose(doc);
}

TEST_F(DocumentOpenTest, AHugeObjectNumberCostsNoHugeTable) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Big 8000000 0 R >>");
  b.Object(8000000, "7");
  std::string t = b.Text() + "trailer\n<< /Root 1 0 R /Size 8000001 >>\n%%EOF\n";
  ObxDoc* doc;
  ASSERT_EQ(Open(t, true, &doc), 0);
  EXPECT_LT(doc->tableBytes, 1 << 20);
  EXPECT_EQ(ObxIntegerValue(ObxDictGet(ObxDocGetRoot(doc), QKAtomFromString("Big"))), 7);
  EXPECT_EQ(ObxObjGetType(ObxDocGetIndirect(doc, 4000000)), ObxTypeNull);
  ObxDocClose(doc);
}

TEST_F(DocumentOpenTest, WithoutAnyTrailerRepairFails) {
  PdfBuilder b = SampleDocument();
  ObxDoc* doc;
  EXPECT_EQ(Open(b.Text(), true, &doc), obxErrRebuildFailed);
  EXPECT_EQ(doc, nullptr);
}

TEST_F(DocumentOpenTest, RepairMeasuresAStreamWhoseLengthIsWrong) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.Object(3, "<< /Length 4 >>\nstream\nabcdefgh\nendstream");
  b.Object(4, "<< /Length 5 0 R >>\nstream\nxyz\nendstream");
  b.Object(5, "3");
  b.Object(6, "<< /Length 6 0 R >>\nstream\nabcd\nendstream");  // a Length that names the stream itself
  b.Object(7, "<< /Length 8 0 R >>\nstream\nab\nendstream");    // one that names a damaged object
  b.Object(8, "<< /Length 8 0 R >>\nstream\nendstream");
  b.Text() += "8 0 obj\n[ >>\nendobj\n";
  std::string t = b.Text() + "trailer\n<< /Size 9 /Root 1 0 R >>\n%%EOF\n";
  ObxDoc* doc;
  ASSERT_EQ(Open(t, true, &doc), 0);
  EXPECT_EQ(ObxStreamLength(ObxDocGetIndirect(doc, 3)), 9);  // up to endstream, its line end included
  EXPECT_EQ(ObxStreamLength(ObxDocGetIndirect(doc, 4)), 3);  // an indirect Length that leads to endstream stands
  EXPECT_EQ(ObxStreamLength(ObxDocGetIndirect(doc, 6)), 5);
  EXPECT_EQ(ObxStreamLength(ObxDocGetIndirect(doc, 7)), 3);
  EXPECT_FALSE(ObxDocIsDirty(doc));
  ObxDocClose(doc);
}

// Every prefix of a file, and every file with one byte changed, opens or fails with one of the
// codes of a failed open; an opened one reads every object and leaves nothing on the parse stack.
TEST_F(DocumentOpenTest, NoDamageCrashesOrHangs) {
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R", true);
  const std::string good = b.Text();
  auto check = [&](const std::string& t) {
    ObxDoc* doc;
    QKErrorCode code = Open(t, true, &doc);
    if (code == 0) {
      Objects(doc);
      EXPECT_EQ(ObxPStackDepth(doc->parseStack), 0);
      ObxDocClose(doc);
    } else {
      EXPECT_TRUE(code == obxSynErrNoHeader || code == obxSynErrNoStartXRef || code == obxErrRebuildFailed)
          << std::hex << code << " for " << t.size() << " bytes";
    }
  };
  for (size_t cut = 0; cut < good.size(); cut += 13) check(good.substr(0, cut));
  for (size_t at = 0; at < good.size(); at += 7) {
    std::string t = good;
    t[at] = "(<[{/\x00%9"[at % 8];
    check(t);
  }
}

// Running out of memory anywhere in an open, a repair included, leaves nothing open or leaked.
TEST_F(DocumentOpenTest, AnOpenThatRunsOutOfMemoryLeavesNothing) {
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R /ID [<0102> <0304>]", true);
  std::string damaged = b.Text();
  damaged.replace(damaged.rfind("startxref"), 9, "startxrex");
  for (const std::string& text : {b.Text(), damaged}) {
    std::string path = Write("limited.pdf", text);
    ObxDocOpenParams p = {sizeof p, 1, nullptr, const_cast<char*>(path.c_str()), nullptr};
    QKErrorCode code = 1;
    for (int32_t allowance = 0; code != 0 && allowance < 2000; allowance++) {
      ObxDoc* doc = nullptr;
      limited_memory::Limit(allowance);
      code = CodeRaisedBy([&] { doc = ObxDocOpenWithParams(&p); });
      limited_memory::Unlimit();
      if (code == 0) {
        EXPECT_EQ(Objects(doc), kAllObjects);
        ObxDocClose(doc);
      }
    }
    EXPECT_EQ(code, 0);
  }
  // The same for reading the objects of an open document.
  ObxDoc* doc;
  ASSERT_EQ(Open(b.Text(), false, &doc), 0);
  std::string read;
  for (int32_t allowance = 0; read != kAllObjects && allowance < 2000; allowance++) {
    ObxDocDropContents(doc);
    limited_memory::Limit(allowance);
    read = Objects(doc);
    limited_memory::Unlimit();
    EXPECT_EQ(ObxPStackDepth(doc->parseStack), 0);
  }
  EXPECT_EQ(read, kAllObjects);
  ObxDocClose(doc);
}

// A Prev that names no place in the file is damage like a loop or a Prev past the end, and the
// repair reads the file whatever the Prev said.
TEST_F(DocumentOpenTest, APrevOutsideTheFileIsRepaired) {
  for (const char* prev : {"-100", "-1", "999999", "0"}) {
    PdfBuilder b = SampleDocument();
    b.Section(std::string("/Root 1 0 R /Prev ") + prev, true);
    ObxDoc* doc;
    EXPECT_EQ(Open(b.Text(), false, &doc), obxErrNeedRebuild) << prev;
    ASSERT_EQ(Open(b.Text(), true, &doc), 0) << prev;
    EXPECT_TRUE(ObxDocWasRepaired(doc)) << prev;
    EXPECT_EQ(Objects(doc), kAllObjects) << prev;
    EXPECT_EQ(PageCount(doc), 2) << prev;
    ObxDocClose(doc);
  }
}

// Arrays nested as deep as the parser takes them, in the trailer of a sound file and of one that
// must be repaired: destroying the trailer takes no frame per level.
TEST_F(DocumentOpenTest, DeeplyNestedArraysInTheTrailerOpen) {
  for (int depth : {300, 500, 1000, 2047}) {
    std::string nested = std::string(depth, '[') + "1" + std::string(depth, ']');
    PdfBuilder b = SampleDocument();
    b.Section("/Root 1 0 R /Deep " + nested, true);
    const std::string good = b.Text();
    const std::string damaged = good.substr(0, good.rfind("startxref"));
    for (bool repair : {false, true}) {
      ObxDoc* doc;
      ASSERT_EQ(Open(repair ? damaged : good, repair, &doc), 0) << depth;
      EXPECT_EQ(ObxDocWasRepaired(doc), repair);
      EXPECT_EQ(PageCount(doc), 2);
      ObxDocClose(doc);
    }
  }
}

// Tables as some writers write them are sound: lines ended by one byte, and a free list head
// of generation 65536.
TEST_F(DocumentOpenTest, TablesWithShortLinesOrAFreeHeadPastTheLastGenerationOpenWithoutRepair) {
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R", true);
  const std::string good = b.Text();
  std::string shortLines = good;
  // Only the table's lines end in CR LF; the table is the last thing before startxref.
  for (size_t at; (at = shortLines.find("\r\n")) != std::string::npos;) shortLines.replace(at, 2, "\n");
  std::string head = good;
  head.replace(head.find("0000000000 65535 f"), 18, "0000000000 65536 f");
  for (const std::string& bytes : {shortLines, head}) {
    ObxDoc* doc;
    ASSERT_EQ(Open(bytes, false, &doc), 0);
    EXPECT_FALSE(ObxDocWasRepaired(doc));
    EXPECT_EQ(Objects(doc), kAllObjects);
    ObxDocClose(doc);
  }
}

// An entry that does not lead to its object, met only when the object is read: the object is
// found where the repair's scan finds it (or is free when it is nowhere), and the document then
// saves in full, with the object where it belongs.
TEST_F(DocumentOpenTest, AnObjectItsEntryDoesNotLeadToIsFoundByTheScanAndTheDocumentSaves) {
  ASSERT_QPDF();
  struct Case {
    const char* name;
    int64_t entry;  // the entry of object 7: below 100 its offset moved by that, -8 object 8's, -1 its own
    bool erased;      // the object's text is blanked out
    const char* objects;
  };
  const Case cases[] = {
      {"shifted into its label", 3, false, kAllObjects},
      {"at another object", -8, false, kAllObjects},
      {"past the end", 999999, false, kAllObjects},
      {"nowhere in the file", -1, true, "1:6 2:6 3:6 4:6 5:8 6:7 8:5 9:8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b = SampleDocument();
    b.Section("/Root 1 0 R", true);
    std::string t = b.Text();
    const size_t seven = b.OffsetOf(7);
    size_t line = t.find(PdfBuilder::Line(seven));
    ASSERT_NE(line, std::string::npos);
    size_t entry = c.entry == -8 ? b.OffsetOf(8) : c.entry == -1 ? seven : c.entry < 100 ? seven + c.entry : c.entry;
    t.replace(line, 20, PdfBuilder::Line(entry));
    // Blanked out, its entry leads over the blanks to the next object's label.
    const size_t text = strlen("7 0 obj\n42\nendobj");
    if (c.erased) t.replace(seven, text, text, ' ');
    ObxDoc* doc;
    ASSERT_EQ(Open(t, false, &doc), 0);
    EXPECT_FALSE(ObxDocWasRepaired(doc));
    QKErrorCode first = 0;
    EXPECT_EQ(Objects(doc, &first), c.objects);
    EXPECT_EQ(first, 0) << std::hex << first;
    EXPECT_TRUE(ObxDocWasRepaired(doc));
    const std::string saved = PathOf("saved.pdf");
    EXPECT_EQ(CodeRaisedBy([&] { ObxDocSaveToPath(doc, nullptr, const_cast<char*>(saved.c_str()), kObxSaveFull, nullptr); }),
              0);
    ObxDocClose(doc);
    int status = -1;
    std::string report = Capture("qpdf --check " + Quote(saved) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << report;
    ASSERT_EQ(Open(Read(saved), false, &doc), 0);
    EXPECT_EQ(Objects(doc, &first), c.objects);
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(ObxDocWasRepaired(doc));
    if (!c.erased) EXPECT_EQ(ObxIntegerValue(ObxDocGetIndirect(doc, 7)), 42);
    ObxDocClose(doc);
  }
}

// Nesting beyond the parser's bound is refused with an error, in a trailer and in an object;
// an object as deep as the bound reads, saves and reads again.
TEST_F(DocumentOpenTest, NestingBeyondTheBoundIsAnErrorAndAsDeepAsItSaves) {
  auto nested = [](int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
  {
    PdfBuilder b = SampleDocument();
    b.Section("/Root 1 0 R /Deep " + nested(2048), true);
    ObxDoc* doc;
    EXPECT_EQ(Open(b.Text(), false, &doc), obxErrNeedRebuild);
    EXPECT_EQ(Open(b.Text(), true, &doc), obxErrRebuildFailed);
  }
  for (int depth : {2048, 2049}) {
    PdfBuilder b = SampleDocument();
    b.Object(10, nested(depth));
    b.Section("/Root 1 0 R", true);
    ObxDoc* doc;
    ASSERT_EQ(Open(b.Text(), false, &doc), 0);
    int32_t type = -1;
    QKErrorCode code = CodeRaisedBy([&] { type = ObxObjGetType(ObxDocGetIndirect(doc, 10)); });
    if (depth > 2048) {
      EXPECT_EQ(code, obxSynErrBadObject);
      ObxDocClose(doc);
      continue;
    }
    ASSERT_EQ(code, 0);
    EXPECT_EQ(type, ObxTypeArray);
    const std::string saved = PathOf("deep.pdf");
    EXPECT_EQ(CodeRaisedBy([&] { ObxDocSaveToPath(doc, nullptr, const_cast<char*>(saved.c_str()), kObxSaveFull, nullptr); }),
              0);
    ObxDocClose(doc);
    ASSERT_EQ(Open(Read(saved), false, &doc), 0);
    ObxObj v = ObxDocGetIndirect(doc, 10);
    int levels = 0;
    while (ObxObjGetType(v) == ObxTypeArray) {
      v = ObxArrayGet(v, 0);
      levels++;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(ObxIntegerValue(v), 1);
    ObxDocClose(doc);
  }
}

// A destroy that fails part way, here while it reads in the container it marks changed, leaves
// no pin behind: a pinned entry could never be purged, spilled or read again.
TEST_F(DocumentOpenTest, ADestroyThatFailsLeavesNoPin) {
  PdfBuilder b = SampleDocument();
  b.Section("/Root 1 0 R", true);
  ObxDoc* doc;
  ASSERT_EQ(Open(b.Text(), false, &doc), 0);
  QKErrorCode code = 1;
  for (int32_t allowance = 0; code != 0 && allowance < 400; allowance++) {
    ObxDocDropContents(doc);
    ObxObj six = ObxDocGetIndirect(doc, 6);
    ObxObj inner = ObxArrayGet(six, 9);
    // A shorter length leaves the dropped element in place, still naming the array as its
    // container: the array's contents can then go while the element stays in memory.
    ObxArraySetLength(six, 9);
    ObxObjPurge(six);
    limited_memory::Limit(allowance);
    code = CodeRaisedBy([&] { ObxObjDestroy(inner); });
    limited_memory::Unlimit();
    EXPECT_EQ(doc->pinnedDirect, 0) << allowance;
    if (code != 0) {
      ASSERT_NE(ObxObjEntry(inner), nullptr);
      EXPECT_FALSE(ObxObjEntry(inner)->flags & kObxEntryPinned) << allowance;
    }
  }
  EXPECT_EQ(code, 0);
  ObxDocClose(doc);
}

}  // namespace
