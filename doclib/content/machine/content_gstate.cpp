// The graphics state: its defaults, q and Q, the line and matrix operators, paths and the
// colour operators with the colour spaces of the resources.

#include <string.h>

#include "doclib/content/machine/content_machine.h"
#include "doclib/include/qk_exceptions.h"

namespace {

// Every family starts black: all four values are zeroed and, for CMYK, the fourth becomes
// fixedOne, so gray gives 0, RGB 0 0 0 and CMYK 0 0 0 1.
void SetDeviceColor(PDContentColor* c, uint16_t family, uint16_t count) {
  *c = {family, count, {0, 0, 0, 0}};
  if (family == kColorCMYK) c->values[3] = fixedOne;
}

// Cal spaces fold into their device family, and ICCBased goes by its count, so 3 components give
// kColorRGB and 2 give kColorOther. Names not listed, such as Indexed, Separation, Lab or Pattern,
// give kColorOther.
uint16_t FamilyOf(QKAtom family, uint16_t components) {
  if (family == QKAtomFromString("DeviceGray") || family == QKAtomFromString("CalGray")) return kColorGray;
  if (family == QKAtomFromString("DeviceRGB") || family == QKAtomFromString("CalRGB")) return kColorRGB;
  if (family == QKAtomFromString("DeviceCMYK")) return kColorCMYK;
  if (family == QKAtomFromString("ICCBased")) return components == 1 ? kColorGray : components == 3 ? kColorRGB : components == 4 ? kColorCMYK : kColorOther;
  return kColorOther;
}

}  // namespace

// Zeroing first leaves every field not set below at zero: line cap and join, text depth, leading,
// spacing, rise and render mode. The CTM starts at the base matrix and the miter limit at 10. Both
// colours start as DeviceGray black, and trmStale marks the text-rendering matrix as out of date.
void PDContentGStateInitDefault(PDContentMachine* m, PDContentGState* g) {
  memset(g, 0, sizeof *g);
  g->ctm = m->baseMatrix;
  g->flatness = fixedOne;
  g->horizScale = fixedOne;
  g->miterLimit = 10 * fixedOne;
  g->lineWidth = fixedOne;
  g->fontIndex = kPDFontNone;
  g->textMatrix = {fixedOne, 0, 0, fixedOne, 0, 0};
  g->trmStale = 1;
  g->fillSpace = g->strokeSpace = QKAtomFromString("DeviceGray");
  g->fillComponents = g->strokeComponents = 1;
  SetDeviceColor(&g->fill, kColorGray, 1);
  SetDeviceColor(&g->stroke, kColorGray, 1);
}

// A missing Resources, a missing category or a missing entry all come back as the same null
// object.
ObxObj PDContentResource(PDContentMachine* m, const char* category, QKAtom name) {
  if (ObxObjGetType(m->resources) != ObxTypeDict) return ObxNewNull();
  ObxObj dict = ObxDictGet(m->resources, QKAtomFromString(category));
  if (ObxObjGetType(dict) != ObxTypeDict) return ObxNewNull();
  return ObxDictGet(dict, name);
}

