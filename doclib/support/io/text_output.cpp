/*
 * Writes PDF-style text to a stream: bytes, numbers, fixed-point values, hex and literal strings,
 * names, and a small printf with its own directives. Every writer goes through QKStmPutBytes or
 * QKStmPutChar, which raise obxErrWriteError when the stream takes fewer bytes than it was given,
 * so callers need not check any return value. It also has helpers to tell plain names from ones
 * that need escaping, and to find a pattern's first or last place in a block of memory.
 */
#include "doclib/support/io/text_output.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "qk_atoms.h"
#include "doclib/support/io/stream.h"
#include "qk_exceptions.h"

namespace {

// Bytes that end a PDF token: NUL, whitespace, and the delimiters. A name holding any of these
// cannot be written bare.
bool isDelimiterOrSpace(uint8_t c) {
  switch (c) {
    case 0: case '\t': case '\n': case '\r': case ' ': case '%': case '(': case ')': case '/':
    case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

const char kHexUpper[] = "0123456789ABCDEF";

}  // namespace

void QKStmPutBytes(QKStm* stm, const void* bytes, int32_t count) {
  // Zero or negative counts write nothing; a short write raises instead of returning.
  if (count > 0 && QKStmWrite(bytes, 1, count, stm) != count) QKRaise(obxErrWriteError);
}

void QKStmPutString(QKStm* stm, const char* text) { QKStmPutBytes(stm, text, static_cast<int32_t>(strlen(text))); }

void QKStmPutChar(QKStm* stm, int32_t byte) {
  // The byte written comes back as an unsigned value, so the compare uses only the low 8 bits.
  if (QKStmPutByte(byte, stm) != (byte & 0xFF)) QKRaise(obxErrWriteError);
}

void QKStmPutCR(QKStm* stm) { QKStmPutChar(stm, '\r'); }
// Newlines are always written as CR LF.
void QKStmPutNewline(QKStm* stm) { QKStmPutBytes(stm, "\r\n", 2); }
void QKStmPutSpace(QKStm* stm) { QKStmPutChar(stm, ' '); }

void QKStmPutLong(QKStm* stm, int32_t value) {
  // 16 bytes hold any int32_t in decimal, sign and NUL included, which is the most QKFormatLong
  // writes.
  char text[16];
  QKFormatLong(value, text);
  QKStmPutString(stm, text);
}

void QKStmPutLongSpace(QKStm* stm, int32_t value) {
  QKStmPutLong(stm, value);
  QKStmPutSpace(stm);
}

void QKStmPutULong(QKStm* stm, uint32_t value) {
  char text[16];
  QKFormatULong(value, text);
  QKStmPutString(stm, text);
}

void QKStmPutFixedNoSpace(QKStm* stm, Fixed value) {
  char text[40];
  // Formats with 4 decimal places, as the last argument to FixedToCString asks.
  FixedToCString(value, text, sizeof text, 4);
  QKStmPutString(stm, text);
}

void QKStmPutFixed(QKStm* stm, Fixed value) {
  QKStmPutFixedNoSpace(stm, value);
  QKStmPutSpace(stm);
}

void QKStmPutHex(QKStm* stm, const void* bytes, int32_t count) {
  // Lowercase digits, two for each byte: 0xAB is written as "ab".
  static const char digits[] = "0123456789abcdef";
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  for (int32_t i = 0; i < count; i++) {
    QKStmPutChar(stm, digits[b[i] >> 4]);
    QKStmPutChar(stm, digits[b[i] & 15]);
  }
}

void QKStmPutHexString(QKStm* stm, const void* bytes, int32_t count) {
  QKStmPutChar(stm, '<');
  QKStmPutHex(stm, bytes, count);
  QKStmPutChar(stm, '>');
}

void QKStmPutLiteralString(QKStm* stm, const void* bytes, int32_t count, bool raw, int32_t lineLimit) {
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  QKStmPutChar(stm, '(');
  int32_t column = 0;
  for (int32_t i = 0; i < count; i++) {
    uint8_t c = b[i];
    char escape = 0;
    switch (c) {
      // These five are escaped in both modes; raw mode escapes nothing else.
      case '\r': escape = 'r'; break;
      case '\n': escape = 'n'; break;
      case '\\': escape = '\\'; break;
      case '(': escape = '('; break;
      case ')': escape = ')'; break;
      default:
        if (!raw && c == '\b') escape = 'b';
        else if (!raw && c == '\t') escape = 't';
        else if (!raw && c == '\f') escape = 'f';
        break;
    }
    if (escape) {
      QKStmPutChar(stm, '\\');
      QKStmPutChar(stm, escape);
      column += 2;
    } else if (!raw && (c < 0x20 || c >= 0x80)) {
      char octal[5] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + (c >> 3 & 7)),
                       static_cast<char>('0' + (c & 7)), 0};
      QKStmPutBytes(stm, octal, 4);
      column += 4;
    } else {
      QKStmPutChar(stm, c);
      column += 1;
    }
    // The column counts output characters, so an escape counts as 2 or 4; at the limit, a
    // backslash and CR continue the string on a new line.
    if (column >= lineLimit) {
      QKStmPutBytes(stm, "\\\r", 2);
      column = 0;
    }
  }
  QKStmPutChar(stm, ')');
}

