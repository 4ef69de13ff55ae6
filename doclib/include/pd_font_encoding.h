#pragma once
/* Font encodings shared by every document. */

#include "qk_types.h"

/* The 256 glyph names of PDFDocEncoding (null where a code keeps its standard meaning), owned
   by the library until it stops; null before it has started. */
DORRICK_API const char* const* PDGetPDFDocEncoding(void);
