#pragma once
// The notification table and the walk that broadcasts to a slot's receivers.

#include <tuple>

#include "doclib/include/qv_notifications.h"

// Start-up and shut-down stages: the table of 60 empty slots, and its release with every
// registration. Init raises genErrNoMemory when the table cannot be had.
void QVExtensionMgrInitNotifications();
void QVExtensionMgrTermNotifications();

// Calls one receiver with the packed arguments of a broadcast.
typedef void (*QVReceiverCall)(QVNotificationProc proc, void* clientData, const void* arguments);

// Calls every receiver of the slot, newest first, each under a frame of its own. Receivers may
// register and unregister (themselves or others) meanwhile: registrations removed during a
// broadcast are only marked and are freed once the outermost broadcast is over, so the walk
// never steps onto a freed record; receivers added meanwhile are not called by it.
void QVBroadcastToSlot(int32_t slot, QVReceiverCall call, const void* arguments);

// Broadcasts the arguments to the slot; each receiver is called as
// receiver(arguments..., clientData).
template <class... Args>
void QVBroadcast(int32_t slot, Args... args) {
  const std::tuple<Args...> packed{args...};
  QVBroadcastToSlot(
      slot,
      [](QVNotificationProc proc, void* clientData, const void* arguments) {
        const auto& values = *static_cast<const std::tuple<Args...>*>(arguments);
        std::apply(
            [&](Args... a) { reinterpret_cast<void (*)(Args..., void*)>(proc)(a..., clientData); },
            values);
      },
      &packed);
}
