#pragma once
// Values read from the objects of a font dictionary, with what a bad file may hold in their
// place taken as the nearest sound value.

#include "doclib/include/obx_objects.h"

namespace font_values {

inline int32_t TypeOf(ObxObj o) { return ObxObjGetType(o); }
inline bool IsNumber(ObxObj o) { return TypeOf(o) == ObxTypeInteger || TypeOf(o) == ObxTypeFixed; }
// An integer beyond what a Fixed holds is taken as the nearest one it does hold.
inline Fixed FixedOf(ObxObj o) {
  if (TypeOf(o) != ObxTypeInteger) return ObxFixedValue(o);
  int64_t v = ObxIntegerValue(o);
  return Fixed((v > 32767 ? 32767 : v < -32768 ? -32768 : v) * 65536);
}
inline int32_t IntegerOf(ObxObj o) {
  return TypeOf(o) == ObxTypeInteger ? ObxIntegerValue(o) : ObxFixedValue(o) / 65536;
}
inline ObxObj Get(ObxObj dict, QKAtom key) {
  return TypeOf(dict) == ObxTypeDict ? ObxDictGet(dict, key) : ObxNewNull();
}

}  // namespace font_values
