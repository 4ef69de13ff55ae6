/*
 * Links and unlinks nodes in circular lists with a self-linked sentinel head. Nodes are never
 * allocated here, only freed by Destroy.
 */
#include "doclib/support/core/dlist.h"

#include "doclib/support/core/memory.h"

void QKDListInit(QKDList* head) { head->previous = head->next = head; }

QKDList* QKDListInsert(QKDList* after, QKDList* node) {
  node->previous = after;
  node->next = after->next;
  after->next->previous = node;
  after->next = node;
  return node;
}

void QKDListRemove(QKDList* node) {
  node->previous->next = node->next;
  node->next->previous = node->previous;
  // The nulled links keep a removed node from reaching its old neighbours.
  node->previous = node->next = nullptr;
}

void QKDListEnum(QKDList* head, QKDListEnumProc proc, void* clientData) {
  for (QKDList* node = head->next; node != head;) {
    QKDList* next = node->next;
    if (proc(node, clientData) == 0) return;
    node = next;
  }
}

void QKDListDestroy(QKDList* head) {
  if (head == nullptr) return;
  for (QKDList* node = head->next; node != head;) {
    QKDList* next = node->next;
    // Each node is freed as one block, so its QKDList must begin the allocation.
    QKfree(node);
    node = next;
  }
  QKfree(head);
}
