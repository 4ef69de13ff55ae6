/*
 * Routes component requests through the main window's component message, or straight to the host
 * while there is no main window. Components register and unregister by sending their own address.
 * The host keeps the list and dispatches sends and posts to the first component of the target
 * name. It catches whatever a Dispatch or a library entry throws, so the failure becomes a log
 * line and an answer of 0. Posted requests are heap records whose ownership passes to the window's
 * message queue or the host's queue, or which are deleted when neither takes them.
 */
#include "editor/embedding/components/component.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "platform/mfc/window.h"
#include "platform/win32/component_message.h"
#include "platform/win32/log.h"
#include "platform/win32/module.h"

namespace {

// The process's host, as the platform layer keeps it for every library.
TComponentHost* CurrentHost() { return static_cast<TComponentHost*>(AfxGetComponentHost()); }

void LogComponentFailure(const std::string& what, const char* reason) {
    AfxLogWarning((what + ": " + (reason ? reason : "unknown failure")).c_str());
}

// The library's entry, run behind the host's border: what it throws is a failed attach.
int RunLibraryEntry(TComponentLibraryEntry entry, int attach, const std::string& path) {
    // Any throw maps to 0, so an entry that throws at attach counts as a refusal in
    // LoadComponentLibrary.
    try {
        return entry(attach);
    } catch (const std::exception& failure) {
        LogComponentFailure("component library " + path, failure.what());
    } catch (...) {
        LogComponentFailure("component library " + path, "its entry threw");
    }
    return 0;
}

intptr_t HostTransport(const char* sender, const char* target, long command, intptr_t a, intptr_t b, intptr_t c,
                       int post) {
    // The host's constructor installs this as the component transport. A non-zero post queues the
    // request and answers 0, since answers to posts are lost.
    if (post) {
        PostComponent(target, static_cast<int>(command), a, b, c);
        return 0;
    }
    TComponentRequest request;
    request.target = target ? target : "";
    request.sender = sender ? sender : "_none_";
    request.command = static_cast<int>(command);
    request.a1 = a;
    request.a2 = b;
    request.a3 = c;
    SendComponentMessage(kComponentSend, &request);
    return request.result;
}

}  // namespace

CVorrelsComponent::CVorrelsComponent(const char* name) : fName(name ? name : "") {
    TComponentRequest request;
    // The component's own address travels in a1; the host's handler reads it back as the pointer
    // to add.
    request.a1 = reinterpret_cast<intptr_t>(this);
    SendComponentMessage(kComponentRegister, &request);
}

CVorrelsComponent::~CVorrelsComponent() {
    TComponentRequest request;
    request.a1 = reinterpret_cast<intptr_t>(this);
    SendComponentMessage(kComponentUnregister, &request);
}

void CVorrelsComponent::OnHostClosing() {}

intptr_t CVorrelsComponent::Dispatch(const char*, int, intptr_t, intptr_t, intptr_t) { return 0; }

intptr_t CVorrelsComponent::Call(const char* target, int command, intptr_t a1, intptr_t a2, intptr_t a3) {
    TComponentRequest request;
    request.target = target ? target : "";
    request.sender = fName;
    request.command = command;
    request.a1 = a1;
    request.a2 = a2;
    request.a3 = a3;
    SendComponentMessage(kComponentSend, &request);
    return request.result;
}

namespace {

void PostRequest(const char* sender, const char* target, int command, intptr_t a1, intptr_t a2, intptr_t a3) {
    // The unique_ptr holds the request until a queue accepts it, so every path that does not hand
    // it over deletes it when this function returns.
    auto request = std::make_unique<TComponentRequest>();
    request->target = target ? target : "";
    request->sender = sender;
    request->command = command;
    request->a1 = a1;
    request->a2 = a2;
    request->a3 = a3;
    // The host owns a request it takes; without a host nothing is sent and it goes here.
    if (CWnd* main = AfxGetMainWnd()) {
        // Released only after PostMessage succeeds, because the handler then owns and deletes it;
        // a failed post deletes it here.
        if (main->PostMessage(kComponentMessage, kComponentPost, reinterpret_cast<LPARAM>(request.get())))
            request.release();
    } else if (TComponentHost* host = CurrentHost()) {
        host->Queue(std::move(request));
    }
}

}  // namespace

void CVorrelsComponent::Post(const char* target, int command, intptr_t a1, intptr_t a2, intptr_t a3) {
    PostRequest(fName, target, command, a1, a2, a3);
}

void PostComponent(const char* target, int command, intptr_t a1, intptr_t a2, intptr_t a3) {
    PostRequest("_none_", target, command, a1, a2, a3);
}

intptr_t SendComponentMessage(unsigned kind, TComponentRequest* request) {
    if (CWnd* main = AfxGetMainWnd())
        return main->SendMessage(kComponentMessage, kind, reinterpret_cast<LPARAM>(request));
    TComponentHost* host = CurrentHost();
    // With neither a main window nor a host the request goes unhandled and the answer is 0.
    return host ? host->OnComponentMessage(kind, request) : 0;
}

TComponentHost::TComponentHost() {
    // Makes this host the one the platform layer hands out and routes component calls through
    // HostTransport.
    AfxSetComponentHost(this);
    SetComponentTransport(HostTransport);
}

