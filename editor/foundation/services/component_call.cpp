#include "editor/foundation/services/component_call.h"

#include <map>
#include <string>

#include "editor/foundation/urls/url_handle.h"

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
    auto found = target ? Components().find(target) : Components().end();
    return found == Components().end() ? 0 : found->second(command, a, b, c);
}

void NotifySiteOfFile(int code, const TURLHandle& url) {
    std::string copy;
    try {
        const char* path = url.GetAsFilename(1);
        copy = path ? path : "";
    } catch (long) {
        // A name too long to build names no file the site knows.
    }
    if (copy.empty())
        return;
    CallComponent("Vandrel", kSiteFileNoticeCommand, code, reinterpret_cast<intptr_t>(copy.c_str()));
}
