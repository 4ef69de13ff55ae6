#pragma once
// The registry of handlers of file references: one entry a file system and name, in the
// order of registration.

#include "doclib/include/pd_file_spec.h"

struct QKDList;

struct PDFileSpecEntry {
  QKDList* previous;
  QKDList* next;
  QKAtom name;
  QKFileSys* fileSys;
  PDFileSpecHandler* handler;
  void* clientData;
};

// Creates the empty registry; raises genErrNoMemory.
void PDFileSpecHandlersInit();
// Frees every entry and the registry; nothing when there is none.
void PDFileSpecHandlersTerm();
// Null before start-up and after shut-down.
QKDList* PDFileSpecHandlers();
// The entry of the file system (null: the built-in one) and name; null when there is none.
PDFileSpecEntry* PDFileSpecFindHandler(QKFileSys* fileSys, QKAtom name);
