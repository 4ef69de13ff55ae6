#pragma once
/* Releasing objects a client is done with. */

#include "obx_objects.h"

/* Drops the object's contents, writing them to the document's temporary file first when they
   changed; they are read again on the next use. Errors are swallowed. */
DORRICK_API void ObxObjPurge(ObxObj obj);
