#pragma once
// A stream buffer over a growing heap block: what is written stays in memory, to be read back
// after Rewind or a Seek.

#include <stddef.h>

#include "editor/foundation/text/stream_buffer.h"

class TMemoryBuffer : public TStreamBuffer {
public:
    // size 0 means 512; without storage a block of size bytes is allocated. A given block must
    // come from new[]: the buffer owns it, and its first readLength bytes are the data.
    TMemoryBuffer(int size, char* storage = nullptr, int readLength = 0);
    ~TMemoryBuffer() override;

    // Grows the block by half (at least 16 bytes) and appends the byte; -1 when the block would
    // pass the 2 GB that stream offsets count, or cannot be had.
    int Overflow(int c) override;
    // Every byte held is readable, whether given, written at the end or written over.
    int Underflow() override;
    // Moves anywhere from the start to the end of the bytes held (whence 2 counts from that
    // end, as a file does); -1 beyond them, the position kept. Bytes written after a move
    // back replace the ones there and keep those after them.
    int32_t Seek(int32_t offset, int whence) override;

    // The bytes held: all that was given or written, however the position moved since.
    size_t GetLength() const { return Held(); }
    // Makes every byte held readable from the start.
    void Rewind();
    const char* GetData() const { return start; }

private:
    size_t Held() const;
    // Records the bytes held and opens them all for reading.
    void HoldAll();

    char* block;
    // The end of the bytes held when the buffer last looked; bytes written at the end since
    // lie before the position.
    size_t held;
};
