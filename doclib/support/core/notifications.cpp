/*
 * Keeps, for each notification slot, a singly linked list of receiver registrations carved from
 * one pool, and walks a slot's list to call each live receiver. Registering pushes onto the head.
 * Unregistering unlinks at once, or, while any broadcast runs, only nulls the procedure and leaves
 * the unlinking to the end of the outermost broadcast. The broadcasting depth, sweepPending and
 * termPending let receivers unregister, broadcast again or release the whole table from inside a
 * call without the walk stepping onto freed records.
 */
#include "doclib/support/core/notifications.h"

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/pool.h"

namespace {

struct QVRegistration {
  QVNotificationProc proc;  // null once unregistered during a broadcast
  void* owner;
  void* clientData;
  QVRegistration* next;
};

struct QVNotificationTable {
  QVRegistration* slots[QVNotificationSlotCount];
  QKPool* pool;           // made with the first registration
  int32_t broadcasting;   // depth of broadcasts under way
  bool sweepPending;      // registrations were marked while broadcasting
  bool termPending;       // the table was released while broadcasting
};

// Null before start-up and after release; every entry point checks it first, registration raising
// genErrBadParm and the others doing nothing.
QVNotificationTable* gNotifications = nullptr;

bool validSlot(int32_t slot) { return slot >= 0 && slot < QVNotificationSlotCount; }

void destroyTable() {
  if (gNotifications->pool != nullptr) QKPoolDestroy(gNotifications->pool);
  QKfree(gNotifications);
  gNotifications = nullptr;
}

// Frees every registration whose procedure was nulled, in all slots, by walking a pointer to the
// link so a head and an inner record are unlinked the same way.
void sweepMarked() {
  for (QVRegistration*& head : gNotifications->slots) {
    for (QVRegistration** link = &head; *link != nullptr;) {
      QVRegistration* registration = *link;
      if (registration->proc != nullptr) {
        link = &registration->next;
        continue;
      }
      *link = registration->next;
      QKPoolFree(gNotifications->pool, registration);
    }
  }
  gNotifications->sweepPending = false;
}

// Gives each receiver its own exception frame, so an error raised by one receiver does not stop
// the walk over the rest of the slot.
void callGuarded(QVReceiverCall call, const QVRegistration* registration, const void* arguments) {
  QK_TRY
    call(registration->proc, registration->clientData, arguments);
  QK_CATCH
    // A receiver's error is its own: the operation and the other receivers go on.
  QK_END_TRY
}

}  // namespace

void QVExtensionMgrInitNotifications() {
  if (gNotifications != nullptr) return;
  // calloc zero-fills the table, so every slot starts as an empty list, the pool as absent, the
  // depth as 0 and both flags as false.
  gNotifications = static_cast<QVNotificationTable*>(QKcallocOrRaise(1, sizeof(QVNotificationTable)));
}

void QVExtensionMgrTermNotifications() {
  if (gNotifications == nullptr) return;
  // A broadcast is still walking a list, so freeing now would leave it on freed records; the
  // release is recorded and done by the outermost QVBroadcastToSlot once the depth is back to 0.
  if (gNotifications->broadcasting > 0) {
    gNotifications->termPending = true;
    return;
  }
  destroyTable();
}

void QVExtensionMgrRegisterNotification(int32_t slot, void* owner, QVNotificationProc proc,
                                        void* clientData) {
  if (gNotifications == nullptr || !validSlot(slot) || proc == nullptr) QKRaise(genErrBadParm);
  // The pool takes its default items per chunk (0), no item limit and no initial block.
  if (gNotifications->pool == nullptr)
    gNotifications->pool = QKPoolNew(sizeof(QVRegistration), 0, 0, 0, 0);
  auto* registration = static_cast<QVRegistration*>(QKPoolAlloc(gNotifications->pool));
  *registration = QVRegistration{proc, owner, clientData, gNotifications->slots[slot]};
  // Pushing at the head makes receivers run newest first, and a broadcast already past the old
  // head never reaches a record added now.
  gNotifications->slots[slot] = registration;
}

void QVExtensionMgrUnregisterNotification(int32_t slot, void* owner, QVNotificationProc proc,
                                          void* clientData) {
  if (gNotifications == nullptr || !validSlot(slot) || proc == nullptr) return;
  // Only the first registration matching procedure, owner and client data together is removed; a
  // triple registered twice needs two calls.
  for (QVRegistration** link = &gNotifications->slots[slot]; *link != nullptr; link = &(*link)->next) {
    QVRegistration* registration = *link;
    if (registration->proc != proc || registration->owner != owner ||
        registration->clientData != clientData)
      continue;
    // Unlinking now could free the record a broadcast is standing on, so it is only marked; the
    // walk skips null procedures and sweepMarked frees it later.
    if (gNotifications->broadcasting > 0) {
      registration->proc = nullptr;
      gNotifications->sweepPending = true;
    } else {
      *link = registration->next;
      QKPoolFree(gNotifications->pool, registration);
    }
    return;
  }
}

void QVBroadcastToSlot(int32_t slot, QVReceiverCall call, const void* arguments) {
  if (gNotifications == nullptr || !validSlot(slot)) return;
  // A receiver that broadcasts again raises the depth further; only the call that brings it back
  // to 0 runs the deferred release or sweep.
  ++gNotifications->broadcasting;
  for (const QVRegistration* registration = gNotifications->slots[slot]; registration != nullptr;
       registration = registration->next)
    if (registration->proc != nullptr) callGuarded(call, registration, arguments);
  if (--gNotifications->broadcasting > 0) return;
  // Destroying the table frees every registration, marked or not, so no sweep is needed after it.
  if (gNotifications->termPending) destroyTable();
  else if (gNotifications->sweepPending) sweepMarked();
}
