/*
 * Reads glyph resources: turns an encoding-vector text into 256 interned names, opens glyph-name
 * hash tables and looks names up in them, and maps glyph names to Unicode through sorted glyph
 * lists or the uniXXXX and uXXXX forms. A hash table starts with 263 little-endian bucket offsets,
 * followed by runs of (check byte, code) pairs, each run ended by FF FF. Valid checks this layout
 * once at open, so lookups do no bounds checks.
 */
#include "doclib/fonts/encodings/glyph_tables.h"

#include <stdlib.h>
#include <string.h>

#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/resources/font_data.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/resources.h"

namespace {

constexpr int32_t kBuckets = 263;
constexpr int32_t kLongestName = 255;

// Base-32 value reduced modulo the bucket count at each step, so it cannot overflow. Example: "ab"
// gives 97, then (97*32+98)%263 = 46.
int32_t BucketOf(const char* name, int32_t length) {
  int32_t h = 0;
  for (int32_t i = 0; i < length; i++) h = (h * 32 + static_cast<uint8_t>(name[i])) % kBuckets;
  return h;
}

// The last byte, 16 times the length and the first byte, kept to 8 bits; for "ab", 98+32+97 = 227.
// Different names can share it, hence the check against the name array.
uint8_t CheckOf(const char* name, int32_t length) {
  return static_cast<uint8_t>(static_cast<uint8_t>(name[length - 1]) + 16 * length + static_cast<uint8_t>(name[0]));
}

uint16_t Offset(const uint8_t* data, int32_t bucket) {
  return static_cast<uint16_t>(data[2 * bucket] | data[2 * bucket + 1] << 8);
}

// Every bucket's run starts after the offsets and ends with FF FF inside the table.
bool Valid(const uint8_t* data, int32_t length) {
  if (length < 2 * kBuckets) return false;
  for (int32_t b = 0; b < kBuckets; b++) {
    int32_t at = Offset(data, b);
    // Offset 0 marks an empty bucket; any other must lie past the offset table.
    if (at == 0) continue;
    if (at < 2 * kBuckets) return false;
    for (;; at += 2) {
      if (at + 2 > length) return false;
      if (data[at] == 0xFF && data[at + 1] == 0xFF) break;
    }
  }
  return true;
}

// Binary search; the rows must be sorted in strcmp order.
const PDGlyphUnicode* Find(const PDGlyphUnicode* rows, int32_t count, const char* name) {
  int32_t low = 0, high = count;
  while (low < high) {
    int32_t mid = (low + high) / 2;
    int c = strcmp(rows[mid].name, name);
    if (c == 0) return &rows[mid];
    if (c < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return nullptr;
}

// The value of `digits` hexadecimal digits (upper case, as the naming rules write them), or -1.
int32_t Hex(const char* text, int32_t digits) {
  int32_t value = 0;
  for (int32_t i = 0; i < digits; i++) {
    char c = text[i];
    int32_t d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

// Null for a missing resource as for an empty one.
char* LoadQuietly(int32_t resource, int32_t* length) {
  QK_TRY
    QK_TRY_RETURN(QKLoadResource(resource, length));
  QK_CATCH
  QK_END_TRY
  return nullptr;
}

}  // namespace

const char** PDLoadEncodingVector(int32_t resource) {
  int32_t length = 0;
  char* text = QKLoadResource(resource, &length);
  if (text == nullptr) return nullptr;
  const char** volatile names = nullptr;
  QK_TRY
    names = static_cast<const char**>(QKcallocOrRaise(256, sizeof(char*)));
    const char** out = names;
    // The lambda takes a plain copy of the volatile pointer. Names over 255 bytes are skipped; the
    // rest are copied to a NUL-ended buffer and interned.
    PDWalkEncodingVector(text, length, [out](int32_t code, const char* name, int32_t n) {
      if (n <= 0 || n > kLongestName) return true;
      char copy[kLongestName + 1];
      memcpy(copy, name, size_t(n));
      copy[n] = '\0';
      out[code] = QKAtomGetString(QKAtomFromString(copy));
      return true;
    });
  QK_CATCH
    QKfree(names);
    QKfree(text);
    QK_RERAISE();
  QK_END_TRY
  QKfree(text);
  return names;
}

// Uses QKmalloc rather than the raising allocator, so every failure comes back as null.
PDGlyphHash* PDGlyphHashOpen(int32_t resource, const char** names) {
  int32_t length = 0;
  char* data = LoadQuietly(resource, &length);
  if (data == nullptr || !Valid(reinterpret_cast<uint8_t*>(data), length)) {
    QKfree(data);
    return nullptr;
  }
  auto* hash = static_cast<PDGlyphHash*>(QKmalloc(sizeof(PDGlyphHash)));
  if (hash == nullptr) {
    QKfree(data);
    return nullptr;
  }
  *hash = PDGlyphHash{reinterpret_cast<uint8_t*>(data), length, names};
  return hash;
}

void PDGlyphHashClose(PDGlyphHash* hash) {
  if (hash == nullptr) return;
  QKfree(hash->data);
  QKfree(hash);
}

int32_t PDGlyphHashLookupBytes(const PDGlyphHash* hash, const char* name, int32_t length) {
  if (hash == nullptr || name == nullptr || length <= 0) return -1;
  int32_t at = Offset(hash->data, BucketOf(name, length));
  if (at == 0) return -1;
  uint8_t check = CheckOf(name, length);
  // Scans the bucket's run for the check byte. Without names the first such entry answers; with
  // names, the vector's name at that code must equal the whole name.
  for (; !(hash->data[at] == 0xFF && hash->data[at + 1] == 0xFF); at += 2) {
    if (hash->data[at] != check) continue;
    int32_t code = hash->data[at + 1];
    if (hash->names == nullptr) return code;
    const char* named = hash->names[code];
    if (named != nullptr && strncmp(named, name, size_t(length)) == 0 && named[length] == '\0') return code;
  }
  return -1;
}

int32_t PDGlyphHashLookup(const PDGlyphHash* hash, const char* name) {
  return name != nullptr ? PDGlyphHashLookupBytes(hash, name, static_cast<int32_t>(strlen(name))) : -1;
}

// Glyph list first, then uni with exactly four hex digits, then u with four to six. A
// seven-character uni name with bad digits gives -1 without trying the u form.
int32_t PDGlyphNameToUnicode(const char* name, bool dingbats) {
  if (name == nullptr) return -1;
  PDFontResourcesLink();
  const PDGlyphUnicode* row = dingbats ? Find(kPDDingbatsGlyphList, kPDDingbatsGlyphListCount, name)
                                       : Find(kPDGlyphList, kPDGlyphListCount, name);
  if (row != nullptr) return row->unicode;
  size_t n = strlen(name);
  if (n == 7 && strncmp(name, "uni", 3) == 0) return Hex(name + 3, 4);
  if ((n == 5 || n == 6 || n == 7) && name[0] == 'u') {
    int32_t value = Hex(name + 1, int32_t(n - 1));
    return value >= 0 && value <= 0xFFFF ? value : -1;
  }
  return -1;
}
