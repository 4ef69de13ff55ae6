#pragma once
/* The data of stream objects, read as a stream: raw, or decoded through the filters of the
   stream's dictionary. */

#include "obx_objects.h"

/* Mode 0: the bytes as stored; 1: decrypted, not decoded; 2: decrypted and decoded. The caller
   closes the stream (QKStmClose), which closes every filter stacked here but not the source. */
DORRICK_API QKStm* ObxStreamOpenStm(ObxObj stream, int32_t mode);
/* Reads up to count decoded bytes from the start of the data; the number read. */
DORRICK_API int32_t ObxStreamReadBytes(ObxObj stream, void* buffer, int32_t count);
