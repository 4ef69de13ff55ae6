#include "doclib/fonts/records/font_services.h"

#include "doclib/support/core/hash_table.h"

// No host encoding can be set yet: host codes are the document's own codes, one byte each.

QKBool PDEncodingTablesInit(int16_t* hostToDoc, int16_t* docToHost) {
  if (hostToDoc == nullptr || docToHost == nullptr) return 0;
  for (int16_t code = 0; code < 256; code++) {
    hostToDoc[code] = code;
    docToHost[code] = code;
  }
  return 1;
}

void PDCharMapperTableDestroy(void* table) {
  if (table != nullptr) QKHashTableDestroy(static_cast<QKHashTable*>(table));
}

int32_t PDGetHostEncoding() { return 0; }

int32_t PDHostMBLen(const uint8_t*) { return 0; }
