#pragma once
// CMap programs read into code mappers, and the library-wide cache of the named CMaps that the
// outside resource library ZYRORES holds.

#include <stdint.h>

#include "doclib/fonts/cmaps/code_mapper.h"
#include "doclib/include/obx_objects.h"
#include "doclib/include/qk_streams.h"

// The mapper of the named CMap, its use count raised; destroy it to release it. Raises
// pdErrBadCMap when the resource is missing or is not a sound CMap program.
PDCodeMapper* PDCMapAcquire(const char* name);
// Removes the mapper from the cache (its destroy calls this).
void PDCMapForget(PDCodeMapper* mapper);
// Mappers in the cache now; for tests and the shut-down.
int32_t PDCMapCacheCount();
// Reads a CMap program to its "endcmap". Raises pdErrBadCMap for a malformed program.
PDCodeMapper* PDCMapRead(QKStm* stm);
// A named Encoding gives the named CMap, an Encoding stream the CMap its data holds (not
// cached); anything else none.
PDCodeMapper* PDCMapFromEncoding(ObxObj encoding);

// Gives the font encoding records their code mappers and character-type procedures.
void PDEncodingMappersInstall();
