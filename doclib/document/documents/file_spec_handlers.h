#pragma once
// The list of registered handlers of file references (PDFileSpec objects).

struct QKDList;

// Creates the empty list; raises genErrNoMemory.
void PDFileSpecHandlersInit();
// Frees every handler entry and the list; nothing when there is no list.
void PDFileSpecHandlersTerm();
QKDList* PDFileSpecHandlers();
