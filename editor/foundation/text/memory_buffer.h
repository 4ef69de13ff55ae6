#pragma once
// A stream buffer over a heap block that it owns and grows by half while written.

#include "editor/foundation/text/stream_buffer.h"

class TMemoryBuffer : public TStreamBuffer {
public:
    // size 0 means 512; without storage a block of size bytes is allocated. A given block must
    // come from new[]: the buffer owns it.
    TMemoryBuffer(int size, char* storage = nullptr, int readLength = 0);
    ~TMemoryBuffer() override;

    int Overflow(int c) override;

    int GetLength() const { return static_cast<int>(readLimit - start); }
    // Turns the written bytes into the read area.
    void Rewind();
    const char* GetData() const { return start; }

private:
    char* block;
};
