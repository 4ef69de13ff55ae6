#pragma once
// The built-in tables of error names and texts, one per error system.

#include <stdint.h>

struct QKErrorTableRow {
  const char* name;
  const char* text;
  int32_t osNumber = 0;  // system 13 only: the operating-system number the row stands for
};

struct QKErrorTable {
  uint32_t system;
  const QKErrorTableRow* rows;
  uint32_t count;
};

// Null for the systems without a table (12, 14, 15, 17 and above).
const QKErrorTable* QKErrorTableOfSystem(uint32_t system);
