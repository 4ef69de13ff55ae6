#include "editor/foundation/objects/broadcaster.h"

#include "editor/foundation/objects/thrown_codes.h"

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

MBroadcaster::MBroadcaster() : fBroadcasting(1), fListeners(3), fWalks(nullptr) {}

MBroadcaster::MBroadcaster(const MBroadcaster& other)
    : fBroadcasting(other.fBroadcasting), fListeners(3), fWalks(nullptr) {}

MBroadcaster::~MBroadcaster() {
    BroadcastMessage(kBroadcasterDying, this);
    for (unsigned long i = fListeners.GetCount(); i > 0; --i)
        static_cast<MListener*>(fListeners.GetAt(i - 1))->RemoveBroadcaster(this);
}

void MBroadcaster::AddListener(MListener* l) {
    if (!l) throw kThrownUnsupportedOrOutOfRange;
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
    for (TWalk* walk = fWalks; walk; walk = walk->outer)
        if (index < walk->next) --walk->next;
}

void MBroadcaster::BroadcastMessage(long message, void* param) {
    if (!fBroadcasting && message != kBroadcasterDying) return;
    // By index over the live list, so that handlers may add and remove listeners: one added
    // goes to the end and is told too; removals move the walk's index with the listeners.
    TWalk walk{0, fWalks};
    fWalks = &walk;
    struct TUnlink {
        TWalk*& walks;
        ~TUnlink() { walks = walks->outer; }
    } unlink{fWalks};
    while (walk.next < fListeners.GetCount()) {
        MListener* l = static_cast<MListener*>(fListeners.GetAt(walk.next++));
        if (l->fListening || message == kBroadcasterDying) l->ListenToMessage(message, param);
        // One that took itself out and came back while told is not told again at once.
        if (walk.next < fListeners.GetCount() && fListeners.GetAt(walk.next) == l) ++walk.next;
    }
}
