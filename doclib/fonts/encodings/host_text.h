#pragma once
// The host encoding's tables and the forms of a document's text strings (pd_text_xlate.h has
// the published translations).

#include <stdint.h>

#include "doclib/fonts/records/font_services.h"
#include "doclib/include/pd_text_xlate.h"

// "pdf" for a PDFDocEncoding string, "ucs" for a Unicode one without a language escape, else
// the escape's two-byte language code in one library-wide buffer (overwritten by the next call).
const char* PDTextStringKind(const uint8_t* text, int32_t length);

// The characters of a text string as big-endian Unicode, without a mark, in at most outSize
// bytes (whole pairs only); returns the bytes written. A language escape is dropped.
int32_t PDTextStringToUCS(const uint8_t* text, int32_t length, uint8_t* out, int32_t outSize);
