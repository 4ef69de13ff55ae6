#pragma once
// The FlateDecode filter in both directions, over zlib, with the PNG and TIFF predictors.

#include "obx_objects.h"

QKStm* QKFlateDecodeOpen(QKStm* below, ObxObj params);
QKStm* QKFlateEncodeOpen(QKStm* below, ObxObj params);

// deflate's window bits and memory level for an Effort (clamped to -1..9).
void QKFlateEffortSettings(int32_t effort, int32_t* outLevel, int32_t* outWindowBits, int32_t* outMemLevel);
