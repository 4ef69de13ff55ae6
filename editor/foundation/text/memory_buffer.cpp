#include "editor/foundation/text/memory_buffer.h"

#include <algorithm>
#include <cstring>

TMemoryBuffer::TMemoryBuffer(int size, char* storage, int readLength) {
    if (size <= 0)
        size = 512;
    this->size = size;
    block = storage ? storage : new char[size];
    SetStorage(size, block, readLength, 1);
}

TMemoryBuffer::~TMemoryBuffer() { delete[] block; }

int TMemoryBuffer::Overflow(int c) {
    // Nothing is held outside the block, so a flush request has nothing to do.
    if (c == -1)
        return 0;
    int written = static_cast<int>(position - start);
    int grown = std::max(written + written / 2, written + 16);
    char* bigger = new char[grown];
    std::memcpy(bigger, start, written);
    delete[] block;
    block = bigger;
    SetStorage(grown, block, 0, 1);
    position = start + written;
    *position++ = static_cast<char>(c);
    return c & 0xFF;
}

void TMemoryBuffer::Rewind() {
    readLimit = position;
    position = start;
}
