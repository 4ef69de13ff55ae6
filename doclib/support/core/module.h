#pragma once
// Loaded modules (shared objects) and their resources.

#include <stdint.h>

// A handle of dlopen; the process's main module is the handle of dlopen(null).
typedef void* QKModuleHandle;

QKModuleHandle QKLibraryModule();
QKModuleHandle QKMainModule();
// The module's file name into the buffer (the program's own path for the main module); false
// when it is not known or does not fit.
bool QKModuleFileName(QKModuleHandle module, char* buffer, int32_t size);
// The module the library reads its resources from: its own until start-up names another.
QKModuleHandle QKResourceModule();
void QKSetResourceModule(QKModuleHandle module);
