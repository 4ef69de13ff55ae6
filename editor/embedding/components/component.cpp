#include "editor/embedding/components/component.h"

#include <algorithm>
#include <cstring>

#include "platform/mfc/window.h"
#include "platform/win32/component_message.h"

namespace {

TComponentHost* gHost = nullptr;

intptr_t HostTransport(const char* sender, const char* target, long command, intptr_t a, intptr_t b, intptr_t c,
                       int post) {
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

void PostComponent(const char* target, int command, intptr_t a1, intptr_t a2, intptr_t a3) {
    auto request = std::make_unique<TComponentRequest>();
    request->target = target ? target : "";
    request->sender = "_none_";
    request->command = command;
    request->a1 = a1;
    request->a2 = a2;
    request->a3 = a3;
    // The host owns a request it takes; without a host nothing is sent and it goes here.
    if (CWnd* main = AfxGetMainWnd()) {
        if (main->PostMessage(kComponentMessage, kComponentPost, reinterpret_cast<LPARAM>(request.get())))
            request.release();
    } else if (gHost) {
        gHost->Queue(std::move(request));
    }
}

intptr_t SendComponentMessage(unsigned kind, TComponentRequest* request) {
    if (CWnd* main = AfxGetMainWnd())
        return main->SendMessage(kComponentMessage, kind, reinterpret_cast<LPARAM>(request));
    return gHost ? gHost->OnComponentMessage(kind, request) : 0;
}

TComponentHost::TComponentHost() {
    gHost = this;
    SetComponentTransport(HostTransport);
}

TComponentHost::~TComponentHost() {
    // From here on no call reaches a component, which may still unregister while being told.
    gHost = nullptr;
    SetComponentTransport(nullptr);
    fPosted.clear();
    std::vector<CVorrelsComponent*> told = fComponents;
    for (CVorrelsComponent* component : told)
        component->OnHostClosing();
}

TComponentHost* TComponentHost::Get() { return gHost; }

CVorrelsComponent* TComponentHost::Find(const char* name) const {
    for (CVorrelsComponent* component : fComponents)
        if (std::strcmp(component->GetName(), name ? name : "") == 0)
            return component;
    return nullptr;
}

intptr_t TComponentHost::OnComponentMessage(unsigned kind, TComponentRequest* request) {
    if (!request)
        return 0;
    auto* component = reinterpret_cast<CVorrelsComponent*>(request->a1);
    switch (kind) {
    case kComponentRegister:
        if (component && std::find(fComponents.begin(), fComponents.end(), component) == fComponents.end())
            fComponents.push_back(component);
        return 1;
    case kComponentUnregister:
        fComponents.erase(std::remove(fComponents.begin(), fComponents.end(), component), fComponents.end());
        return 1;
    case kComponentSend:
        if (CVorrelsComponent* target = Find(request->target))
            request->result = target->Dispatch(request->sender, request->command, request->a1, request->a2,
                                               request->a3);
        return 1;
    case kComponentPost: {
        // The posted request has arrived: it is run now and is the host's to delete.
        std::unique_ptr<TComponentRequest> posted(request);
        if (CVorrelsComponent* target = Find(posted->target))
            target->Dispatch(posted->sender, posted->command, posted->a1, posted->a2, posted->a3);
        return 1;
    }
    default:
        return 0;
    }
}

void TComponentHost::Queue(std::unique_ptr<TComponentRequest> request) {
    fPosted.push_back(std::move(request));
}

void TComponentHost::DispatchPosted() {
    while (!fPosted.empty()) {
        TComponentRequest* request = fPosted.front().release();
        fPosted.pop_front();
        OnComponentMessage(kComponentPost, request);
    }
}
