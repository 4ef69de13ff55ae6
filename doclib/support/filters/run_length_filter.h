#pragma once
// The RunLengthDecode filter in both directions.

#include "obx_objects.h"

QKStm* QKRLDecodeOpen(QKStm* below);
// The parameter is the record length (an integer; null for 0): no run crosses a record
// boundary. Any other parameter gives no stream (null).
QKStm* QKRLEncodeOpen(QKStm* below, ObxObj params);