uint16_t PDContentColorSpaceComponents(PDContentMachine* m, ObxObj space, QKAtom* family) {
  // A ColorSpace resource may name another; the chain is bounded.
  for (int hops = 0; hops < 8; hops++) {
    int32_t type = ObxObjGetType(space);
    if (type == ObxTypeName) {
      QKAtom n = ObxNameValue(space);
      *family = n;
      // Device names and their abbreviations G, RGB and CMYK rewrite family to the device name,
      // and the Cal names count as their device space. Pattern returns 0 with family left as
      // Pattern, which PDContentExecColor accepts.
      if (n == QKAtomFromString("DeviceGray") || n == QKAtomFromString("G") || n == QKAtomFromString("CalGray")) return *family = QKAtomFromString("DeviceGray"), 1;
      if (n == QKAtomFromString("DeviceRGB") || n == QKAtomFromString("RGB") || n == QKAtomFromString("CalRGB")) return *family = QKAtomFromString("DeviceRGB"), 3;
      if (n == QKAtomFromString("DeviceCMYK") || n == QKAtomFromString("CMYK")) return *family = QKAtomFromString("DeviceCMYK"), 4;
      if (n == QKAtomFromString("Pattern")) return 0;
      // Any other name is looked up as a ColorSpace resource and its value is walked on the next
      // hop, with family keeping the last name seen. A loop of resource names ends in 0.
      ObxObj r = PDContentResource(m, "ColorSpace", n);
      if (ObxObjGetType(r) == ObxTypeNull) return 0;
      space = r;
      continue;
    }
    if (type != ObxTypeArray || ObxArrayLength(space) < 1) return 0;
    ObxObj head = ObxArrayGet(space, 0);
    if (ObxObjGetType(head) != ObxTypeName) return 0;
    QKAtom n = ObxNameValue(head);
    *family = n;
    if (n == QKAtomFromString("CalGray") || n == QKAtomFromString("Indexed") || n == QKAtomFromString("I") || n == QKAtomFromString("Separation")) {
      if (n == QKAtomFromString("I")) *family = QKAtomFromString("Indexed");
      return 1;
    }
    if (n == QKAtomFromString("CalRGB") || n == QKAtomFromString("Lab")) return 3;
    // DeviceN counts the names in its second element, so [/DeviceN [/A /B] ...] gives 2. ICCBased
    // takes N from the stream's dictionary and accepts only 1, 3 or 4.
    if (n == QKAtomFromString("DeviceN")) {
      ObxObj names = ObxArrayGet(space, 1);
      return ObxObjGetType(names) == ObxTypeArray ? static_cast<uint16_t>(ObxArrayLength(names)) : 0;
    }
    if (n == QKAtomFromString("ICCBased")) {
      ObxObj s = ObxArrayGet(space, 1);
      if (ObxObjGetType(s) != ObxTypeStream) return 0;
      ObxObj count = ObxDictGet(ObxStreamDict(s), QKAtomFromString("N"));
      int32_t c = ObxObjGetType(count) == ObxTypeInteger ? ObxIntegerValue(count) : 0;
      return c == 1 || c == 3 || c == 4 ? static_cast<uint16_t>(c) : 0;
    }
    if (n == QKAtomFromString("Pattern")) return 0;
    // Any other head is walked as a name on the next hop, so [/DeviceRGB] gives 3.
    space = head;
  }
  return 0;
}

// The opcode sits in the two bytes before the cursor, because PDContentMachineExecuteAll has
// already read it. Its operands follow and are read in place.
void PDContentExecGState(PDContentMachine* m) {
  uint16_t op;
  memcpy(&op, &m->ops[m->cursor - 2], 2);
  PDContentGState* g = PDContentMachineGState(m);
  switch (op) {
    case kOpq: {
      // A q inside BT and ET is reported. PDContentMachineError raises unless an error procedure
      // is installed, and its answer is not checked, so the save still happens.
      if (g->textDepth == 1) PDContentMachineError(m, pageErrIllegalOpInTextObj, "q");
      // The limit counts the base state. The new top is a copy of the current state.
      if (m->gstack.size() >= static_cast<size_t>(kContentMaxGStateDepth)) QKRaise(genErrListOverflow);
      m->gstack.push_back(m->gstack.back());
      if ((m->report & kReportEnum) && m->enumProc(m, 6, 0, nullptr, m->clientData) == 0) m->clientStopped = 1;
      break;
    }
    case kOpQ:
      if (g->textDepth == 1) PDContentMachineError(m, pageErrIllegalOpInTextObj, "Q");
      // The entries below gstackBase are the machine's starting states, so an unmatched Q raises
      // instead of popping them.
      if (m->gstack.size() <= m->gstackBase) QKRaise(pageErrInvalidGRestore);
      m->gstack.pop_back();
      if ((m->report & kReportEnum) && m->enumProc(m, 7, 0, nullptr, m->clientData) == 0) m->clientStopped = 1;
      break;
    case kOpcm: {
      FixedMatrix t;
      t.a = PDContentRead32(m);
      t.b = PDContentRead32(m);
      t.c = PDContentRead32(m);
      t.d = PDContentRead32(m);
      t.h = PDContentRead32(m);
      t.v = PDContentRead32(m);
      FixedMatrixConcat(&g->ctm, &g->ctm, &t);  // t applied first
      g->trmStale = 1;
      break;
    }
    case kOpw: g->lineWidth = PDContentRead32(m); break;
    case kOpi: g->flatness = PDContentRead32(m); break;
    case kOpM: g->miterLimit = PDContentRead32(m); break;
    case kOpj: g->lineJoin = PDContentRead16(m); break;
    case kOpJ: g->lineCap = PDContentRead16(m); break;
    case kOpri: g->renderingIntent = PDContentRead16(m); break;
    // The dash takes eight bytes of the list, which are stepped over; the state keeps no dash.
    case kOpd: m->cursor += 8; break;
    case kOpgs: {
      // A missing ExtGState is reported and leaves the state unchanged. LW may be an integer
      // scaled to Fixed (LW 2 becomes 2 * fixedOne) or a Fixed taken as is. Font applies only when
      // it is a two-element array and a font table exists.
      QKAtom name = PDContentRead16(m);
      ObxObj ext = PDContentResource(m, "ExtGState", name);
      if (ObxObjGetType(ext) != ObxTypeDict) {
        PDContentMachineError(m, pageErrEGStateNotFound, QKAtomGetString(name));
        break;
      }
      g->extGState = name;
      ObxObj lw = ObxDictGet(ext, QKAtomFromString("LW"));
      if (ObxObjGetType(lw) == ObxTypeInteger) g->lineWidth = ObxIntegerValue(lw) * fixedOne;
      if (ObxObjGetType(lw) == ObxTypeFixed) g->lineWidth = ObxFixedValue(lw);
      ObxObj font = ObxDictGet(ext, QKAtomFromString("Font"));
      if (ObxObjGetType(font) == ObxTypeArray && ObxArrayLength(font) == 2 && m->fontTable != nullptr) {
        ObxObj size = ObxArrayGet(font, 1);
        g->fontIndex = PDFontFromObxObj(m->fontTable, ObxArrayGet(font, 0), nullptr);
        g->fontSize = ObxObjGetType(size) == ObxTypeFixed ? ObxFixedValue(size) : ObxIntegerValue(size) * fixedOne;
        g->trmStale = 1;
      }
      break;
    }
  }
}

