// The library seen by a client: its published headers and libdorrick.so only.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "qk_atoms.h"
#include "qk_configuration.h"
#include "qk_exceptions.h"
#include "qk_memory.h"
#include "xpk_init.h"
#include "testing/raised_code.h"

namespace {

// Builds an init record whose first field is the size given; every other field is zero or null.
// The default size is the struct's own.
XPKInitRecord Record(int32_t size = int32_t(sizeof(XPKInitRecord))) {
  return XPKInitRecord{size, 0, nullptr, nullptr, 0, nullptr};
}

TEST(StartupTest, CountedStartsAndStops) {
  // The version can be read before any start. While the library is stopped, configuration queries
  // give -1.
  EXPECT_EQ(XPKGetVersion(), 0x10000);
  EXPECT_EQ(QKGetConfiguration(QKConfigCanEdit), -1) << "stopped";
  XPKInitRecord record = Record();
  ASSERT_EQ(XPKInit(&record), 0);
  // A second start only raises the count; each XPKTerm returns the count still left.
  ASSERT_EQ(XPKInit(&record), 0);
  EXPECT_EQ(XPKGetInitCount(), 2);
  EXPECT_EQ(XPKTerm(), 1);
  EXPECT_EQ(QKGetConfiguration(QKConfigCanEdit), 1) << "the first stop only counts";
  EXPECT_STREQ(reinterpret_cast<const char*>(QKGetConfiguration(QKConfigProduct)), "Pentrel Development Kit");
  // A key that is not a configuration key gives -1, the same answer as when stopped.
  EXPECT_EQ(QKGetConfiguration(QKAtomFromString("NotAConfigurationKey")), -1);
  EXPECT_EQ(XPKTerm(), 0);
  EXPECT_EQ(QKGetConfiguration(QKConfigCanEdit), -1) << "the last stop stops";
  // A stop at a count of zero returns 0 and leaves the count at 0.
  EXPECT_EQ(XPKTerm(), 0);
  EXPECT_EQ(XPKGetInitCount(), 0);
}

TEST(StartupTest, RecordSizeBoundsAndModuleWriteBack) {
  struct Case {
    int32_t size;
    QKErrorCode result;
  };
  // Sizes one below the minimum, one above the maximum, and a negative size are refused. Both
  // exact bounds are accepted. Only an accepted start brings the count to 1.
  for (const Case& c : {Case{XPKInitRecordMinSize - 1, genErrBadParm}, Case{XPKInitRecordMaxSize + 1, genErrBadParm},
                        Case{XPKInitRecordMinSize, 0}, Case{XPKInitRecordMaxSize, 0}, Case{-24, genErrBadParm}}) {
    XPKInitRecord record = Record(c.size);
    EXPECT_EQ(XPKInit(&record), c.result) << c.size;
    EXPECT_EQ(XPKGetInitCount(), c.result == 0 ? 1 : 0) << c.size;
    if (c.result == 0) {
      EXPECT_EQ(XPKTerm(), 0);
    }
  }
  EXPECT_EQ(XPKInit(nullptr), genErrBadParm);
  XPKInitRecord record = Record();
  ASSERT_EQ(XPKInit(&record), 0);
  // dlopen(nullptr) gives the handle of the main program, which is what the library writes back
  // into the record.
  EXPECT_EQ(record.module, dlopen(nullptr, RTLD_NOW)) << "the program's module is written back";
  XPKTerm();
}

TEST(StartupTest, ResourceDirectoriesGoFirstOnTheSearchPathOnce) {
  // Starting with no search path makes the result depend only on the directories given.
  unsetenv("PSRESOURCEPATH");
  const char* dirs[] = {"/res/A", "/res/B"};
  XPKInitRecord record = Record();
  record.resourceDirs = dirs;
  record.resourceDirCount = 2;
  ASSERT_EQ(XPKInit(&record), 0);
  XPKTerm();
  // Each directory is put at the front with a trailing ';'. /res/A goes in first, then /res/B goes
  // ahead of it, giving "/res/B;/res/A;".
  EXPECT_STREQ(getenv("PSRESOURCEPATH"), "/res/B;/res/A;");
  ASSERT_EQ(XPKInit(&record), 0);
  XPKTerm();
  EXPECT_STREQ(getenv("PSRESOURCEPATH"), "/res/B;/res/A;") << "directories already there are not added again";

  // An entry is a whole directory: /res/A does not hide behind /res/AB.
  setenv("PSRESOURCEPATH", "/res/AB;/res/B/x", 1);
  ASSERT_EQ(XPKInit(&record), 0);
  XPKTerm();
  EXPECT_STREQ(getenv("PSRESOURCEPATH"), "/res/B;/res/A;/res/AB;/res/B/x");

  // A search path longer than any fixed buffer is extended, not cut or overrun.
  std::string longPath(12000, 'p');
  setenv("PSRESOURCEPATH", longPath.c_str(), 1);
  // With a count of 1 only /res/A is used, and it goes in front of the 12000-character path.
  record.resourceDirCount = 1;
  ASSERT_EQ(XPKInit(&record), 0);
  XPKTerm();
  EXPECT_EQ(std::string(getenv("PSRESOURCEPATH")), "/res/A;" + longPath);
  unsetenv("PSRESOURCEPATH");
}

TEST(StartupTest, MissingResourceDirectoriesAreSkipped) {
  unsetenv("PSRESOURCEPATH");
  // The null entry in the middle is skipped, and the other two are added as before.
  const char* dirs[] = {"/res/A", nullptr, "/res/B"};
  XPKInitRecord record = Record();
  record.resourceDirs = dirs;
  record.resourceDirCount = 3;
  ASSERT_EQ(XPKInit(&record), 0);
  EXPECT_EQ(XPKTerm(), 0);
  EXPECT_STREQ(getenv("PSRESOURCEPATH"), "/res/B;/res/A;");

  record.resourceDirs = nullptr;  // a count without an array: none
  ASSERT_EQ(XPKInit(&record), 0);
  EXPECT_EQ(XPKTerm(), 0);
  EXPECT_STREQ(getenv("PSRESOURCEPATH"), "/res/B;/res/A;");
  unsetenv("PSRESOURCEPATH");
}

// Client memory procedures whose allocation can be made to fail.
struct ClientHeap {
  // failuresLeft is the number of upcoming Allocate or Resize calls that return nullptr; calls
  // counts every such call, whether it fails or not.
  int failuresLeft = 0;
  int calls = 0;
};
ClientHeap gHeap;
std::string gPurgeLog;

void* Allocate(void* data, size_t size) {
  auto* heap = static_cast<ClientHeap*>(data);
  ++heap->calls;
  if (heap->failuresLeft > 0) {
    --heap->failuresLeft;
    return nullptr;
  }
  return malloc(size);
}
void* Resize(void* data, void* block, size_t size) {
  auto* heap = static_cast<ClientHeap*>(data);
  ++heap->calls;
  if (heap->failuresLeft > 0) {
    --heap->failuresLeft;
    return nullptr;
  }
  return realloc(block, size);
}
void Free(void*, void* block) { free(block); }
// A fixed amount, which QKMemAvailable must report unchanged.
size_t Available(void*) { return 4096; }

// Appends its client data, which is its own priority, to the log and returns 0, meaning nothing
// was freed.
QKBool LoggingPurge(int32_t amount, void* clientData) {
  gPurgeLog += std::to_string(reinterpret_cast<intptr_t>(clientData)) + " ";
  return 0;
}
// Clears the failure count so the next allocation succeeds, and returns 1 to report memory freed.
QKBool FreeingPurge(int32_t, void*) {
  gPurgeLog += "freed ";
  gHeap.failuresLeft = 0;
  return 1;
}

TEST(StartupTest, ClientMemoryProceduresAndPurgeOrderBeforeOutOfMemory) {
  const QKMemProcs procs = {Allocate, Resize, Free, Available, &gHeap};
  XPKInitRecord record = Record();
  record.memProcs = &procs;
  ASSERT_EQ(XPKInit(&record), 0);
  EXPECT_GT(gHeap.calls, 0) << "the library allocated through the client's procedures";
  EXPECT_EQ(QKMemAvailable(), 4096u);
  // The procedures are registered out of priority order, so the log shows the order the library
  // calls them in.
  for (intptr_t priority : {10, 300, 145, 200})
    QKRegisterPurgeProc(LoggingPurge, reinterpret_cast<void*>(priority), uint32_t(priority));

  // So many failures that every retry after each purge procedure fails as well, and the call ends
  // in genErrNoMemory.
  gHeap.failuresLeft = 1000;
  QKErrorCode code = CodeRaisedBy([] { QKRegisterErrorString(4, "needs memory"); });
  EXPECT_TRUE(QKErrorSame(code, genErrNoMemory)) << std::hex << code;
  EXPECT_EQ(gPurgeLog, "300 200 145 10 ") << "every purge procedure, highest priority first, then the raise";

  gPurgeLog.clear();
  // Priority 250 falls between 300 and 200. With one failure, the procedure at 300 runs first,
  // then FreeingPurge, and the allocation retried after it succeeds.
  QKRegisterPurgeProc(FreeingPurge, nullptr, 250);
  gHeap.failuresLeft = 1;
  QKErrorCode registered = 0;
  EXPECT_EQ(CodeRaisedBy([&] { registered = QKRegisterErrorString(4, "after a purge"); }), 0);
  EXPECT_EQ(gPurgeLog, "300 freed ") << "the first procedure that frees memory ends the purge";
  char text[64];
  EXPECT_STREQ(QKGetErrorString(registered, text, sizeof text), "after a purge");

  QKUnregisterPurgeProc(FreeingPurge, nullptr);
  for (intptr_t priority : {10, 300, 145, 200}) QKUnregisterPurgeProc(LoggingPurge, reinterpret_cast<void*>(priority));
  EXPECT_EQ(XPKTerm(), 0);
  int calls = gHeap.calls;
  // After the last stop, QKmalloc and QKfree must not reach the client's procedures, so the call
  // count stays the same.
  QKfree(QKmalloc(16));
  EXPECT_EQ(gHeap.calls, calls) << "the built-in procedures are back after the last stop";
}

TEST(StartupTest, ErrorTextsThroughTheLibrary) {
  char text[64];
  XPKInitRecord record = Record();
  ASSERT_EQ(XPKInit(&record), 0);
  EXPECT_STREQ(QKGetErrorString(genErrBadParm, text, sizeof text), "Bad parameter.");
  EXPECT_STREQ(QKGetErrorString(0x400D0005, text, sizeof text), "Access denied.");
  EXPECT_STREQ(QKGetErrorString(0x400D04D2, text, sizeof text), "errno 1234.");
  QKErrorCode first = QKRegisterErrorString(4, "A text of the client's own.");
  QKErrorCode second = QKRegisterErrorString(2, "Another one.");
  // Codes registered by the client share system 12 and take consecutive indices.
  EXPECT_EQ(QKErrorSystem(first), 12u);
  EXPECT_EQ(QKErrorSystem(second), 12u);
  EXPECT_EQ(QKErrorIndex(second), QKErrorIndex(first) + 1);
  // The top four bits of the code hold the first argument of the registration, 2.
  EXPECT_EQ(uint32_t(second) >> 28, 2u);
  EXPECT_STREQ(QKGetErrorString(first, text, sizeof text), "A text of the client's own.");
  // A buffer of 8 holds 7 characters and the terminator, so the text is cut to "Another".
  EXPECT_STREQ(QKGetErrorString(second, text, 8), "Another");
  XPKTerm();
  EXPECT_STREQ(QKGetErrorString(genErrNoMemory, text, sizeof text), "Out of memory.")
      << "texts stay readable after a stop, so a client can report why a start failed";
}

TEST(StartupTest, NestedFramesCatchInnermostFirst) {
  // Saved so the test can check that every frame is popped when the nested blocks end.
  QKExceptionFrame* top = gExceptionStackTop;
  volatile QKErrorCode inner = 0, outer = 0;
  QK_TRY
    QK_TRY
      QK_TRY
        QKRaise(fileErrEOF);
      QK_CATCH
        inner = QK_ERROR_CODE;
        // The reraise carries fileErrEOF to the middle frame, which raises a different code; only
        // that code reaches the outer frame.
        QK_RERAISE();
      QK_END_TRY
    QK_CATCH
      QKRaise(pdErrNeedPassword);
    QK_END_TRY
  QK_CATCH
    outer = QK_ERROR_CODE;
  QK_END_TRY
  EXPECT_EQ(inner, fileErrEOF);
  EXPECT_EQ(outer, pdErrNeedPassword);
  EXPECT_EQ(gExceptionStackTop, top);
}

}  // namespace
