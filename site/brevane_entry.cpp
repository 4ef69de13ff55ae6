// The load and unload of libbrevane.so, and its entry as a component library: the program
// loads it by its full path, and a component library that links it finds it loaded.
#include "site/Kernel/brevane_component.h"

namespace {

__attribute__((constructor)) void Load() { BrevaneAttach(); }
__attribute__((destructor)) void Unload() { BrevaneDetach(); }

}  // namespace

// The component was made at load; it stands when it registered with the host.
extern "C" __attribute__((visibility("default"))) int TessaryComponentEntry(int attach) {
    return attach ? IsComponentRegistered("Brevane") : 1;
}
