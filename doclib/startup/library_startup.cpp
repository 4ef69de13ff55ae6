/*
 * Starts and stops the library in stages. XPKInit installs the memory procedures and resource
 * module, brings up the support, document, notification, form and WF layers, copies the start-up
 * record, and starts page-content editing and system fonts when asked. A local stage number
 * records how far it got, so a raise anywhere is undone by UndoStages from that point down and
 * nothing is left behind. XPKTerm does the same work only when the last counted start ends.
 * PDFToolKitInit and PDFToolKitTerm are a shorter, uncounted pair that skips the record and the
 * optional stages.
 */
#include "doclib/startup/library_startup.h"

#include <stdlib.h>
#include <string.h>

#include "doclib/content/content_notify.h"
#include "doclib/content/pde_layer.h"
#include "doclib/document/documents/file_spec_handlers.h"
#include "doclib/document/interactive/form_atoms.h"
#include "doclib/document/interactive/inserted_form_fields.h"
#include "doclib/document/documents/pd_layer.h"
#include "doclib/fonts/records/font_caches.h"
#include "doclib/fonts/records/sys_fonts.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/error_texts.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/module.h"
#include "doclib/support/core/notifications.h"
#include "doclib/support/core/strings.h"
#include "doclib/support/core/support_layer.h"
#include "doclib/text/text_layer.h"

namespace {

constexpr int32_t kVersion = 0x10000;
const char kResourcePathVariable[] = "PSRESOURCEPATH";

// Counted starts; only the step from 0 to 1 and the step from 1 to 0 do any work.
int32_t gStartCount;
XPKStartConfig* gStartConfig;
// The module handle taken at start; system fonts are started only when it is non-null.
void* gInstance;

// Reads the flag from the copied record, so it answers false before CopyStartConfig and after
// ReleaseStartConfig; every stop path therefore asks it before the configuration is released.
bool PageContentAsked() { return gStartConfig != nullptr && (gStartConfig->flags & XPKInitFlagPageContent) != 0; }

// True when the ';'-separated list holds the directory as one of its entries.
bool ListHolds(const char* list, const char* directory) {
  size_t length = strlen(directory);
  // Jumps to each ';' and lets the loop's increment step past it. Example: list "/a;/b" with
  // directory "/b": "/a" has length 2 but differs, entry moves past the ';', "/b" has no ';' after
  // it, its length 2 matches and it is found.
  for (const char* entry = list;; ++entry) {
    const char* end = strchr(entry, ';');
    size_t entryLength = end != nullptr ? size_t(end - entry) : strlen(entry);
    if (entryLength == length && memcmp(entry, directory, length) == 0) return true;
    if (end == nullptr) return false;
    entry = end;
  }
}

// Puts the directory first on the resource search path unless the path holds it already. The
// text is sized to fit, so a long path is never cut or overrun; when it cannot be had the
// path stays as it is.
void PrependResourcePath(const char* directory, const char* copied) {
  const char* old = getenv(kResourcePathVariable);
  if (old != nullptr && ListHolds(old, copied)) return;
  // Directory, separator, old path and terminator: "/x" before "/y" needs 2 + 2 + 2 = 6 bytes for
  // "/x;/y". With no old path the result ends in a bare ';'.
  size_t size = strlen(directory) + 2 + (old != nullptr ? strlen(old) : 0);
  auto* value = static_cast<char*>(QKmalloc(size));
  if (value == nullptr) return;
  QKsprintf(value, size, "%s;%s", directory, old != nullptr ? old : "");
  // setenv copies the value, so the block can be freed at once.
  setenv(kResourcePathVariable, value, 1);
  QKfree(value);
}

void ReleaseStartConfig() {
  if (gStartConfig == nullptr) return;
  if (gStartConfig->resourceDirs != nullptr) {
    for (int32_t i = 0; i < gStartConfig->resourceDirCount; ++i) QKfreeIfSet(gStartConfig->resourceDirs[i]);
    QKfree(gStartConfig->resourceDirs);
  }
  QKfree(gStartConfig);
  gStartConfig = nullptr;
}

void CopyStartConfig(const XPKInitRecord* record) {
  // Zeroed, so resourceDirs stays null and resourceDirCount 0 when the record gives no
  // directories.
  gStartConfig = static_cast<XPKStartConfig*>(QKcallocOrRaise(1, sizeof(XPKStartConfig)));
  gStartConfig->size = record->size;
  gStartConfig->flags = record->flags;
  gStartConfig->module = record->module;
}

// Copies the directories and puts each first on the resource search path. A missing array
// counts as none; a null directory keeps a null copy and leaves the path alone.
void CopyResourceDirs(const XPKInitRecord* record) {
  if (record->resourceDirCount <= 0 || record->resourceDirs == nullptr) return;
  gStartConfig->resourceDirs =
      static_cast<char**>(QKcallocOrRaise(size_t(record->resourceDirCount), sizeof(char*)));
  // The count is set before any copy is made and the array is zeroed, so when a copy raises
  // partway, ReleaseStartConfig walks every slot, and the slots not yet filled still hold null.
  gStartConfig->resourceDirCount = record->resourceDirCount;
  for (int32_t i = 0; i < record->resourceDirCount; ++i) {
    if (record->resourceDirs[i] == nullptr) continue;
    gStartConfig->resourceDirs[i] = QKstrdupOrRaise(record->resourceDirs[i]);
    PrependResourcePath(record->resourceDirs[i], gStartConfig->resourceDirs[i]);
  }
}

void InstallMemProcs(const XPKInitRecord* record) {
  // A record of only XPKInitRecordMinSize bytes ends before memProcs, so the field is read only
  // when the size covers it.
  if (record->size < int32_t(offsetof(XPKInitRecord, memProcs) + sizeof record->memProcs)) return;
  const QKMemProcs* procs = record->memProcs;
  if (procs == nullptr) return;
  // A raise while installing the procedures is caught here and does not stop the start.
  QK_TRY
    QKSetMemProcs(procs->allocate, procs->resize, procs->free, procs->available, procs->clientData);
  QK_CATCH
  QK_END_TRY
}

// Undoes the stages done, from the one reached down.
void UndoStages(int32_t stage) {
  // Stages 3 and 4 are never recorded, and 5 and 6 undo the same work. The optional stops come
  // before ReleaseStartConfig because PageContentAsked needs the configuration.
  switch (stage) {
    case 8:
      if (PageContentAsked()) PDSysFontTerm();
      [[fallthrough]];
    case 7:
      if (PageContentAsked()) PDFEditTerm();
      [[fallthrough]];
    case 6:
    case 5:
      ReleaseStartConfig();
      [[fallthrough]];
    case 2:
      PDCMapCacheTerm();
      PDFileSpecHandlersTerm();
      PDCopyFormFieldsUnregister();
      // Documents still open are closed with their will-close notification heard.
      PDLayerTerm();
      WFLayerTerm();
      QVExtensionMgrTermNotifications();
      [[fallthrough]];
    case 1:
      QKSupportTerm();
      [[fallthrough]];
    case 0:
      // Even a start that failed in the support layer installed the memory procedures and
      // took the module: a failed start leaves neither behind.
      gInstance = nullptr;
      QKSetResourceModule(nullptr);
      QKResetMemProcs();
      PSResourceDBRelease(true);
      break;
  }
}

}  // namespace

