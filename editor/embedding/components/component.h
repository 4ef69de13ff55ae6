#pragma once
// The component protocol: components register with the host under a name and reach each other
// through it with the request record of the component message (platform/win32/component_message.h).
// Synchronous calls answer the target's answer; a call no component takes, or any call while no
// host stands for the main window, answers 0.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "editor/foundation/services/component_call.h"
#include "platform/win32/cstring.h"

class CVorrelsComponent;

// The lParam of the component message.
struct TComponentRequest {
    CString target;
    CString sender;  // "_none_" for the calls that name no sender
    int command = 0;
    intptr_t a1 = 0;  // the component itself when it registers or unregisters
    intptr_t a2 = 0;
    intptr_t a3 = 0;
    intptr_t result = 0;
};

class CVorrelsComponent {
public:
    // Registers with the host, when there is one.
    explicit CVorrelsComponent(const char* name);
    // Unregisters.
    virtual ~CVorrelsComponent();
    CVorrelsComponent(const CVorrelsComponent&) = delete;
    CVorrelsComponent& operator=(const CVorrelsComponent&) = delete;

    // Told once when the host's main window goes away.
    virtual void OnHostClosing();
    // Answers intptr_t: an answer may be an address (the editor's settings record).
    virtual intptr_t Dispatch(const char* sender, int command, intptr_t a1, intptr_t a2, intptr_t a3);

    // A synchronous call with this component's name as sender.
    intptr_t Call(const char* target, int command, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0);
    const CString& GetName() const { return fName; }

private:
    CString fName;
};

// The queued call: the request is the host's, which deletes it after the target's Dispatch; the
// answer is lost. CallComponent (editor/foundation/services/component_call.h) is the
// synchronous one.
void PostComponent(const char* target, int command, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0);

// Sends the component message to the main window and answers its result: the one road every
// request takes. While the program has no main window the host made in this process stands
// for it.
intptr_t SendComponentMessage(unsigned kind, TComponentRequest* request);

// The host side: the registered components in registration order and the handling of the
// component message. One host at a time; while it lives it is the component transport.
class TComponentHost {
public:
    TComponentHost();
    // Tells every component once (OnHostClosing); calls are refused afterwards.
    ~TComponentHost();
    TComponentHost(const TComponentHost&) = delete;
    TComponentHost& operator=(const TComponentHost&) = delete;

    // The main window's handler of the component message (kind is its wParam, request its
    // lParam). A posted request is run when it arrives and then deleted.
    intptr_t OnComponentMessage(unsigned kind, TComponentRequest* request);
    // Without a main window a posted request waits here for DispatchPosted.
    void Queue(std::unique_ptr<TComponentRequest> request);
    // Runs the queued requests in the order they were posted, as the message loop would.
    void DispatchPosted();
    unsigned long GetComponentCount() const { return static_cast<unsigned long>(fComponents.size()); }
    // A component of the name is registered.
    bool HasComponent(const char* name) const { return Find(name) != nullptr; }

    // The host standing for the main window, NULL when there is none.
    static TComponentHost* Get();

private:
    // The first component of the name, in registration order (names compared byte for byte).
    CVorrelsComponent* Find(const char* name) const;

    std::vector<CVorrelsComponent*> fComponents;
    std::deque<std::unique_ptr<TComponentRequest>> fPosted;
};
