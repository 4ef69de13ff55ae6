#pragma once
/* Page-content editing: its counted start and stop. The library's start-up calls them when
   the start-up record asks for page-content editing; a client may add its own starts. */

#include "qk_types.h"

DORRICK_API void PDFEditInit(void);
DORRICK_API void PDFEditTerm(void);
