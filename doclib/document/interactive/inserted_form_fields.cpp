#include "doclib/document/interactive/inserted_form_fields.h"

#include "doclib/include/qv_notifications.h"

namespace {

QVNotificationProc Receiver() { return reinterpret_cast<QVNotificationProc>(PDCopyFormFieldsOnInsert); }

}  // namespace

// Documents gain forms with the form layer; until a document can carry one, an insertion
// brings no fields along.
void PDCopyFormFieldsOnInsert(PDDoc doc, int32_t after, PDDoc source, int32_t firstSource, int32_t lastSource,
                              QKErrorCode error, void* clientData) {}

void PDCopyFormFieldsRegister() {
  QVExtensionMgrRegisterNotification(QVNotifyDidInsertPages, nullptr, Receiver(), nullptr);
}

void PDCopyFormFieldsUnregister() {
  QVExtensionMgrUnregisterNotification(QVNotifyDidInsertPages, nullptr, Receiver(), nullptr);
}
