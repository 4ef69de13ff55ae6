// The load and unload of libbrevane.so.
#include "site/Kernel/brevane_component.h"

namespace {

__attribute__((constructor)) void Load() { BrevaneAttach(); }
__attribute__((destructor)) void Unload() { BrevaneDetach(); }

}  // namespace
