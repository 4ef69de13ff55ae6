#pragma once
// The content model's start count.

#include "doclib/include/pde_edit.h"

// The number of PDFEditInit calls not yet matched by PDFEditTerm.
int32_t PDFEditStartCount();
