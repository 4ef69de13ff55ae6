#pragma once
/* RC4 ciphering of bytes, as the object layer enciphers the strings and streams of a secured
   document. */

#include "qk_types.h"

/* One operation under two names: RC4 enciphers and deciphers alike. The key counts with at
   most its first 5 bytes; source and destination may be the same block. Raises
   obxErrEncryptionErr. */
DORRICK_API void ObxEncryptData(const void* source, int32_t count, void* destination, const uint8_t* key,
                                int32_t keyLength);
DORRICK_API void ObxDecryptData(const void* source, int32_t count, void* destination, const uint8_t* key,
                                int32_t keyLength);
