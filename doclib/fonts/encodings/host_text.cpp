/*
 * Translates single bytes between PDFDocEncoding and the host character set through two 256-entry
 * tables held by the document layer, and reads document text strings that begin with a byte-order
 * mark. PDHostTablesInit fills those tables from the PDFDocEncoding vector and the host's glyph
 * hash. The translation functions fetch the tables from PDGetLayerState on every call, so before
 * the layer exists bytes pass unchanged. For a marked string, TextStart finds where the characters
 * begin past the mark and any language escape, and the conversions to host bytes, to big-endian
 * UCS and to a kind code all start reading there.
 */
#include "doclib/fonts/encodings/host_text.h"

#include <string.h>

#include "doclib/document/documents/pd_layer.h"
#include "doclib/fonts/encodings/glyph_tables.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/resources/font_data.h"
#include "doclib/support/core/code_pages.h"

namespace {

// The two-byte language code plus NUL that PDTextStringKind returns; there is one buffer for every
// caller, so each call overwrites the last result.
char gKind[3];

// True for FE FF (big-endian) or FF FE (little-endian); a string shorter than two bytes is never
// marked.
bool Marked(const uint8_t* t, int32_t n) {
  return n >= 2 && ((t[0] == 0xFE && t[1] == 0xFF) || (t[0] == 0xFF && t[1] == 0xFE));
}

// Precondition: t starts with a mark that Marked accepted, so FF here means FF FE.
bool LittleEndian(const uint8_t* t) { return t[0] == 0xFF; }

// The offset of a Unicode string's first character: after the mark and, when one opens the text,
// the language escape 00 1B, a language code (and a country code) and the closing 00 1B. An
// escape that is never closed ends after the language code.
int32_t TextStart(const uint8_t* t, int32_t n) {
  // The escape pair 00 1B is compared in the string's own byte order, so a little-endian escape is
  // 1B 00.
  bool little = LittleEndian(t);
  auto isEscape = [&](int32_t at) {
    return at + 1 < n && (little ? t[at] == 0x1B && t[at + 1] == 0 : t[at] == 0 && t[at + 1] == 0x1B);
  };
  // Example: FE FF 00 1B 'd' 'e' 00 1B 00 'H' has an escape at 2 and its close at 6, so the text
  // starts at 8; with a country code, as in 'e' 'n' 'U' 'S', the close is at 8 and the text starts
  // at 10.
  if (!isEscape(2)) return 2;
  for (int32_t at = 6; at <= 8; at += 2)
    if (isEscape(at)) return at + 2;
  // Unclosed escape: the text starts after the two language-code bytes, at 6, or at n when the
  // string is shorter, so the offset never exceeds n.
  return n < 6 ? n : 6;
}

// The byte-for-byte table in force: none before the document layer starts, when bytes pass
// unchanged.
const int16_t* Table(bool toHost) {
  // Read on each call rather than cached, so tables installed later by the layer take effect at
  // once.
  PDLayerState* layer = PDGetLayerState();
  if (layer == nullptr) return nullptr;
  return toHost ? layer->docToHost : layer->hostToDoc;
}

// A null table copies bytes as they are; a negative entry means no character there and becomes a
// space. Each byte is read before its own slot is written, so source and destination may be the
// same buffer.
void Through(const int16_t* table, const char* source, char* destination, int32_t length) {
  if (source == nullptr || destination == nullptr) return;
  for (int32_t i = 0; i < length; i++) {
    uint8_t c = static_cast<uint8_t>(source[i]);
    int16_t to = table != nullptr ? table[c] : c;
    destination[i] = static_cast<char>(to < 0 ? ' ' : to);
  }
}

}  // namespace

QKBool PDHostTablesInit(int16_t* docToHost, int16_t* hostToDoc) {
  // Both tables are required; nothing is written when either is null.
  if (docToHost == nullptr || hostToDoc == nullptr) return 0;
  PDFontResourcesLink();
  // Defaults: CR and printable ASCII map to themselves and every other code to -1. These defaults
  // stay in place if loading fails below.
  for (int32_t c = 0; c < 256; c++) docToHost[c] = hostToDoc[c] = (c == 13 || (c >= 32 && c <= 126)) ? c : -1;
  // Declared volatile because they are assigned inside QK_TRY and read after it; a failed load
  // leaves the pointer null and ok false.
  const char** volatile hostNames = nullptr;
  const char** volatile docNames = nullptr;
  QK_TRY
    hostNames = PDLoadEncodingVector(kPDResHostVector);
    docNames = PDLoadEncodingVector(kPDResPDFDocVector);
  QK_CATCH
  QK_END_TRY
  PDGlyphHash* host = PDGlyphHashOpen(kPDResHostNames, hostNames);
  // Each PDFDocEncoding code with a glyph name takes that name's host code; a lookup miss returns
  // a negative value, so that code later becomes a space.
  bool ok = host != nullptr && docNames != nullptr;
  if (ok) {
    for (int32_t c = 0; c < 256; c++)
      if (docNames[c] != nullptr) docToHost[c] = static_cast<int16_t>(PDGlyphHashLookup(host, docNames[c]));
    // The reverse table is built from the forward one. When two document codes share a host code,
    // the higher document code wins because it is written last.
    for (int32_t c = 0; c < 256; c++)
      if (docToHost[c] >= 0) hostToDoc[docToHost[c]] = static_cast<int16_t>(c);
  }
  PDGlyphHashClose(host);
  QKfree(hostNames);
  QKfree(docNames);
  // Returns false when a vector or the hash failed to load, though the tables then still hold the
  // ASCII defaults.
  return ok;
}

