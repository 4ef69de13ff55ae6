#include "doclib/content/content_notify.h"

#include "doclib/document/interactive/inserted_form_fields.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qv_notifications.h"

namespace {

struct PDPageRecord;
typedef PDPageRecord* PDPage;

// Each receiver drops the cached content its change makes stale; no content is cached before
// the page-content bridge parses a page, so there is nothing to drop yet.
void ContentsDidChange(PDPage page, void*) {}
void DocWillClose(PDDoc doc, void*) {}
void PagesDidChange(PDDoc doc, int32_t kind, int32_t first, int32_t last, QKErrorCode error, void*) {}
void WillDeletePages(PDDoc doc, int32_t first, int32_t last, void*) {}
void WillSaveWithParams(PDDoc doc, void* params, void*) {}

struct Registration {
  int32_t slot;
  QVNotificationProc proc;
};

const Registration kReceivers[] = {
    {QVNotifyPageContentsDidChange, reinterpret_cast<QVNotificationProc>(ContentsDidChange)},
    {QVNotifyWillCloseDoc, reinterpret_cast<QVNotificationProc>(DocWillClose)},
    {QVNotifyPagesDidChange, reinterpret_cast<QVNotificationProc>(PagesDidChange)},
    {QVNotifyWillDeletePages, reinterpret_cast<QVNotificationProc>(WillDeletePages)},
    {QVNotifyWillSaveWithParams, reinterpret_cast<QVNotificationProc>(WillSaveWithParams)},
};

}  // namespace

void PDEContentNotifyInit() {
  // The names the cache looks up in page dictionaries.
  QKAtomFromString("Contents");
  QKAtomFromString("Resources");
  for (const Registration& r : kReceivers) QVExtensionMgrRegisterNotification(r.slot, nullptr, r.proc, nullptr);
}

void PDEContentNotifyTerm() {
  for (const Registration& r : kReceivers) QVExtensionMgrUnregisterNotification(r.slot, nullptr, r.proc, nullptr);
}
