#pragma once
// Telling which of the three Japanese codes a page without a charset label is written in.

#include "editor/foundation/text/script_services.h"

class TInputStream;

// The verdict when no byte decided (the others are kJISCharset, kShiftJISCharset, kEUCJPCharset).
enum : int32_t { kUndecidedCharset = 6 };

// Reads the stream until a byte decides between JIS, Shift-JIS and EUC (or to its end), then
// seeks it back to its start. Answers kUndecidedCharset when nothing decided.
int DetectJapaneseEncoding(TInputStream* stream);