void PDXlateToHost(const char* source, char* destination, int32_t length) {
  Through(Table(true), source, destination, length);
}

void PDXlateToPDFDocEnc(const char* source, char* destination, int32_t length) {
  Through(Table(false), source, destination, length);
}

// Zero when no layer exists, which PDHostMBLen also treats as having no multibyte lengths.
int32_t PDGetHostEncoding() {
  PDLayerState* layer = PDGetLayerState();
  return layer != nullptr ? layer->hostEncoding : 0;
}

// The byte length of a host multibyte character, read from the layer's table by its lead byte; 0
// when there is no layer, no host encoding, no table or no bytes.
int32_t PDHostMBLen(const uint8_t* bytes) {
  PDLayerState* layer = PDGetLayerState();
  if (layer == nullptr || layer->hostEncoding == 0 || layer->mbLengths == nullptr || bytes == nullptr) return 0;
  return layer->mbLengths[*bytes];
}

int32_t PDXlateToExtHost(const char* source, int32_t sourceLength, char* destination, int32_t destinationSize) {
  if (source == nullptr || destination == nullptr || sourceLength <= 0 || destinationSize <= 0) return 0;
  auto* text = reinterpret_cast<const uint8_t*>(source);
  // Unmarked text is PDFDocEncoding: it is translated byte for byte, truncated to the destination,
  // with no terminator, and the count is returned.
  if (!Marked(text, sourceLength)) {
    int32_t n = sourceLength < destinationSize ? sourceLength : destinationSize;
    PDXlateToHost(source, destination, n);
    return n;
  }
  // The conversion reads big-endian pairs: a little-endian text is turned round in a copy.
  int32_t start = TextStart(text, sourceLength);
  // The length is rounded down to whole pairs: FE FF 00 'A' 00 gives start 2 and (5 - 2) & ~1 = 2,
  // so the odd byte is dropped.
  int32_t length = (sourceLength - start) & ~1;
  if (!LittleEndian(text)) return QKUnicodeToHost(nullptr, text + start, length, destination, destinationSize);
  auto* copy = static_cast<uint8_t*>(QKmalloc(size_t(length) + 2));
  if (copy == nullptr) return 0;
  memcpy(copy, text + start, size_t(length));
  QKSwapBytePairs(copy, length / 2);
  int32_t written = QKUnicodeToHost(nullptr, copy, length, destination, destinationSize);
  QKfree(copy);
  return written;
}

// With unicode set and a multibyte host encoding, the result is a marked big-endian UCS string;
// otherwise the bytes are translated to PDFDocEncoding.
int32_t PDXlateToExtPDFDocEnc(QKBool unicode, const char* source, int32_t sourceLength, char* destination,
                              int32_t destinationSize) {
  if (source == nullptr || destination == nullptr || sourceLength < 0 || destinationSize <= 0) return 0;
  if (unicode && PDGetHostEncoding() != 0) {
    if (destinationSize < 2) return 0;
    auto* out = reinterpret_cast<uint8_t*>(destination);
    out[0] = 0xFE;
    out[1] = 0xFF;
    int32_t n = QKHostToUnicode(nullptr, source, sourceLength, out + 2, destinationSize - 2);
    // A two-byte zero terminator is written only when two bytes remain past the characters, and it
    // is not counted in the result, which does include the mark.
    if (destinationSize - 2 - n >= 2) out[2 + n] = out[3 + n] = 0;
    return n + 2;
  }
  // Returns sourceLength even when truncated: a 4-byte source into 4 bytes writes all four, adds
  // no NUL and returns 4.
  int32_t n = sourceLength < destinationSize ? sourceLength : destinationSize;
  PDXlateToPDFDocEnc(source, destination, n);
  if (sourceLength < destinationSize) destination[sourceLength] = '\0';
  return sourceLength;
}

const char* PDTextStringKind(const uint8_t* text, int32_t length) {
  if (text == nullptr || !Marked(text, length)) return "pdf";
  int32_t start = TextStart(text, length);
  // start 2 means no escape follows the mark. Otherwise the language code sits at bytes 4 and 5 in
  // either byte order, even when the escape is never closed.
  if (start == 2 || length < 6) return "ucs";
  gKind[0] = static_cast<char>(text[4]);
  gKind[1] = static_cast<char>(text[5]);
  gKind[2] = '\0';
  return gKind;
}

// Returns bytes written, always even; nothing is written when outSize is under 2.
int32_t PDTextStringToUCS(const uint8_t* text, int32_t length, uint8_t* out, int32_t outSize) {
  if (text == nullptr || out == nullptr || length <= 0 || outSize < 2) return 0;
  int32_t written = 0;
  // A PDFDocEncoding string becomes one big-endian pair per byte through kPDDocToUnicode, stopping
  // when the next pair would not fit.
  if (!Marked(text, length)) {
    for (int32_t i = 0; i < length && written + 2 <= outSize; i++, written += 2) {
      uint16_t u = kPDDocToUnicode[text[i]];
      out[written] = static_cast<uint8_t>(u >> 8);
      out[written + 1] = static_cast<uint8_t>(u);
    }
    return written;
  }
  bool little = LittleEndian(text);
  // Pairs are copied from the text start, swapped when the string is little-endian; i + 1 < length
  // drops a trailing odd byte.
  for (int32_t i = TextStart(text, length); i + 1 < length && written + 2 <= outSize; i += 2, written += 2) {
    out[written] = text[little ? i + 1 : i];
    out[written + 1] = text[little ? i : i + 1];
  }
  return written;
}
