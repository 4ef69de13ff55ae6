#pragma once
// Error texts: the built-in tables, texts registered at run time and operating-system numbers.

#include "doclib/include/qk_exceptions.h"

typedef char* (*QKErrorStringProc)(QKErrorCode code, char* buffer, int32_t bufferSize);

// The library's own error-text procedure, installed by start-up.
char* QKErrorTextProc(QKErrorCode code, char* buffer, int32_t bufferSize);
// The procedure QKGetErrorString calls; null before start-up.
void QKSetErrorStringProc(QKErrorStringProc proc);
// The code's name ("genErrNoMemory"), or null for a code without a table row.
const char* QKErrorCodeName(QKErrorCode code);
