/*
 * Keeps written bytes in a heap block that Overflow grows, and reads them back once HoldAll has
 * set the read limit to every byte held.
 */
#include "editor/foundation/text/memory_buffer.h"

#include <stdint.h>

#include <algorithm>
#include <cstring>
#include <new>

TMemoryBuffer::TMemoryBuffer(int size, char* storage, int readLength)
{
    // A negative size also becomes 512.
    if (size <= 0)
        size = 512;
    this->size = size;
    block = storage ? storage : new char[size];
    SetStorage(size, block, readLength, 1);
    held = size_t(readLimit - start);
}

TMemoryBuffer::~TMemoryBuffer() { delete[] block; }

size_t TMemoryBuffer::Held() const
{
    // Writes advance the position without updating held, so the end of the data is the furthest of
    // the three.
    return std::max({held, size_t(position - start), size_t(readLimit - start)});
}

void TMemoryBuffer::HoldAll()
{
    held = Held();
    readLimit = start + held;
}

int TMemoryBuffer::Overflow(int c)
{
    // Nothing is held outside the block, so a flush request has nothing to do.
    if (c == -1)
        return 0;
    if (position < storageEnd) {
        *position++ = static_cast<char>(c);
        return c & 0xFF;
    }
    const size_t capacity = size_t(storageEnd - start);
    // Example: 512 bytes grow to max(768, 528) = 768, and 20 bytes grow to max(30, 36) = 36. At
    // the INT32_MAX cap there is no growth, and the byte is refused.
    const size_t grown = std::min<size_t>(std::max(capacity + capacity / 2, capacity + 16), INT32_MAX);
    if (grown <= capacity)
        return -1;
    char* bigger = new (std::nothrow) char[grown];
    if (bigger == nullptr)
        return -1;
    const size_t kept = Held();
    const size_t at = size_t(position - start);
    const size_t readable = size_t(readLimit - start);
    std::memcpy(bigger, start, kept);
    delete[] block;
    block = bigger;
    // SetStorage is given the old readable length, and then the position is put back at its old
    // offset.
    SetStorage(int(grown), block, int(readable), 1);
    position = start + at;
    held = kept;
    *position++ = static_cast<char>(c);
    return c & 0xFF;
}

int TMemoryBuffer::Underflow()
{
    HoldAll();
    return position < readLimit ? static_cast<unsigned char>(*position) : -1;
}

int32_t TMemoryBuffer::Seek(int32_t offset, int whence)
{
    HoldAll();
    const int64_t from = whence == 0 ? 0 : whence == 1 ? int64_t(position - start) : int64_t(held);
    const int64_t target = from + offset;
    if (target < 0 || target > int64_t(held))
        return -1;
    position = start + target;
    return static_cast<int32_t>(target);
}

void TMemoryBuffer::Rewind()
{
    HoldAll();
    position = start;
}
