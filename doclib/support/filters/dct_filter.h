#pragma once
// The DCTDecode filter in both directions, over the library's own baseline JPEG codec.

#include "obx_objects.h"

// Decoding yields the image row by row (width x components bytes, interleaved per pixel). Bad
// data gives the rows decoded before it, then raises obxErrDCTError with the error flag set.
QKStm* QKDCTDecodeOpen(QKStm* below, ObxObj params);
// Encoding takes Rows rows of Columns x Colors bytes; the parameters are Columns, Rows, Colors,
// QFactor, HSamples, VSamples and ColorTransform. Bad parameters raise obxErrDCTError.
QKStm* QKDCTEncodeOpen(QKStm* below, ObxObj params);
