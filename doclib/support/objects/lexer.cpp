/*
 * Splits the object syntax into tokens. A 257-entry class table, indexed one past the byte so that
 * end of stream (-1) has a slot, drives whitespace skipping, delimiters and the test of whether a
 * token is an integer, a real or a name. ObxLexGetToken fills a fixed text buffer and, for
 * strings, hands each full piece to a procedure; ObxReadToken supplies appendPiece when a document
 * is given, so the whole string collects in storage charged to that document and must be released
 * with ObxTokenFreeString. ObxReadTokenQuiet turns errors of system 2 into an end token.
 */
#include "doclib/support/objects/lexer.h"

#include <string.h>

#include "qk_atoms.h"
#include "doclib/support/core/fixed.h"
#include "doclib/support/io/stream.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

namespace {

// Short aliases so that classOf reads as sets of classes.
constexpr uint8_t D = kClassDelimiter, S = kClassSpace, H = kClassHex, O = kClassOctal, C = kClassEndsComment,
                  I = kClassInteger, R = kClassReal, X = kClassSingle;

// Digits 0 to 7 are hex, octal, integer and real; 8 and 9 drop octal; signs are integer and real;
// the dot is only real; letters outside a-f and A-F, and other bytes, get no class and so are
// plain token bytes.
constexpr uint8_t classOf(int32_t ch) {
  switch (ch) {
    case -1:
    case 0: return D | C | X;
    case ' ':
    case '\t': return D | S;
    case '\n':
    case '\r': return D | S | C;
    case '%':
    case '/': return D;
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': return D | X;
    case '+':
    case '-': return I | R;
    case '.': return R;
    default:
      if (ch >= '0' && ch <= '7') return H | O | I | R;
      if (ch == '8' || ch == '9') return H | I | R;
      if ((ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f')) return H;
      return 0;
  }
}

// Callers check the hex class first, so anything not a digit or lowercase letter is taken as A to
// F.
int32_t hexValue(int32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Adds one string byte to the text, handing full pieces to the piece procedure.
inline void addStringByte(ObxToken* t, int32_t byte, ObxPieceProc piece, ObxDoc* doc) {
  // With no procedure a full piece is dropped, so only the last partial piece remains in text.
  t->text[t->length++] = static_cast<char>(byte);
  if (t->length == kTokenPiece) {
    if (piece) piece(t, doc);
    t->length = 0;
  }
}

void readLiteralString(QKStm* s, ObxToken* t, ObxPieceProc piece, ObxDoc* doc) {
  // Unescaped parentheses nest: depth rises on each ( and only the ) that brings it back to 0 ends
  // the string, while the inner ones stay as bytes.
  int32_t depth = 1;
  for (;;) {
    int32_t c = QKStmGetByte(s);
    switch (c) {
      case -1: QKRaise(obxSynErrUnterminatedString);
      case '(': depth++; break;
      case ')':
        if (--depth == 0) return;
        break;
      // A bare CR or a CR LF pair inside the string becomes a single LF.
      case '\r': {
        int32_t next = QKStmGetByte(s);
        if (next != '\n') QKStmUnget(next, s);
        c = '\n';
        break;
      }
      case '\\': {
        c = QKStmGetByte(s);
        switch (c) {
          case -1: QKRaise(obxSynErrUnterminatedString);
          // A backslash before an end of line joins the lines and adds no byte.
          case '\r': {
            int32_t next = QKStmGetByte(s);
            if (next != '\n') QKStmUnget(next, s);
            continue;
          }
          case '\n': continue;
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          default:
            // Takes up to three octal digits, kept to 8 bits: \101 is 65 and \777 is 511 & 0xFF =
            // 255. Any other escaped byte, such as \(, is taken as itself without changing the
            // depth.
            if (ObxCharClass(c) & kClassOctal) {
              int32_t v = c - '0';
              for (int i = 0; i < 2; i++) {
                int32_t d = QKStmGetByte(s);
                if (!(ObxCharClass(d) & kClassOctal)) {
                  QKStmUnget(d, s);
                  break;
                }
                v = v * 8 + (d - '0');
              }
              c = v & 0xFF;
            }
            break;
        }
        break;
      }
      default: break;
    }
    addStringByte(t, c, piece, doc);
  }
}

void readHexString(QKStm* s, ObxToken* t, ObxPieceProc piece, ObxDoc* doc) {
  int32_t high = -1;
  for (;;) {
    int32_t c = QKStmGetByte(s);
    if (c == '>') break;
    uint8_t cls = ObxCharClass(c);
    // Whitespace between digits is ignored; end of stream or any other byte raises.
    if (c >= 0 && (cls & kClassSpace)) continue;
    if (c < 0 || !(cls & kClassHex)) QKRaise(obxSynErrBadCharInHexString);
    if (high < 0) {
      high = hexValue(c);
    } else {
      addStringByte(t, high << 4 | hexValue(c), piece, doc);
      high = -1;
    }
  }
  // An odd digit count pads the last nibble with 0, so <ABC> gives AB C0.
  if (high >= 0) addStringByte(t, high << 4, piece, doc);
}

void appendPiece(ObxToken* t, ObxDoc* doc) {
  int32_t old = t->accumulated ? t->accumulated->length : 0;
  int32_t length = old + t->length;
  // Refuses a string whose length plus 3 passes 65535, which keeps the length within the 16-bit
  // field it is stored in.
  if (length + 3 > 65535) {
    ObxTokenFreeString(doc, t);
    QKRaise(obxSynErrStringTooLong);
  }
  auto* grown = static_cast<ObxStringContents*>(t->accumulated ? QKrealloc(t->accumulated, ObxStringBytes(length))
                                                                : QKmalloc(ObxStringBytes(length)));
  if (grown == nullptr) {
    ObxTokenFreeString(doc, t);
    QKRaise(genErrNoMemory);
  }
  // Charges the document only for the growth, from ObxStringBytes(old) to ObxStringBytes(length),
  // or for the whole size the first time.
  ObxDocAccount(doc, static_cast<int32_t>(ObxStringBytes(length) - (t->accumulated ? ObxStringBytes(old) : 0)));
  memcpy(grown->bytes + old, t->text, t->length);
  grown->length = static_cast<uint16_t>(length);
  t->accumulated = grown;
}

}  // namespace

// Entry i holds the class of byte i - 1, so entry 0 is end of stream and entry 256 is byte 255.
const uint8_t kObxCharClass[257] = {
#define ROW(i) classOf((i) - 1)
#define ROW8(i) ROW(i), ROW(i + 1), ROW(i + 2), ROW(i + 3), ROW(i + 4), ROW(i + 5), ROW(i + 6), ROW(i + 7)
#define ROW64(i) ROW8(i), ROW8(i + 8), ROW8(i + 16), ROW8(i + 24), ROW8(i + 32), ROW8(i + 40), ROW8(i + 48), ROW8(i + 56)
    ROW64(0), ROW64(64), ROW64(128), ROW64(192), ROW(256)
#undef ROW64
#undef ROW8
#undef ROW
};

// Returns how many bytes of whitespace and comment came before the token. With skipComments a
// comment runs to CR, LF, a zero byte or the end, and its ending byte counts as skipped; without
// it, a % starts a token.
int32_t ObxLexGetToken(QKStm* s, bool skipComments, ObxPieceProc piece, ObxDoc* doc, ObxToken* t) {
  int32_t skipped = 0;
  int32_t c;
  for (;;) {
    c = QKStmGetByte(s);
    if (c >= 0 && (ObxCharClass(c) & kClassSpace)) {
      skipped++;
    } else if (c == '%' && skipComments) {
      do {
        skipped++;
        c = QKStmGetByte(s);
      } while (!(ObxCharClass(c) & kClassEndsComment));
      if (c < 0) break;
      skipped++;
    } else {
      break;
    }
  }
  t->length = 0;
  t->value = 0;
  if (c < 0) {
    t->kind = kTokenEnd;
    t->text[0] = 0;
    return skipped;
  }
  // << and >> are two-byte name tokens, told apart from the start of a hex string and from a lone
  // > by one byte of look-ahead.
  if (c == '(' || c == '<') {
    if (c == '<') {
      int32_t next = QKStmGetByte(s);
      if (next == '<') {
        t->kind = kTokenName;
        memcpy(t->text, "<<", 3);
        t->length = 2;
        return skipped;
      }
      QKStmUnget(next, s);
      t->kind = kTokenString;
      readHexString(s, t, piece, doc);
    } else {
      t->kind = kTokenString;
      readLiteralString(s, t, piece, doc);
    }
    t->text[t->length] = 0;
    return skipped;
  }
  if (c == '>') {
    int32_t next = QKStmGetByte(s);
    if (next == '>') {
      t->kind = kTokenName;
      memcpy(t->text, ">>", 3);
      t->length = 2;
      return skipped;
    }
    QKStmUnget(next, s);
  }
  t->kind = kTokenName;
  uint8_t all = 0xFF;
  // Delimiters such as [ are one-byte tokens; clearing all keeps them names.
  if (ObxCharClass(c) & kClassSingle) {
    t->text[t->length++] = static_cast<char>(c);
    all = 0;
  } else {
    // A comment token, read when comments are not skipped, runs on past further % signs but stops
    // at any other delimiter, a space included.
    bool comment = c == '%';
    for (;;) {
      // Decodes #xx in a token to one byte, so /A#20B reads as "/A B"; #00 is refused.
      if (c == '#') {
        int32_t h1 = QKStmGetByte(s);
        if (ObxCharClass(h1) & kClassHex) {
          int32_t h2 = QKStmGetByte(s);
          if (ObxCharClass(h2) & kClassHex) {
            c = hexValue(h1) << 4 | hexValue(h2);
            if (c == 0) QKRaise(obxSynErrBadName);
          } else {
            // The "#" stays; the digit after it is an ordinary byte of the token.
            QKStmUnget(h2, s);
            if (t->length == kTokenPiece - 1) QKRaise(obxSynErrTokenTooLong);
            t->text[t->length++] = '#';
            all &= ObxCharClass('#');
            c = h1;
          }
        } else {
          QKStmUnget(h1, s);
        }
      }
      // One byte is always kept back for the terminating zero.
      if (t->length == kTokenPiece - 1) QKRaise(obxSynErrTokenTooLong);
      t->text[t->length++] = static_cast<char>(c);
      all &= ObxCharClass(c);
      c = QKStmGetByte(s);
      if ((ObxCharClass(c) & kClassDelimiter) && !(comment && c == '%')) break;
    }
    // The delimiter that ended the token is pushed back for the next call.
    QKStmUnget(c, s);
  }
  t->text[t->length] = 0;
  // all is the AND of every byte's class, so -12 is an integer and 1.5 a real, while a token with
  // any byte outside those classes, like obj, stays a name.
  if (t->text[0] == '/') {
    t->kind = kTokenName;
  } else if (all & kClassInteger) {
    t->kind = kTokenInteger;
    QKParseLong(t->text, &t->value);
  } else if (all & kClassReal) {
    t->kind = kTokenFixed;
    t->value = CStringToFixed(t->text);
  }
  return skipped;
}

int32_t ObxReadToken(ObxDoc* doc, QKStm* s, bool skipComments, ObxToken* t, QKAtom* outAtom) {
  t->accumulated = nullptr;
  // With a document, every full piece goes to appendPiece and the last partial piece is appended
  // afterwards, so a string ends up whole in t->accumulated.
  int32_t skipped = ObxLexGetToken(s, skipComments, doc ? appendPiece : nullptr, doc, t);
  if (doc && t->kind == kTokenString) appendPiece(t, doc);
  if (outAtom) {
    // Names give their atom without the leading slash; keywords and delimiters, which are also
    // name tokens, give theirs as written.
    if (t->kind == kTokenName) *outAtom = QKAtomFromString(t->text[0] == '/' ? t->text + 1 : t->text);
    else *outAtom = QKAtomNone;
  }
  return skipped;
}

int32_t ObxReadTokenQuiet(ObxDoc* doc, QKStm* s, bool skipComments, ObxToken* t, QKAtom* outAtom) {
  volatile int32_t skipped = 0;
  QK_TRY
    skipped = ObxReadToken(doc, s, skipComments, t, outAtom);
  QK_CATCH
    if (QKErrorSystem(QK_ERROR_CODE) != 2) QK_RERAISE();
    // After a caught error, any partly gathered string is freed and the token reads as the end.
    ObxTokenFreeString(doc, t);
    t->kind = kTokenEnd;
    t->length = 0;
    t->text[0] = 0;
    if (outAtom) *outAtom = QKAtomNone;
  QK_END_TRY
  return skipped;
}

// Frees through the document with the size it was charged for, and clears the pointer so that a
// second call does nothing.
void ObxTokenFreeString(ObxDoc* doc, ObxToken* t) {
  if (t->accumulated == nullptr) return;
  ObxDocFreeContents(doc, t->accumulated, ObxStringBytes(t->accumulated->length));
  t->accumulated = nullptr;
}

// Returns false only at end of stream; otherwise it skips the rest of the line and every CR and LF
// after it, blank lines included, leaving the next byte unread.
bool ObxSkipLine(QKStm* s) {
  int32_t c = QKStmGetByte(s);
  if (c < 0) return false;
  while (c >= 0 && c != '\r' && c != '\n') c = QKStmGetByte(s);
  while (c == '\r' || c == '\n') c = QKStmGetByte(s);
  QKStmUnget(c, s);
  return true;
}
