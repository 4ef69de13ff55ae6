#pragma once
// Circular doubly linked lists: every element begins with a QKDList; the head is a sentinel
// of the same form, pointing to itself both ways when the list is empty.

#include <stdint.h>

struct QKDList {
  QKDList* previous;
  QKDList* next;
};

// A 0 result stops the walk.
typedef int16_t (*QKDListEnumProc)(QKDList* node, void* clientData);

void QKDListInit(QKDList* head);
QKDList* QKDListInsert(QKDList* after, QKDList* node);
void QKDListRemove(QKDList* node);
// Each following element is read before the call, so a procedure may remove its node.
void QKDListEnum(QKDList* head, QKDListEnumProc proc, void* clientData);
// Frees every element and then the head; all must be library blocks.
void QKDListDestroy(QKDList* head);
