#include "doclib/content/pde_layer.h"

#include "doclib/document/interactive/inserted_form_fields.h"
#include "doclib/include/qv_notifications.h"

namespace {

int32_t gStartCount;

// A closing document takes its content-model resources with it; the registry of those
// resources comes with the content model's resource dictionaries.
void PDEDocWillClose(PDDoc doc, void* clientData) {}

QVNotificationProc Receiver() { return reinterpret_cast<QVNotificationProc>(PDEDocWillClose); }

}  // namespace

void PDFEditInit() {
  if (gStartCount++ > 0) return;
  QVExtensionMgrRegisterNotification(QVNotifyWillCloseDoc, nullptr, Receiver(), nullptr);
}

void PDFEditTerm() {
  if (gStartCount == 0 || --gStartCount > 0) return;
  QVExtensionMgrUnregisterNotification(QVNotifyWillCloseDoc, nullptr, Receiver(), nullptr);
}

int32_t PDFEditStartCount() { return gStartCount; }
