/*
 * Base iterator bookkeeping: Start registers the iterator with its container on the first step,
 * and Stop unregisters it while it is still active. Both leave the flags marked finished, so
 * IsActive stays false until Reset.
 */
#include "editor/foundation/objects/iterator.h"

#include "editor/foundation/objects/container.h"

TIterator::TIterator() : fStarted(0), fFinished(0), fNext(nullptr), fPrevious(nullptr) {}

TIterator::~TIterator() {
    // A ring head, or an iterator whose subclass did not stop it: keep the ring whole.
    if (fNext && fNext != this) {
        fNext->fPrevious = fPrevious;
        fPrevious->fNext = fNext;
    }
}

void TIterator::Reset() {
    // Both flags are cleared after Stop so that the next Start registers again.
    Stop();
    fStarted = 0;
    fFinished = 0;
}

TObject* TIterator::Next() { return nullptr; }

TContainer* TIterator::GetContainer() const { return nullptr; }

int TIterator::Invalidate() {
    fStarted = 1;
    fFinished = 1;
    return 1;
}

int TIterator::Start() {
    if (!fStarted) {
        fStarted = 1;
        if (TContainer* container = GetContainer())
            container->AddIterator(this);
        else
            fFinished = 1;
    }
    return IsActive();
}

void TIterator::Stop() {
    if (IsActive()) {
        if (TContainer* container = GetContainer()) container->RemoveIterator(this);
    }
    fStarted = 1;
    fFinished = 1;
}

TIterator* TIteratorPtr::MakeFrom(TContainer* container, int reverse) {
    // The previous iterator goes first, so its destructor can unregister it before a new one
    // exists.
    delete fIterator;
    fIterator = nullptr;  // stays empty should MakeIterator throw
    if (container) fIterator = container->MakeIterator(reverse);
    return fIterator;
}
