#pragma once
// Stream data: slice readers over a document's shared file stream, and replacing a stream's data.

#include "obx_stream_data.h"

// Reads count bytes (negative: to the source's end) of the source from the position (negative:
// wherever the source stands). With a position, the source is put back where it was after
// every fill, so that any number of slices of one source can be read in turns. Closing the
// slice leaves the source open.
QKStm* ObxSliceStmOpen(int32_t count, QKStm* source, int32_t position);

// Gives the stream new data: its source, offset, whether the source still needs encoding,
// the new dictionary (or null to keep the old), the encode parameters and the source length.
void ObxStreamReplaceData(ObxObj stream, QKStm* source, int32_t offset, QKBool sourceNeedsEncoding, ObxObj dict,
                          ObxObj encodeParms, int32_t sourceLength);

// The dictionary's Length as a number, or -1 when it has none.
int32_t ObxStreamDictLength(ObxObj dict);
