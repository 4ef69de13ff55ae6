// The entry of Components/cindrel.so: the host runs it after loading the library and before
// unloading it; the site window's component lives in between.
#include "editor/embedding/components/component.h"
#include "site/window/component/vandrel_component.h"

extern "C" __attribute__((visibility("default"))) int TessaryComponentEntry(int attach) {
    if (!attach) {
        DeleteVandrelComponent();
        return 1;
    }
    CreateVandrelComponent();
    return IsComponentRegistered("Vandrel");
}
