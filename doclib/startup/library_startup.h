#pragma once
// The library's start-up configuration: what XPKInit copied of the start-up record.

#include "doclib/include/xpk_init.h"

struct XPKStartConfig {
  int32_t size;
  int32_t flags;
  void* module;
  char** resourceDirs;  // library copies
  int32_t resourceDirCount;
};

// Null while the library is stopped.
const XPKStartConfig* XPKGetStartConfig();
