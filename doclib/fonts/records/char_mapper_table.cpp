/*
 * Frees a character-mapper table passed untyped, by casting it back to its hash table.
 */
#include "doclib/fonts/records/font_services.h"

#include "doclib/support/core/hash_table.h"

void PDCharMapperTableDestroy(void* table) {
  if (table != nullptr) QKHashTableDestroy(static_cast<QKHashTable*>(table));
}
