#pragma once
// Text in the syntax that portable-document files and PostScript share, written to streams.
// Every writer raises obxErrWriteError when the stream takes fewer bytes than offered.

#include "doclib/include/qk_fixed.h"
#include "qk_streams.h"

void QKStmPutBytes(QKStm* stm, const void* bytes, int32_t count);
void QKStmPutString(QKStm* stm, const char* text);
void QKStmPutChar(QKStm* stm, int32_t byte);
void QKStmPutCR(QKStm* stm);
void QKStmPutNewline(QKStm* stm);
void QKStmPutSpace(QKStm* stm);
void QKStmPutLong(QKStm* stm, int32_t value);
void QKStmPutLongSpace(QKStm* stm, int32_t value);
void QKStmPutULong(QKStm* stm, uint32_t value);
void QKStmPutFixedNoSpace(QKStm* stm, Fixed value);
void QKStmPutFixed(QKStm* stm, Fixed value);
void QKStmPutHex(QKStm* stm, const void* bytes, int32_t count);
void QKStmPutHexString(QKStm* stm, const void* bytes, int32_t count);
void QKStmPutLiteralString(QKStm* stm, const void* bytes, int32_t count, bool raw, int32_t lineLimit);
void QKStmPutAtom(QKStm* stm, QKAtom atom);
void QKStmPutName(QKStm* stm, QKAtom atom, bool raw, bool noConversion);
void QKStmPutEscapedName(QKStm* stm, QKAtom atom);
// Directives %% %s %S %a %d %u %f, each taking one argument; a newline is written as CR LF.
// Returns 0, or -1 at a directive it does not define.
int32_t QKStmPrintf(QKStm* stm, const char* format, ...);

void QKFormatLong(int32_t value, char* buffer);
void QKFormatULong(uint32_t value, char* buffer);
// Not empty, and every byte printable and neither white space nor a delimiter of the syntax.
bool QKIsPlainName(const char* text);
const uint8_t* QKMemFind(const void* buffer, int32_t size, const void* pattern, int32_t patternLength);
const uint8_t* QKMemFindLast(const void* buffer, int32_t size, const void* pattern, int32_t patternLength);
