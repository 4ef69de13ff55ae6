#pragma once
// TKeyHandler, what a manager hands its key strokes to. This one handles no key; text editing
// installs a maker of the key handlers that type, move the caret and select.

#include <cstdint>

class TManagerElement;

class TKeyHandler {
public:
    explicit TKeyHandler(TManagerElement* manager) : fManager(manager) {}
    virtual ~TKeyHandler() = default;

    // A new handler of the same kind; the manager that copies it binds it to itself.
    virtual TKeyHandler* Copy() const { return new TKeyHandler(*this); }
    // Answers whether the key was handled.
    virtual int HandleKey(int32_t, int32_t) { return 0; }

    TManagerElement* GetManager() const { return fManager; }
    void SetManager(TManagerElement* manager) { fManager = manager; }

    using Maker = TKeyHandler* (*)(TManagerElement* manager);
    static void InstallMaker(Maker maker) { Slot() = maker; }
    // A new handler bound to the manager, from the installed maker when there is one.
    static TKeyHandler* Make(TManagerElement* manager) {
        return Slot() ? Slot()(manager) : new TKeyHandler(manager);
    }

protected:
    TKeyHandler(const TKeyHandler&) = default;

private:
    static Maker& Slot() {
        static Maker installed = nullptr;
        return installed;
    }

    TManagerElement* fManager;
};
