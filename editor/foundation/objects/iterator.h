#pragma once
// TIterator: the iterator base of the TObject containers. An iterator joins its container's
// ring of registered iterators on its first step and leaves it when it runs out, is stopped,
// reset or destroyed; a container that goes first invalidates the iterators still registered.

class TObject;
class TContainer;

class TIterator {
public:
    TIterator();
    TIterator(const TIterator&) = delete;
    TIterator& operator=(const TIterator&) = delete;
    // Concrete iterators call Stop in their own destructors, while GetContainer still answers.
    virtual ~TIterator();

    virtual void Reset();
    virtual TObject* Next();
    virtual TContainer* GetContainer() const;
    virtual int Invalidate();

    // Registers on the first call; answers 1 while the iterator is active.
    int Start();
    void Stop();
    int IsActive() const { return fStarted && !fFinished; }

protected:
    int fStarted;
    int fFinished;

private:
    friend class TContainer;
    TIterator* fNext;
    TIterator* fPrevious;
};

// Owns one iterator, so that it goes on every path out of a walk.
class TIteratorPtr {
public:
    TIteratorPtr() : fIterator(nullptr) {}
    TIteratorPtr(const TIteratorPtr&) = delete;
    TIteratorPtr& operator=(const TIteratorPtr&) = delete;
    ~TIteratorPtr() { delete fIterator; }

    TIterator* MakeFrom(TContainer* container, int reverse);
    TIterator* Get() const { return fIterator; }
    TIterator* operator->() const { return fIterator; }

private:
    TIterator* fIterator;
};
