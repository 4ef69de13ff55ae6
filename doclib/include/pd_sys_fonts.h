#pragma once
/* The installed system fonts: the library's start-up starts them when the start-up record asks
   for page-content editing. */

#include "qk_types.h"

DORRICK_API void PDSysFontInit(void);
DORRICK_API void PDSysFontTerm(void);