TComponentHost::~TComponentHost() {
    // From here on no call reaches a component, which may still unregister while being told.
    if (CurrentHost() == this) {
        AfxSetComponentHost(nullptr);
        SetComponentTransport(nullptr);
    }
    fPosted.clear();
    // The copy keeps the loop valid if the list changes during the notifications.
    std::vector<CVorrelsComponent*> told = fComponents;
    for (CVorrelsComponent* component : told)
        component->OnHostClosing();
    fComponents.clear();
    // Libraries are freed last, so their detach entries run after every component has been told.
    FreeComponentLibraries();
}

TComponentHost* TComponentHost::Get() { return CurrentHost(); }

int IsComponentRegistered(const char* name) {
    TComponentHost* host = CurrentHost();
    return host && host->HasComponent(name) ? 1 : 0;
}

CVorrelsComponent* TComponentHost::Find(const char* name) const {
    // A null name is compared as the empty string.
    for (CVorrelsComponent* component : fComponents)
        if (std::strcmp(component->GetName(), name ? name : "") == 0)
            return component;
    return nullptr;
}

intptr_t TComponentHost::OnComponentMessage(unsigned kind, TComponentRequest* request) {
    if (!request)
        return 0;
    // A posted request is the host's to delete, whether or not a component takes it.
    std::unique_ptr<TComponentRequest> posted(kind == kComponentPost ? request : nullptr);
    // Cleared first so that every path which handles nothing leaves 0 in result.
    request->result = 0;
    // Meaningful only for register and unregister; for sends and posts a1 is a plain argument and
    // the search result is unused.
    auto* component = reinterpret_cast<CVorrelsComponent*>(request->a1);
    auto found = std::find(fComponents.begin(), fComponents.end(), component);
    switch (kind) {
    case kComponentRegister:
        // A null or already listed component is not added; result stays 0, but the message still
        // counts as handled.
        if (component && found == fComponents.end()) {
            fComponents.push_back(component);
            request->result = 1;
        }
        return 1;
    case kComponentUnregister:
        if (found != fComponents.end()) {
            fComponents.erase(found);
            request->result = 1;
        }
        return 1;
    case kComponentSend:
    case kComponentPost:
        request->result = DispatchTo(*request);
        return 1;
    default:
        // Unknown kinds are left unhandled and answer 0.
        return 0;
    }
}

intptr_t TComponentHost::DispatchTo(const TComponentRequest& request) {
    CVorrelsComponent* target = Find(request.target);
    if (!target)
        return 0;
    // Example: target "Echo" with command 3 gives the text component "Echo" failed command 3.
    const std::string what = std::string("component \"") + static_cast<const char*>(request.target) +
                             "\" failed command " + std::to_string(request.command);
    try {
        return target->Dispatch(request.sender, request.command, request.a1, request.a2, request.a3);
    } catch (const std::exception& failure) {
        LogComponentFailure(what, failure.what());
    } catch (long code) {
        // A thrown long is logged as its number, for example "error 20001".
        LogComponentFailure(what, ("error " + std::to_string(code)).c_str());
    } catch (...) {
        LogComponentFailure(what, "it threw");
    }
    return 0;
}

int TComponentHost::LoadComponentLibraries(const char* folder) {
    // Counts only the files LoadComponentLibrary kept; failures are logged there and skipped.
    int loaded = 0;
    for (const std::string& path : AfxListModules(folder, ".so"))
        loaded += LoadComponentLibrary(path.c_str()) ? 1 : 0;
    return loaded;
}

int TComponentHost::LoadComponentLibrary(const char* path) {
    const std::string name = path ? path : "";
    std::string error;
    // The platform call fills in the error text, which is logged when the load fails.
    HMODULE module = AfxLoadModule(path, &error);
    if (!module) {
        LogComponentFailure("component library " + name + " not loaded", error.c_str());
        return 0;
    }
    auto entry = reinterpret_cast<TComponentLibraryEntry>(AfxGetModuleEntry(module, kComponentLibraryEntry));
    if (!entry) {
        LogComponentFailure("component library " + name + " not loaded", "it has no component entry");
        AfxFreeModule(module);
        return 0;
    }
    // An attach answer of 0, or a throw, means the library's components did not stand.
    if (!RunLibraryEntry(entry, 1, name)) {
        LogComponentFailure("component library " + name + " not loaded", "its components did not register");
        // The detach call lets the library delete whatever components it did build before the
        // module is unloaded.
        RunLibraryEntry(entry, 0, name);
        AfxFreeModule(module);
        return 0;
    }
    fLibraries.push_back(module);
    return 1;
}

void TComponentHost::FreeComponentLibraries() {
    while (!fLibraries.empty()) {
        // Popped before the detach entry runs, so the list no longer holds the module while its
        // components are deleted; the last loaded library is freed first.
        HMODULE module = fLibraries.back();
        fLibraries.pop_back();
        if (auto entry = reinterpret_cast<TComponentLibraryEntry>(AfxGetModuleEntry(module, kComponentLibraryEntry)))
            RunLibraryEntry(entry, 0, "being freed");
        AfxFreeModule(module);
    }
}

void TComponentHost::Queue(std::unique_ptr<TComponentRequest> request) {
    fPosted.push_back(std::move(request));
}

void TComponentHost::DispatchPosted() {
    // Requests queued while these run are added at the back and run in the same loop.
    while (!fPosted.empty()) {
        // Released from the queue because OnComponentMessage takes ownership of a posted request
        // and deletes it.
        TComponentRequest* request = fPosted.front().release();
        fPosted.pop_front();
        OnComponentMessage(kComponentPost, request);
    }
}
