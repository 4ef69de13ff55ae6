// A component library the host tests load. TEST_COMPONENT_KIND picks how it behaves:
// 1 registers "Echo", which answers command * 10 + a1 and calls "Tessary" back on command 9;
// 2 registers "Thrower", whose Dispatch throws; 3 has an entry that throws; 4 exports no entry;
// 5 builds its component but answers that it does not stand.
#include <stdexcept>

#include "editor/embedding/components/component.h"

namespace {

class CTestComponent : public CVorrelsComponent {
public:
    explicit CTestComponent(const char* name) : CVorrelsComponent(name) {}
    intptr_t Dispatch(const char*, int command, intptr_t a1, intptr_t a2, intptr_t) override {
#if TEST_COMPONENT_KIND == 2
        if (command == 1)
            throw std::runtime_error("the thrower's failure");
        throw 20001L;
#else
        if (command == 9)
            return CallComponent("Tessary", static_cast<long>(a1), a2);
        return command * 10 + a1;
#endif
    }
};

CTestComponent* gComponent = nullptr;

}  // namespace

#if TEST_COMPONENT_KIND != 4
extern "C" __attribute__((visibility("default"))) int TessaryComponentEntry(int attach) {
#if TEST_COMPONENT_KIND == 3
    throw std::runtime_error("the entry's failure");
#endif
    if (!attach) {
        delete gComponent;
        gComponent = nullptr;
        return 1;
    }
#if TEST_COMPONENT_KIND == 2
    gComponent = new CTestComponent("Thrower");
    return IsComponentRegistered("Thrower");
#else
    gComponent = new CTestComponent("Echo");
#if TEST_COMPONENT_KIND == 5
    return 0;
#else
    return IsComponentRegistered("Echo");
#endif
#endif
}
#endif
