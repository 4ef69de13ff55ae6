#include "editor/foundation/broadcaster.h"

MListener::MListener() : fListening(1), fBroadcasters(3) {}

MListener::MListener(const MListener& other) : fListening(other.fListening), fBroadcasters(3) {}

MListener::~MListener() {
    for (unsigned long i = fBroadcasters.GetCount(); i > 0; --i) {
        // RemoveListener also takes the broadcaster out of our list.
        unsigned long last = fBroadcasters.GetCount();
        if (last == 0) break;
        if (i > last) i = last;
        static_cast<MBroadcaster*>(fBroadcasters.GetAt(i - 1))->RemoveListener(this);
    }
}

void MListener::AddBroadcaster(MBroadcaster* b) { fBroadcasters.Append(b); }

void MListener::RemoveBroadcaster(MBroadcaster* b) {
    int found;
    unsigned long index = fBroadcasters.FindIndexOf(b, found);
    if (found) fBroadcasters.RemoveAt(index);
}

MBroadcaster::MBroadcaster() : fBroadcasting(1), fListeners(3) {}

MBroadcaster::MBroadcaster(const MBroadcaster& other) : fBroadcasting(other.fBroadcasting), fListeners(3) {}

MBroadcaster::~MBroadcaster() {
    BroadcastMessage(kBroadcasterDying, this);
    for (unsigned long i = fListeners.GetCount(); i > 0; --i)
        static_cast<MListener*>(fListeners.GetAt(i - 1))->RemoveBroadcaster(this);
}

void MBroadcaster::AddListener(MListener* l) {
    if (!l) throw 2L;
    int found;
    fListeners.FindIndexOf(l, found);
    if (found) return;
    fListeners.Append(l);
    l->AddBroadcaster(this);
}

void MBroadcaster::RemoveListener(MListener* l) {
    int found;
    unsigned long index = fListeners.FindIndexOf(l, found);
    if (!found) return;
    l->RemoveBroadcaster(this);
    fListeners.RemoveAt(index);
}

void MBroadcaster::BroadcastMessage(long message, void* param) {
    if (!fBroadcasting && message != kBroadcasterDying) return;
    // By index over the live list, so that handlers may add and remove listeners: one added
    // goes to the end and is told too. When the listener just told is no longer at its index
    // (it or one before it was removed), the one now there has not been told yet, so the index
    // stays; stepping on would pass it over.
    for (unsigned long i = 0; i < fListeners.GetCount();) {
        MListener* l = static_cast<MListener*>(fListeners.GetAt(i));
        if (l->fListening || message == kBroadcasterDying) l->ListenToMessage(message, param);
        if (i < fListeners.GetCount() && fListeners.GetAt(i) == l) ++i;
    }
}
