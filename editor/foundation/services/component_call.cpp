#include "editor/foundation/services/component_call.h"

#include <map>
#include <string>

#include "platform/win32/component_message.h"

namespace {
std::map<std::string, TComponentDispatch>& Components() {
    static std::map<std::string, TComponentDispatch> components;
    return components;
}
}  // namespace

void RegisterComponent(const char* name, TComponentDispatch dispatch) {
    if (name && dispatch)
        Components()[name] = dispatch;
}

void UnregisterComponent(const char* name) {
    if (name)
        Components().erase(name);
}

intptr_t CallComponent(const char* target, long command, intptr_t a, intptr_t b, intptr_t c) {
    if (TComponentTransport transport = GetComponentTransport())
        return transport("_none_", target, command, a, b, c, 0);
    auto found = target ? Components().find(target) : Components().end();
    return found == Components().end() ? 0 : found->second(command, a, b, c);
}

// The transport is the process's, kept by the platform layer that every library shares: a
// library's calls reach the program's host.
void SetComponentTransport(TComponentTransport transport) { AfxSetComponentTransport(transport); }

TComponentTransport GetComponentTransport() { return AfxGetComponentTransport(); }
