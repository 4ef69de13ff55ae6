#pragma once
// The component protocol: components register with the host under a name and reach each other
// through it with the request record of the component message (platform/win32/component_message.h).
// Synchronous calls answer the target's answer; a call no component takes, or any call while no
// host stands for the main window, answers 0.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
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
    // A queued call with this component's name as sender; the answer is lost.
    void Post(const char* target, int command, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0);
    const CString& GetName() const { return fName; }

private:
    CString fName;
};

// The queued call: the request is the host's, which deletes it after the target's Dispatch; the
// answer is lost. CallComponent (editor/foundation/services/component_call.h) is the
// synchronous one.
void PostComponent(const char* target, int command, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0);

// The entry point every component library exports: called with 1 after the library is loaded
// (it builds its components, which register) and with 0 before it is unloaded (it deletes them).
// At attach it answers non-zero when its components stand.
typedef int (*TComponentLibraryEntry)(int attach);
constexpr const char* kComponentLibraryEntry = "TessaryComponentEntry";
// 1 when the process's host has a component of the name registered.
int IsComponentRegistered(const char* name);

// Sends the component message to the main window and answers its result: the one road every
// request takes. While the program has no main window the host made in this process stands
// for it.
intptr_t SendComponentMessage(unsigned kind, TComponentRequest* request);

// The host side: the registered components in registration order, the handling of the
// component message and the component libraries. One host in the process at a time (the
// platform layer keeps it for every library); while it lives it is the component transport.
// A component that throws out of its Dispatch is stopped at the host: the failure is logged and
// the request answers 0, so nothing unwinds through the window procedure or a library border.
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

    // Loads every ".so" file of the folder by its full path, in name order, and runs its entry;
    // a file that does not load, has no entry or whose components do not stand is logged,
    // unloaded and skipped. The current folder is left as it is. Answers how many were loaded.
    int LoadComponentLibraries(const char* folder);
    // Loads one component library by its full path as above; non-zero when it was kept.
    int LoadComponentLibrary(const char* path);
    // Runs each loaded library's entry with 0 and unloads it, once, the last loaded first.
    void FreeComponentLibraries();
    unsigned long GetLibraryCount() const { return static_cast<unsigned long>(fLibraries.size()); }

    // The host standing for the main window, NULL when there is none.
    static TComponentHost* Get();

private:
    // The first component of the name, in registration order (names compared byte for byte).
    CVorrelsComponent* Find(const char* name) const;

    // The target's Dispatch behind the host's border.
    intptr_t DispatchTo(const TComponentRequest& request);

    std::vector<CVorrelsComponent*> fComponents;
    std::vector<void*> fLibraries;
    std::deque<std::unique_ptr<TComponentRequest>> fPosted;
};
