#pragma once
// The LZWDecode filter in both directions: 9- to 12-bit codes with EarlyChange, and the
// predictors of the Flate filter.

#include "obx_objects.h"

QKStm* QKLZWDecodeOpen(QKStm* below, ObxObj params);
QKStm* QKLZWEncodeOpen(QKStm* below, ObxObj params);
// Frees the tables shared by LZW streams (library shut-down).
void QKLZWFreeTables(void);
