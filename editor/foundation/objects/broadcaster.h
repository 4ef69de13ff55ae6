#pragma once
// Change notification by numbered messages. Each side keeps a list of the other, so either
// may be destroyed first. Message 10000 announces that a broadcaster is going away (its
// parameter is the broadcaster) and is delivered whatever the flags say.

#include "editor/foundation/objects/list.h"

class MBroadcaster;

enum : long { kBroadcasterDying = 10000 };

class MListener {
public:
    MListener();
    // Registrations are not copied.
    MListener(const MListener& other);
    MListener& operator=(const MListener&) = delete;
    virtual ~MListener();

    virtual void ListenToMessage(long message, void* param) = 0;

    // These two touch only the listener's own list; MBroadcaster keeps both lists in step.
    void AddBroadcaster(MBroadcaster* b);
    void RemoveBroadcaster(MBroadcaster* b);

    // While 0 the listener is told nothing but kBroadcasterDying.
    int fListening;

private:
    friend class MBroadcaster;
    TList fBroadcasters;
};

class MBroadcaster {
public:
    MBroadcaster();
    MBroadcaster(const MBroadcaster& other);
    MBroadcaster& operator=(const MBroadcaster&) = delete;
    virtual ~MBroadcaster();

    // A NULL listener throws long 2; a listener already present is not added again.
    void AddListener(MListener* l);
    void RemoveListener(MListener* l);
    void BroadcastMessage(long message, void* param);

    // While 0 the broadcaster sends nothing but kBroadcasterDying.
    int fBroadcasting;

private:
    // A broadcast under way: the index of the listener it tells next. RemoveListener moves it
    // down with the listeners, so that no one is passed over.
    struct TWalk {
        unsigned long next;
        TWalk* outer;
    };

    TList fListeners;
    TWalk* fWalks;  // innermost broadcast first
};
