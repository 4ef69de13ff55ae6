#pragma once
// Where links and bookmarks keep their actions: an action dictionary under A or a bare
// destination under Dest, never both.

#include "doclib/include/pd_action.h"

// Null removes both keys; a name or array goes under Dest, a dictionary under A, and the other
// key goes. Anything else (a string destination among them) raises pdErrBadAction, as does any
// error on the way.
void PDActionSetInDict(ObxObj dict, PDAction action);
// Dest when present, else A (null when neither is); errors raise pdErrBadAction.
PDAction PDActionGetFromDict(ObxObj dict);
