#include "doclib/document/documents/file_spec_handlers.h"

#include "doclib/support/core/dlist.h"
#include "doclib/support/core/memory.h"

namespace {

QKDList* gHandlers;

}  // namespace

void PDFileSpecHandlersInit() {
  if (gHandlers != nullptr) return;
  auto* head = static_cast<QKDList*>(QKcallocOrRaise(1, sizeof(QKDList)));
  QKDListInit(head);
  gHandlers = head;
}

void PDFileSpecHandlersTerm() {
  QKDListDestroy(gHandlers);
  gHandlers = nullptr;
}

QKDList* PDFileSpecHandlers() { return gHandlers; }
