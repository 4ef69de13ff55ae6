/*
 * Checks that a failed XPKInit leaves nothing behind at any failing allocation, that the optional
 * stages and their stops follow the flag, and that the uncounted tool-kit pair stops what it
 * starts. A counting heap, installed as the client memory procedures, fails one chosen allocation
 * and tracks live blocks. ExpectStopped confirms that the built-in procedures are back and that
 * the layers' states and the notification table are gone.
 */
#include "doclib/startup/library_startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "doclib/content/pde_layer.h"
#include "doclib/document/documents/file_spec_handlers.h"
#include "doclib/document/interactive/form_atoms.h"
#include "doclib/document/interactive/inserted_form_fields.h"
#include "doclib/document/documents/pd_layer.h"
#include "doclib/fonts/records/sys_fonts.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_configuration.h"
#include "doclib/include/qv_notifications.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/notifications.h"
#include "testing/raised_code.h"

namespace {

// Client procedures that fail the allocation numbered failAt and count blocks still live.
struct CountingHeap {
  int allocations = 0;
  int failAt = -1;
  int live = 0;
};
CountingHeap gHeap;

void* Allocate(void*, size_t size) {
  // Allocations are numbered from 1 across Allocate and Resize; only the numbered one fails, and
  // only blocks that were handed out count as live.
  if (++gHeap.allocations == gHeap.failAt) return nullptr;
  ++gHeap.live;
  return malloc(size);
}
void* Resize(void*, void* block, size_t size) {
  // A null block is a fresh allocation and is counted there; resizes leave the live count alone.
  if (block == nullptr) return Allocate(nullptr, size);
  if (++gHeap.allocations == gHeap.failAt) return nullptr;
  return realloc(block, size);
}
void Free(void*, void* block) {
  if (block != nullptr) --gHeap.live;
  free(block);
}
size_t Available(void*) { return 1 << 20; }

const QKMemProcs kProcs = {Allocate, Resize, Free, Available, nullptr};

void ExpectStopped() {
  int allocations = gHeap.allocations;
  // Once the client's procedures are removed this goes through the built-in ones, so the counter
  // must not move.
  QKfree(QKmalloc(16));
  EXPECT_EQ(gHeap.allocations, allocations) << "the built-in memory procedures are back";
  EXPECT_EQ(XPKGetInitCount(), 0);
  EXPECT_EQ(XPKGetStartConfig(), nullptr);
  EXPECT_EQ(PDGetLayerState(), nullptr);
  EXPECT_EQ(PDFileSpecHandlers(), nullptr);
  EXPECT_EQ(PDFEditStartCount(), 0);
  EXPECT_EQ(PDSysFontList(), nullptr);
  EXPECT_EQ(QKGetConfiguration(QKConfigCanEdit), -1);
  // Registering before start-up raises, so the procedure is never called.
  EXPECT_EQ(CodeRaisedBy([] {
              QVExtensionMgrRegisterNotification(QVNotifyDidSaveDoc, nullptr, reinterpret_cast<QVNotificationProc>(&abort),
                                                 nullptr);
            }),
            genErrBadParm)
      << "the notification table is gone";
}

TEST(LibraryStartupTest, EveryFailedStageIsUndone) {
  const char* dirs[] = {"/opt/res/one", "/opt/res/two"};
  int failures = 0;
  // failAt rises by one each run until the start succeeds, so every allocation the start makes is
  // failed once and each failure must undo all the stages.
  for (int failAt = 1;; ++failAt) {
    // Clearing the path each run keeps PrependResourcePath from finding the directories and
    // skipping its allocation, so the numbering stays the same from run to run.
    unsetenv("PSRESOURCEPATH");
    gHeap = CountingHeap{};
    gHeap.failAt = failAt;
    XPKInitRecord record = {int32_t(sizeof(XPKInitRecord)), XPKInitFlagPageContent, nullptr, dirs, 2, &kProcs};
    QKErrorCode code = XPKInit(&record);
    if (code == 0) break;
    ++failures;
    EXPECT_TRUE(QKErrorSame(code, genErrNoMemory)) << std::hex << code << " at allocation " << failAt;
    ExpectStopped();
    EXPECT_EQ(gHeap.live, 0) << "blocks left behind after failing allocation " << failAt;
  }
  // Shows the client procedures were really used for the start's allocations.
  EXPECT_GT(failures, 10);
  EXPECT_EQ(XPKGetInitCount(), 1);
  EXPECT_EQ(PDFEditStartCount(), 1);
  EXPECT_NE(PDSysFontList(), nullptr);
  ASSERT_NE(XPKGetStartConfig(), nullptr);
  EXPECT_STREQ(XPKGetStartConfig()->resourceDirs[1], "/opt/res/two");
  EXPECT_STREQ(QKAtomGetString(PDFormAtom(kPDFormAtomDollarWa)), "$Wa");
  EXPECT_EQ(XPKTerm(), 0);
  ExpectStopped();
  EXPECT_EQ(gHeap.live, 0);
}

TEST(LibraryStartupTest, OptionalStagesOnlyWhenAsked) {
  XPKInitRecord record = {int32_t(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, nullptr};
  ASSERT_EQ(XPKInit(&record), 0);
  EXPECT_EQ(PDFEditStartCount(), 0);
  EXPECT_EQ(PDSysFontList(), nullptr);
  // Not started by XPKTerm, since the flag was not given, so XPKTerm does not stop it either.
  PDFEditInit();  // a client's own start survives the library's stop
  EXPECT_EQ(XPKTerm(), 0);
  EXPECT_EQ(PDFEditStartCount(), 1);
  PDFEditTerm();
  EXPECT_EQ(PDFEditStartCount(), 0);
}

TEST(LibraryStartupTest, ToolKitStartIsUncounted) {
  ASSERT_EQ(PDFToolKitInit(), 0);
  EXPECT_EQ(XPKGetInitCount(), 0);
  EXPECT_NE(PDGetLayerState(), nullptr);
  EXPECT_EQ(QKGetConfiguration(QKConfigCanEdit), 1);
  PDFToolKitTerm();
  EXPECT_EQ(PDGetLayerState(), nullptr);
  EXPECT_EQ(PDFileSpecHandlers(), nullptr);
  EXPECT_EQ(QKGetConfiguration(QKConfigCanEdit), -1);
  // The short stop leaves the notification table and its receiver in place; later tests count
  // every block, so they go here.
  PDCopyFormFieldsUnregister();
  QVExtensionMgrTermNotifications();
}

TEST(LibraryStartupTest, ToolKitStartWithinACountedStartLeavesNothingBehind) {
  gHeap = CountingHeap{};
  XPKInitRecord record = {int32_t(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, &kProcs};
  ASSERT_EQ(XPKInit(&record), 0);
  // A single XPKTerm is still expected to stop everything and free every client block.
  ASSERT_EQ(PDFToolKitInit(), 0);  // starts the support layer a second time
  EXPECT_EQ(QKGetConfiguration(QKConfigCanEdit), 1);
  EXPECT_EQ(XPKTerm(), 0);
  ExpectStopped();
  EXPECT_EQ(gHeap.live, 0);
}

}  // namespace
