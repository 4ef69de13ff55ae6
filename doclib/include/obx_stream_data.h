#pragma once
/* The data of stream objects, read as a stream: raw, or decoded through the filters of the
   stream's dictionary. */

#include "obx_objects.h"

/* Mode 0: the bytes as stored; 1: decrypted, not decoded; 2: decrypted and decoded. The caller
   closes the stream (QKStmClose), which closes every filter stacked here but not the source.
   A stream whose F entry names another file holds its data in that file, which is read only
   when ObxStmExternalData is added to the mode; without it modes 0 and 1 give the bytes the
   document itself stores and mode 2 raises fileErrPerm, so no document pulls another file in. */
#define ObxStmExternalData 0x10
DORRICK_API QKStm* ObxStreamOpenStm(ObxObj stream, int32_t mode);
/* Reads up to count decoded bytes from the start of the data; the number read. */
DORRICK_API int32_t ObxStreamReadBytes(ObxObj stream, void* buffer, int32_t count);