void PDContentExecColor(PDContentMachine* m) {
  uint16_t op;
  memcpy(&op, &m->ops[m->cursor - 2], 2);
  PDContentGState* g = PDContentMachineGState(m);
  bool stroke = op == kOpCS || op == kOpG || op == kOpK || op == kOpRG || op == kOpSC || op == kOpSCN;
  PDContentColor* c = stroke ? &g->stroke : &g->fill;
  QKAtom* space = stroke ? &g->strokeSpace : &g->fillSpace;
  uint16_t* components = stroke ? &g->strokeComponents : &g->fillComponents;
  if (op == kOpcs || op == kOpCS) {
    QKAtom name = PDContentRead16(m);
    QKAtom family = name;
    ObxObj value = ObxNewName(m->obxDoc, 0, name);
    uint16_t n = PDContentColorSpaceComponents(m, value, &family);
    // A space that resolves to no components is reported and changes nothing. Pattern is the
    // exception: it is kept with 0 components and colour family kColorOther.
    if (n == 0 && family != QKAtomFromString("Pattern")) {
      PDContentMachineError(m, pageErrColorSpaceNotFound, QKAtomGetString(name));
      return;
    }
    *space = name;
    *components = n;
    SetDeviceColor(c, FamilyOf(family, n), n);
    return;
  }
  // After the opcode come a pattern name, a count n and the values as 32-bit Fixed numbers, read
  // into four slots. Slots past n stay zero, so rg 1 0 0 leaves the fourth at 0.
  PDContentRead16(m);  // the pattern name of scn and SCN
  uint16_t n = PDContentRead16(m);
  Fixed values[4] = {};
  for (uint16_t i = 0; i < n && i < 4; i++) values[i] = PDContentRead32(m);
  // g, rg and k also set the space, its count and the family. sc and scn keep the current space
  // and replace only the values and the count.
  switch (op) {
    case kOpg: case kOpG: *space = QKAtomFromString("DeviceGray"), *components = 1, c->family = kColorGray; break;
    case kOprg: case kOpRG: *space = QKAtomFromString("DeviceRGB"), *components = 3, c->family = kColorRGB; break;
    case kOpk: case kOpK: *space = QKAtomFromString("DeviceCMYK"), *components = 4, c->family = kColorCMYK; break;
  }
  c->count = n;
  memcpy(c->values, values, sizeof values);
}

void PDContentExecPath(PDContentMachine* m) {
  uint32_t record = static_cast<uint32_t>(PDContentRead32(m));
  if ((m->report & kReportEnum) && m->enumProc(m, 3, record, nullptr, m->clientData) == 0) m->clientStopped = 1;
}
