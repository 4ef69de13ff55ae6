#pragma once
// The CCITTFaxDecode filter in both directions: ITU-T T.4 one- and two-dimensional rows and
// T.6 (Group 4) rows, with the filter's K, EndOfLine, EncodedByteAlign, Columns, Rows,
// EndOfBlock, BlackIs1 and Uncompressed parameters.

#include "obx_objects.h"

// Decoding yields one row of (Columns + 7) / 8 bytes per fill; bad data ends the rows with the
// error flag. Columns outside 1 to 65535 raise obxErrCCFError before anything is made.
QKStm* QKCCFDecodeOpen(QKStm* below, ObxObj params);
// Encoding takes rows of (Columns + 7) / 8 bytes; the same parameters.
QKStm* QKCCFEncodeOpen(QKStm* below, ObxObj params);
