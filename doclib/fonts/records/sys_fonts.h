#pragma once
// The list of installed system fonts.

#include "doclib/include/pd_sys_fonts.h"

struct QKPtrList;

// Null while system fonts are stopped.
QKPtrList* PDSysFontList();
