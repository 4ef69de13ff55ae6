// The load and unload of Components/cindrel.so: its component lives while it is loaded.
#include "site/window/vandrel_component.h"

namespace {

__attribute__((constructor)) void Load() { CreateVandrelComponent(); }
__attribute__((destructor)) void Unload() { DeleteVandrelComponent(); }

}  // namespace
