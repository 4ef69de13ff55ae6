#pragma once
/* Text strings of a document (titles, bookmark texts, annotation texts, document information)
   and the host character set. A text string is PDFDocEncoding, or two-byte Unicode when it
   begins with FE FF (big-endian; FF FE marks the little-endian form some writers make). The host
   set is Windows ANSI; the host encoding is 0 (single-byte) in this library. Nothing here raises;
   a character the other side lacks becomes a space. Source and destination may be the same
   buffer for the byte-for-byte calls. */

#include "qk_types.h"

/* length bytes of PDFDocEncoding to host bytes. */
DORRICK_API void PDXlateToHost(const char* source, char* destination, int32_t length);
/* length host bytes to PDFDocEncoding. */
DORRICK_API void PDXlateToPDFDocEnc(const char* source, char* destination, int32_t length);
/* The host encoding: 0 when none is set (always, here) and before the library has started. */
DORRICK_API int32_t PDGetHostEncoding(void);
/* The length of the host character at bytes: 0 while the host encoding is 0. */
DORRICK_API int32_t PDHostMBLen(const uint8_t* bytes);
/* A text string of sourceLength bytes as host text in at most destinationSize bytes (no NUL is
   added); returns the bytes written. A Unicode string loses its mark and any language escape;
   a character the host set lacks becomes '?'. */
DORRICK_API int32_t PDXlateToExtHost(const char* source, int32_t sourceLength, char* destination,
                                     int32_t destinationSize);
/* Host text as a text string. With unicode set and a host encoding, the destination gets FE FF
   and big-endian Unicode, then two zero bytes when they fit, and the result is the bytes of the
   mark and the text. Otherwise the text is translated to PDFDocEncoding into at most
   destinationSize bytes, a NUL follows when the source is shorter than the destination, and the
   result is sourceLength. */
DORRICK_API int32_t PDXlateToExtPDFDocEnc(QKBool unicode, const char* source, int32_t sourceLength, char* destination,
                                          int32_t destinationSize);
