/*
 * Tests the portable helpers for memory and string primitives, the clock, code-page conversion and
 * library resources. Most cases pin down how null pointers and zero lengths are handled, and they
 * check exact return values rather than only signs. The cp1252 case runs python3 through Capture
 * and compares every assigned byte in both directions.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "doclib/support/core/clock.h"
#include "doclib/support/core/code_pages.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/resources.h"
#include "doclib/support/core/strings.h"
#include "testing/command_output.h"
#include "testing/raised_code.h"

namespace {

TEST(BlockPrimitivesTest, NullGuardsAndOverlap) {
  char bytes[16] = "0123456789abcde";
  QKmemmove(bytes + 1, bytes, 10);
  // The overlapping move shifts the first ten bytes right by one, giving "0" followed by
  // "0123456789", and byte 11 keeps its 'b'.
  EXPECT_EQ(std::string(bytes, 12), "00123456789b");
  QKmemcpy(bytes, bytes + 2, 4);  // destination below the source
  // After the move, source bytes 2 to 5 are "1234".
  EXPECT_EQ(std::string(bytes, 4), "1234");
  QKmemclear(nullptr, 10);
  QKmemset(bytes, 'z', 0);
  QKmemcpy(nullptr, bytes, 3);
  // The null and zero-length calls above left the buffer untouched.
  EXPECT_EQ(bytes[0], '1');
  EXPECT_EQ(QKmemcmp("\x80", "\x01", 1), 1) << "unsigned bytes";
  EXPECT_EQ(QKmemcmp("ab", "ac", 2), -1);
  // A null second operand compares greater, but a null first operand compares equal.
  EXPECT_EQ(QKmemcmp(bytes, nullptr, 2), 1);
  EXPECT_EQ(QKmemcmp(nullptr, bytes, 2), 0);
  EXPECT_EQ(QKmemchr(nullptr, 'a', 3), nullptr);
  // The buffer now starts "12343456789b", so the first '3' is at index 2.
  EXPECT_EQ(QKmemchr(bytes, '3', 8), bytes + 2);
}

TEST(StringPrimitivesTest, ComparisonsCopiesAndNulls) {
  struct Case {
    const char* a;
    const char* b;
    int cmp, icmp;
  };
  // QKstrcmp yields only -1, 0 or 1, while QKstricmp yields the difference of the case-folded
  // bytes. "ab" against "abc" gives 0 minus 'C', and "\xe9" against "a" gives 0xe9 minus 'A'. So
  // folding is to upper case, and a byte above ASCII is left as it is.
  for (const Case& c : {Case{nullptr, "x", 0, 0}, Case{"x", nullptr, 1, 1}, Case{"a", "b", -1, -1},
                        Case{"abc", "ABC", 1, 0}, Case{"\xe9", "a", 1, 0xe9 - 'A'}, Case{"ab", "abc", -1, -'C'}})
    EXPECT_TRUE(QKstrcmp(c.a, c.b) == c.cmp && QKstricmp(c.a, c.b) == c.icmp)
        << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
  EXPECT_EQ(QKstrnicmp("abcX", "ABCy", 3), 0);
  // A count of zero compares nothing.
  EXPECT_EQ(QKstrnicmp("a", "b", 0), 0);
  EXPECT_EQ(QKstrlen(nullptr), 0);
  EXPECT_EQ(QKstrchr(nullptr, 'a'), nullptr);
  EXPECT_EQ(QKstrstr("haystack", nullptr), nullptr);
  char buffer[16] = "keep";
  // With a null source the call still returns the destination.
  EXPECT_EQ(QKstrcpy(buffer, nullptr), buffer);
  EXPECT_STREQ(QKstrcat(QKstrcpy(buffer, "ab"), "cd"), "abcd");
  char* copy = QKstrdupOrRaise("copied");
  EXPECT_STREQ(copy, "copied");
  QKfree(copy);
  // A size of 6 keeps five characters plus the terminator.
  EXPECT_STREQ(QKsprintf(buffer, 6, "%d-%s", 42, "long text"), "42-lo");
  EXPECT_TRUE(QKisspace('\t') && !QKisspace('x') && QKisdigit('7') && !QKisdigit(0xB2));
}

TEST(ClockTest, LocalTimeFieldsAndTicks) {
  QKLocalTimeRec now;
  QKGetLocalTime(&now);
  EXPECT_GE(now.year, 2024);
  // Months run from 1 to 12 and days of the week from 1 to 7.
  EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.dayOfWeek >= 1 && now.dayOfWeek <= 7);
  EXPECT_EQ(now.unused, 0);
  uint32_t first = QKTickCount();
  // Tick counts do not go backwards between calls.
  EXPECT_GE(QKTickCount(), first);
  EXPECT_GT(QKTime(), 1700000000);
}

TEST(CodePagesTest, HostToUnicodeIsBigEndian) {
  uint8_t out[8] = {};
  // Each host byte becomes a two-byte unit with the high byte first, and the count returned is in
  // bytes.
  EXPECT_EQ(QKHostToUnicode(nullptr, "AB", 2, out, 8), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), std::string("\0A\0B", 4));
  // Five bytes of room hold only two whole units.
  EXPECT_EQ(QKHostToUnicode(nullptr, "ABCDEF", 6, out, 5), 4) << "out size counts whole units";
  const uint8_t zeros[] = {0x00, 0x41, 0x00, 0x00};
  // Counts the bytes before the first zero unit: one unit, so two bytes.
  EXPECT_EQ(QKDoubleZeroLength(zeros), 2);
  EXPECT_EQ(QKDoubleZeroLength(nullptr), 0);
}

TEST(CodePagesTest, UnicodeToHostLeavesTheCallersTextAsItWas) {
  const uint8_t original[] = {0x00, 'H', 0x20, 0xAC, 0x00, 0xE9, 0x4E, 0x2D};
  uint8_t text[sizeof original];
  memcpy(text, original, sizeof text);
  char out[8] = {};
  // A unit with no host byte becomes '?', so four units give four bytes.
  EXPECT_EQ(QKUnicodeToHost(nullptr, text, sizeof text, out, sizeof out), 4);
  EXPECT_EQ(std::string(out, 4), "H\x80\xe9?");
  // The test requires the caller's input to come back unchanged after conversion.
  EXPECT_EQ(memcmp(text, original, sizeof text), 0);
  // One byte is half a unit, so nothing converts.
  EXPECT_EQ(QKUnicodeToHost(nullptr, text, 1, out, sizeof out), 0);
}

// Python's cp1252 codec judges every byte the code page assigns, both ways.
TEST(CodePagesTest, AgreesWithPythonsCp1252) {
  int status = -1;
  std::istringstream table(Capture(
      "python3 -c \"import sys\n"
      "for b in range(256):\n"
      "  try: print(b, ord(bytes([b]).decode('cp1252')))\n"
      "  except UnicodeDecodeError: pass\"",
      &status));
  ASSERT_EQ(status, 0) << "python3 failed (scripts/setup installs it)";
  int byte = 0, unit = 0, rows = 0;
  // Bytes the codec leaves unassigned raise in Python and print no row.
  while (table >> byte >> unit) {
    ++rows;
    char host = char(byte);
    uint8_t wide[2];
    ASSERT_EQ(QKHostToUnicode(nullptr, &host, 1, wide, 2), 2);
    EXPECT_EQ(wide[0] << 8 | wide[1], unit) << byte;
    char back = 0;
    ASSERT_EQ(QKUnicodeToHost(nullptr, wide, 2, &back, 1), 1);
    EXPECT_EQ(uint8_t(back), byte) << byte;
  }
  // cp1252 leaves five of the 256 byte values unassigned.
  EXPECT_EQ(rows, 251);
}

const char kHeader[] = "%!PS-Adobe header for tests";
QKLibraryResource gTestHeader = {"TEXT", "PSHEADER", kHeader, int32_t(sizeof kHeader - 1), nullptr};
// Registering during static initialisation makes the header available before any test runs.
QKLibraryResourceRegistration gRegisterTestHeader(&gTestHeader);

TEST(ResourcesTest, LibraryResourcesByIndexAndMissingOnes) {
  int32_t length = 0;
  char* header = QKLoadResource(23, &length);  // kind and name match without regard to case
  ASSERT_NE(header, nullptr);
  // The length excludes the terminating zero, yet EXPECT_STREQ relies on the returned copy being
  // terminated.
  EXPECT_EQ(length, int32_t(sizeof kHeader - 1));
  EXPECT_STREQ(header, kHeader);
  // The caller owns the returned copy.
  QKfree(header);
  // An index with no resource raises rather than returning null.
  EXPECT_EQ(CodeRaisedBy([] { QKLoadResource(41, nullptr); }), genErrResourceLoadFailed);
  EXPECT_EQ(QKLoadExternalResource("GB1", 0, &length), nullptr) << "no ZYRORES beside the module";
}

}  // namespace
