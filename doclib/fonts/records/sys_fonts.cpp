#include "doclib/fonts/records/sys_fonts.h"

#include "doclib/support/core/ptr_list.h"

namespace {

QKPtrList* gSysFonts;

}  // namespace

// The list fills as the font layer learns the installed fonts. There is no hidden window to
// make here: the platform measures and prints without a screen device context.
void PDSysFontInit() {
  if (gSysFonts == nullptr) gSysFonts = QKPtrListNew(0);
}

void PDSysFontTerm() {
  QKPtrListDestroy(gSysFonts);
  gSysFonts = nullptr;
}

QKPtrList* PDSysFontList() { return gSysFonts; }
