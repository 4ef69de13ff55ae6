/*
 * Tests the setjmp-based exception frames and the error tables. Raising reaches the innermost
 * frame and reraising the next one out, the frame stack has a fixed size and tolerates an extra
 * pop, and an uncaught raise ends the process with the code's name and text. The text tests check
 * every table row by name and text, lookups of unknown codes and truncated buffers, codes made by
 * registering texts, and the installable string procedure.
 */
#include <gtest/gtest.h>

#include <string>

#include "doclib/support/core/error_tables.h"
#include "doclib/support/core/error_texts.h"
#include "testing/raised_code.h"

namespace {

// Nests depth frames that each catch and reraise, so one raise passes through every frame on its
// way out.
void RaiseThroughFrames(int depth, QKErrorCode code) {
  if (depth == 0) {
    void (*volatile raise)(QKErrorCode) = QKRaise;  // keeps the recursion visibly finite
    raise(code);
    return;
  }
  QK_TRY
    RaiseThroughFrames(depth - 1, code);
  QK_CATCH
    QK_RERAISE();
  QK_END_TRY
}

TEST(ExceptionsTest, RaiseReachesTheInnermostFrameAndReraiseTheNextOut) {
  QKExceptionFrame* top = gExceptionStackTop;
  volatile int innerCaught = 0;
  volatile int outerCaught = 0;
  QK_TRY
    QK_TRY
      QKRaise(obxErrWriteError);
    QK_CATCH
      innerCaught = QK_ERROR_CODE;
      // The inner frame is already popped here, so this raise goes to the outer frame.
      QKRaise(pdErrNeedPassword);
    QK_END_TRY
  QK_CATCH
    outerCaught = QK_ERROR_CODE;
  QK_END_TRY
  EXPECT_EQ(innerCaught, 0x40010002);
  EXPECT_EQ(outerCaught, pdErrNeedPassword);
  // Fifty catch-and-reraise frames still deliver the original code.
  EXPECT_EQ(CodeRaisedBy([] { RaiseThroughFrames(50, fileErrEOF); }), fileErrEOF);
  EXPECT_EQ(gExceptionStackTop, top) << "every frame popped";
}

TEST(ExceptionsTest, The301stFrameOverflowsToThe300thFramesOwner) {
  QKExceptionFrame* top = gExceptionStackTop;  // no frame is in use between tests
  // Static to keep QKExceptionStackSize jump buffers off the stack; the fillers are never set with
  // setjmp and never jumped to, and only last is.
  static jmp_buf fillers[QKExceptionStackSize];
  for (int i = 0; i < QKExceptionStackSize - 1; ++i) QKPushExceptionFrame(&fillers[i], RestoreFrame);
  jmp_buf last;
  QKPushExceptionFrame(&last, RestoreFrame);
  volatile bool caught = false;
  // last is the top stored frame, so the overflow raised by the next push lands here.
  if (setjmp(last) == 0) {
    QKPushExceptionFrame(&fillers[0], RestoreFrame);
  } else {
    caught = true;
    EXPECT_EQ(QKGetExceptionErrorCode(), genErrExceptionStackOverflow);
    EXPECT_EQ(gExceptionStackTop - top, QKExceptionStackSize) << "the overflowing frame was not stored";
  }
  EXPECT_TRUE(caught);
  // Puts the stack back by hand, since the frames pushed here are never popped.
  gExceptionStackTop = top;
}

TEST(ExceptionsTest, PoppingAnEmptyStackLeavesItEmpty) {
  QKExceptionFrame* base = gExceptionStackTop;  // no frame is in use between tests
  QKPopExceptionFrame();
  EXPECT_EQ(gExceptionStackTop, base) << "the next push would land before the stack";
  gExceptionStackTop = base;
  EXPECT_EQ(CodeRaisedBy([] { QKRaise(fileErrEOF); }), fileErrEOF);
  EXPECT_EQ(gExceptionStackTop, base);
}

TEST(ExceptionsDeathTest, RaiseWithoutAFrameEndsTheProcessWithNameAndText) {
  // An uncaught raise writes the code's name and text before the process ends.
  EXPECT_DEATH(QKRaise(genErrBadParm), "genErrBadParm.*Bad parameter\\.");
  EXPECT_DEATH(QKRaise(QKErrorCode(0x400D0005)), "WinAccessErr.*Access denied\\.");
}

// size lets a caller pose as a smaller buffer; it must stay at or under 256, the real size.
std::string Text(QKErrorCode code, int32_t size = 256) {
  char buffer[256];
  return QKErrorTextProc(code, buffer, size);
}

TEST(ErrorTextsTest, EveryCodeOfEveryTableHasANameAndText) {
  struct System {
    uint32_t system, count;
  };
  const System systems[] = {{0, 10}, {1, 38}, {2, 31}, {3, 69}, {4, 6},  {5, 3},  {6, 12},
                            {7, 62}, {8, 10}, {9, 4},  {10, 23}, {11, 12}, {13, 15}, {16, 9}};
  for (const System& s : systems) {
    const QKErrorTable* table = QKErrorTableOfSystem(s.system);
    ASSERT_NE(table, nullptr) << s.system;
    EXPECT_EQ(table->count, s.count) << s.system;
    for (uint32_t i = 0; i < table->count; ++i) {
      const QKErrorTableRow& row = table->rows[i];
      // System 13 rows are looked up by their OS number and the others by row index, under the 0x4
      // top nibble and the system in bits 16 and up.
      QKErrorCode code = QKErrorCode(0x40000000u | s.system << 16 | (s.system == 13 ? row.osNumber : i));
      ASSERT_NE(QKErrorCodeName(code), nullptr) << std::hex << code;
      EXPECT_STREQ(QKErrorCodeName(code), row.name);
      EXPECT_EQ(Text(code), row.text) << row.name;
      EXPECT_STREQ(QKErrorTextProc(code, nullptr, 0), row.text) << "a null buffer gets the text itself";
      bool emptyAllowed = s.system == 10 && i == 2;  // fileErrObsolete
      EXPECT_TRUE(emptyAllowed || row.text[0] != '\0') << row.name;
    }
    if (s.system != 13) {
      // An index equal to the row count lies past the table; the code lacks the top nibble, which
      // the lookup does not need, as the bare 3 below also shows.
      EXPECT_EQ(Text(QKErrorCode(s.system << 16 | s.count)), "Bad error code") << s.system;
    }
  }
  // These systems have no table; 12 holds registered texts instead.
  for (uint32_t system : {12u, 14u, 15u, 17u, 255u})
    EXPECT_EQ(QKErrorTableOfSystem(system), nullptr) << system;
}

TEST(ErrorTextsTest, PublishedSystemCodesAreTheOnesRaisedForTheirRows) {
  struct Published {
    QKErrorCode code;
    const char* name;
  };
  const Published published[] = {
      {WinBadFileErr, "WinBadFileErr"}, {WinBadPathErr, "WinBadPathErr"},   {WinTooManyErr, "WinTooManyErr"},
      {WinAccessErr, "WinAccessErr"},   {WinBadHdlErr, "WinBadHdlErr"},     {WinMemErr, "WinMemErr"},
      {WinBadDiskErr, "WinBadDiskErr"}, {WinBadDriveErr, "WinBadDriveErr"}, {WinWrPermErr, "WinWrPermErr"},
      {WinNotDosErr, "WinNotDosErr"},   {WinGeneralErr, "WinGeneralErr"},   {WinShareErr, "WinShareErr"},
      {WinLockErr, "WinLockErr"},       {WinDeviceErr, "WinDeviceErr"},     {WinExistsErr, "WinExistsErr"},
  };
  for (const Published& p : published) {
    EXPECT_STREQ(QKErrorCodeName(p.code), p.name) << std::hex << p.code;
    // Every published code has 4 in its top four bits.
    EXPECT_EQ(uint32_t(p.code) >> 28, 4u) << p.name;
  }
  EXPECT_EQ(Text(WinAccessErr), "Access denied.");
}

TEST(ErrorTextsTest, LookupsByCode) {
  struct Case {
    QKErrorCode code;
    const char* text;
  };
  // A bare 3 reads like genErrBadParm, a system 13 number without a row falls back to "errno" and
  // the number, and index 3 of system 5 and system 14 have no row.
  for (const Case& c : {Case{genErrBadParm, "Bad parameter."}, Case{3, "Bad parameter."},
                        Case{genErrNoMemory, "Out of memory."}, Case{0x40000002, "Out of memory."},
                        Case{obxErrBadFilterName, "A stream specifies an unknown filter."},
                        Case{fileErrUserRequestedStop, "User requested stop."},
                        Case{0x400D0005, "Access denied."}, Case{0x400D04D2, "errno 1234."},
                        Case{0x40050003, "Bad error code"}, Case{0x400E0000, "Bad error code"},
                        Case{pageErrWrongOperand, "Wrong operand type - expected type '%s'."}})
    EXPECT_EQ(Text(c.code), c.text) << std::hex << c.code;
  // A 5-byte buffer takes four characters and the terminator; a 1-byte one takes only the
  // terminator.
  EXPECT_EQ(Text(genErrBadParm, 5), "Bad ");
  EXPECT_EQ(Text(genErrBadParm, 1), "");
  char untouched[2] = {'x', 0};
  // Size 0 returns the buffer unwritten.
  EXPECT_EQ(QKErrorTextProc(genErrBadParm, untouched, 0), untouched);
  EXPECT_EQ(untouched[0], 'x');
  EXPECT_STREQ(QKErrorTextProc(0x400E0000, nullptr, 0), "Bad error code");
}

TEST(ErrorTextsTest, RegisteredTextsGetSystem12) {
  QKErrorCode first = QKRegisterErrorString(4, "First registered text.");
  // The same text registered again still gets a new code, with the first argument in its top four
  // bits.
  QKErrorCode second = QKRegisterErrorString(2, "First registered text.");
  EXPECT_EQ(QKErrorSystem(first), 12u);
  EXPECT_EQ(uint32_t(first) >> 28, 4u);
  EXPECT_EQ(uint32_t(second) >> 28, 2u);
  EXPECT_EQ(QKErrorIndex(second), QKErrorIndex(first) + 1);
  EXPECT_EQ(Text(first), "First registered text.");
  EXPECT_STREQ(QKErrorTextProc(second, nullptr, 0), "First registered text.") << "a null buffer gets the text itself";
  for (int i = 0; i < 40; ++i) QKRegisterErrorString(4, ("text " + std::to_string(i)).c_str());
  // first + 1 is second and the 40 texts follow from first + 2, so "text 39" is at first + 41.
  EXPECT_EQ(Text(QKErrorCode(first + 2 + 39)), "text 39");
  EXPECT_EQ(Text(QKErrorCode(0x400C0000 | 5000)), "errno 5000.") << "never registered: an OS number";
}

TEST(ErrorTextsTest, GetErrorStringUsesTheInstalledProcedure) {
  char buffer[32] = "stale";
  QKSetErrorStringProc(nullptr);
  // With no procedure the call returns null and empties the buffer.
  EXPECT_EQ(QKGetErrorString(genErrBadParm, buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "");
  QKSetErrorStringProc(QKErrorTextProc);
  EXPECT_STREQ(QKGetErrorString(genErrBadParm, buffer, sizeof buffer), "Bad parameter.");
  // Leaves no procedure installed.
  QKSetErrorStringProc(nullptr);
}

}  // namespace
