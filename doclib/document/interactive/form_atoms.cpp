#include "doclib/document/interactive/form_atoms.h"

#include "doclib/include/qk_atoms.h"

namespace {

// In the order of PDFormAtomIndex.
const char* const kFormAtomNames[kPDFormAtomCount] = {
    "AC", "IX", "AP", "AI", "BG", "B", "BC", "BS", "Button", "Btn", "CA", "CheckBox", "Kids", "Ch",
    "CoBO", "CoBo", "ComboBox", "CoOb", "Courier-BoldOblique", "Courier-Bold", "Courier-Oblique",
    "Cour", "D", "DV", "DR", "NeedAppearances", "EwhFileSys", "N", "R", "ID", "FDF", "F", "ClrF",
    "SetF", "ClrFf", "Ff", "SetFf", "Flags", "Fields", "FRM", "FS", "FT", "HeBO", "HeBo",
    "Helvetica-BoldOblique", "Helvetica-Bold", "Helvetica-Oblique", "Helv", "HeOb", "I",
    "ImportData", "ListBox", "MK", "MaxLen", "Off", "On", "Opt", "OH", "Parent", "Q", "RadioButton",
    "ResetForm", "SetState", "S", "AcroForm", "AS", "Status", "SubmitForm", "Symb", "DA", "$On",
    "TiBI", "TiBo", "TiIt", "Times-BoldItalic", "Times-Bold", "Times-Italic", "Times-Roman", "TiRo",
    "T", "TI", "Tx", "U", "Unix", "URL", "V", "$Vo", "$Wa", "Widget", "ZaDb",
};

QKAtom gFormAtoms[kPDFormAtomCount];
bool gRegistered;

}  // namespace

void PDFormAtomsInit() {
  for (int i = 0; i < kPDFormAtomCount; ++i) gFormAtoms[i] = QKAtomFromString(kFormAtomNames[i]);
  gRegistered = true;
}

QKAtom PDFormAtom(PDFormAtomIndex index) { return gRegistered ? gFormAtoms[index] : QKAtomNone; }