QKErrorCode XPKInit(XPKInitRecord* record) {
  // A nested start only counts; its record is not read, so its flags and directories have no
  // effect.
  if (gStartCount != 0) {
    ++gStartCount;
    return 0;
  }
  if (record == nullptr) return genErrBadParm;
  // volatile so the stage set inside the frame is the value UndoStages sees after a raise.
  volatile int32_t stage = 0;
  QK_TRY
    InstallMemProcs(record);
    // The program's handle is written back into the caller's record.
    if (record->module == nullptr) record->module = QKMainModule();
    gInstance = record->module;
    QKSetResourceModule(record->module);

    QKSupportInit();
    stage = 1;
    QKSetErrorStringProc(QKErrorTextProc);
    PDLayerInit();
    stage = 2;
    PDFileSpecHandlersInit();
    QVExtensionMgrInitNotifications();
    PDFormAtomsInit();
    PDCopyFormFieldsRegister();
    WFLayerInit();
    // The size is checked only after the layers are up, so a bad size is undone from stage 2.
    if (record->size < XPKInitRecordMinSize || record->size > XPKInitRecordMaxSize) QKRaise(genErrBadParm);
    CopyStartConfig(record);
    stage = 5;
    CopyResourceDirs(record);
    stage = 6;
    if (record->flags & XPKInitFlagPageContent) {
      PDFEditInit();
      stage = 7;
      if (gInstance != nullptr) PDSysFontInit();
      stage = 8;
      PDEContentNotifyInit();
    }
  QK_CATCH
    UndoStages(stage);
    return QK_ERROR_CODE;
  QK_END_TRY
  ++gStartCount;
  return 0;
}

int32_t XPKTerm() {
  if (gStartCount == 0) return 0;
  if (gStartCount == 1) {
    // The page-content stops run before ReleaseStartConfig, while PageContentAsked can still read
    // the flag.
    if (PageContentAsked()) {
      PDEContentNotifyTerm();
      PDSysFontTerm();
      PDFEditTerm();
    }
    PDCMapCacheTerm();
    PDFileSpecHandlersTerm();
    ReleaseStartConfig();
    PDCopyFormFieldsUnregister();
    PDLayerTerm();
    WFLayerTerm();
    QVExtensionMgrTermNotifications();
    QKSupportTerm();
    gInstance = nullptr;
    QKSetResourceModule(nullptr);
    QKResetMemProcs();
    PSResourceDBRelease(true);
  }
  // Returns the count after the call, or 0 when nothing was started.
  return --gStartCount;
}

int32_t XPKGetVersion() { return kVersion; }

int32_t XPKGetInitCount() { return gStartCount; }

// No start count, record, memory procedures or optional stages, and a failure here undoes nothing.
QKErrorCode PDFToolKitInit() {
  QK_TRY
    QKSupportInit();
    QKSetErrorStringProc(QKErrorTextProc);
    PDLayerInit();
    PDFileSpecHandlersInit();
    PDFormAtomsInit();
    QVExtensionMgrInitNotifications();
    PDCopyFormFieldsRegister();
    WFLayerInit();
  QK_CATCH
    return QK_ERROR_CODE;
  QK_END_TRY
  return 0;
}

// Leaves the notification table and the form-field registration in place.
void PDFToolKitTerm() {
  PDCMapCacheTerm();
  PDFileSpecHandlersTerm();
  PDLayerTerm();
  WFLayerTerm();
  QKSupportTerm();
}

const XPKStartConfig* XPKGetStartConfig() { return gStartConfig; }