void QKStmPutAtom(QKStm* stm, QKAtom atom) { QKStmPutString(stm, QKAtomGetString(atom)); }

void QKStmPutName(QKStm* stm, QKAtom atom, bool raw, bool noConversion) {
  const char* text = QKAtomGetString(atom);
  // Plain names are written with a slash; any other name becomes a literal string, followed by "
  // cvn cvlit" unless noConversion is set.
  if (QKIsPlainName(text)) {
    QKStmPutChar(stm, '/');
    QKStmPutString(stm, text);
  } else {
    QKStmPutLiteralString(stm, text, static_cast<int32_t>(strlen(text)), raw, 72);
    if (!noConversion) QKStmPutString(stm, " cvn cvlit");
  }
  // A space always follows, whichever form was used.
  QKStmPutSpace(stm);
}

void QKStmPutEscapedName(QKStm* stm, QKAtom atom) {
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(QKAtomGetString(atom)); *p; p++) {
    uint8_t c = *p;
    // Any byte outside printable ASCII, any delimiter, and '#' itself are written as '#' and two
    // uppercase hex digits: a space becomes "#20".
    if (c < '!' || c > '~' || isDelimiterOrSpace(c) || c == '#') {
      char code[3] = {'#', kHexUpper[c >> 4], kHexUpper[c & 15]};
      QKStmPutBytes(stm, code, 3);
    } else {
      QKStmPutChar(stm, c);
    }
  }
}

int32_t QKStmPrintf(QKStm* stm, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t result = 0;
  const char* p = format;
  // Copies plain text in runs, up to the next '%' or newline, and turns each newline into CR LF.
  while (*p) {
    const char* run = p;
    while (*p && *p != '%' && *p != '\n') p++;
    QKStmPutBytes(stm, run, static_cast<int32_t>(p - run));
    if (*p == '\n') {
      QKStmPutNewline(stm);
      p++;
      continue;
    }
    if (*p != '%') break;
    char directive = p[1];
    // A '%' at the very end has no directive byte; the step of 1 stops at the NUL, and the default
    // case returns -1.
    p += directive ? 2 : 1;
    switch (directive) {
      case '%': QKStmPutChar(stm, '%'); break;
      case 's': QKStmPutString(stm, va_arg(args, const char*)); break;
      case 'S': {
        const char* s = va_arg(args, const char*);
        // %S writes a literal string, with escapes, that breaks lines after 255 columns.
        QKStmPutLiteralString(stm, s, static_cast<int32_t>(strlen(s)), false, 255);
        break;
      }
      // %a takes an int argument and keeps its low 16 bits as the atom.
      case 'a': QKStmPutAtom(stm, static_cast<QKAtom>(va_arg(args, int) & 0xFFFF)); break;
      case 'd': QKStmPutLong(stm, va_arg(args, int32_t)); break;
      case 'u': QKStmPutULong(stm, va_arg(args, uint32_t)); break;
      case 'f': QKStmPutFixedNoSpace(stm, va_arg(args, Fixed)); break;
      // Any other directive stops the output there and makes the call return -1; the text before
      // it stays written.
      default: result = -1; break;
    }
    if (result) break;
  }
  va_end(args);
  return result;
}

void QKFormatLong(int32_t value, char* buffer) { sprintf(buffer, "%ld", static_cast<long>(value)); }
void QKFormatULong(uint32_t value, char* buffer) { sprintf(buffer, "%lu", static_cast<unsigned long>(value)); }

bool QKIsPlainName(const char* text) {
  // Null and empty text are not plain names.
  if (text == nullptr || *text == 0) return false;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; p++)
    if (*p < '!' || *p > '~' || isDelimiterOrSpace(*p)) return false;
  return true;
}

const uint8_t* QKMemFind(const void* buffer, int32_t size, const void* pattern, int32_t patternLength) {
  const uint8_t* b = static_cast<const uint8_t*>(buffer);
  // An empty pattern matches at the start of the buffer.
  if (patternLength <= 0) return b;
  for (int32_t i = 0; i + patternLength <= size; i++)
    if (memcmp(b + i, pattern, patternLength) == 0) return b + i;
  return nullptr;
}

const uint8_t* QKMemFindLast(const void* buffer, int32_t size, const void* pattern, int32_t patternLength) {
  const uint8_t* b = static_cast<const uint8_t*>(buffer);
  // An empty pattern matches at the end of the buffer, or at its start when the size is not
  // positive.
  if (patternLength <= 0) return b + (size > 0 ? size : 0);
  // Scans from the last start position that fits down to 0; a pattern longer than the buffer gives
  // a negative start, so no compare is made.
  for (int32_t i = size - patternLength; i >= 0; i--)
    if (memcmp(b + i, pattern, patternLength) == 0) return b + i;
  return nullptr;
}
