#pragma once
// TCommandContext, what a command tells the document it runs for: that it changed it.
// TSimpleCommandContext keeps the flag itself; documents have their own context.

#include "editor/foundation/objects/collectible.h"

class TCommandContext : public TCollectible {
public:
    // Commands call it with 1 when their action changed the document.
    virtual void SetModified(long modified) = 0;
    virtual long IsModified() = 0;
};

class TSimpleCommandContext : public TCommandContext {
public:
    TSimpleCommandContext() = default;
    TSimpleCommandContext(const TSimpleCommandContext& other) : TCommandContext(other), fModified(other.fModified) {}

    void SetModified(long modified) override { fModified = modified; }
    long IsModified() override { return fModified; }

private:
    long fModified = 0;
};
