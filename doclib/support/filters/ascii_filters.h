#pragma once
// The ASCIIHexDecode and ASCII85Decode filters in both directions.

#include "qk_streams.h"

QKStm* QKAHxDecodeOpen(QKStm* below);
QKStm* QKAHxEncodeOpen(QKStm* below);
// As the encoder, but finishing writes no ">" (the PostScript printer's hexadecimal data).
QKStm* QKAHxEncodeOpenNoMark(QKStm* below);
QKStm* QKA85DecodeOpen(QKStm* below);
QKStm* QKA85EncodeOpen(QKStm* below);
