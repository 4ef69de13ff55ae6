/*
 * Buffers the bytes of one link in a stream chain: storage runs from start to storageEnd, readable
 * bytes lie between position and readLimit, and baseOffset is the stream offset of start. Reads
 * refill through Underflow and ReadRaw, and writes gather before position and leave through
 * Overflow and WriteRaw. By default both raw calls go to the next buffer, which this one owns.
 * Storage is allocated from size on first use, and in character mode storage is bypassed and each
 * character goes through the Do hooks or the next buffer.
 */
#include "editor/foundation/text/stream_buffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr int kDefaultSize = 512;
}

TStreamBuffer::TStreamBuffer()
    : next(nullptr), start(nullptr), readLimit(nullptr), storageEnd(nullptr), position(nullptr),
      baseOffset(0), externalStorage(0), openError(0), size(kDefaultSize), characterMode(0) {}

TStreamBuffer::TStreamBuffer(int size, char* storage, int readLength, int external) : TStreamBuffer() {
    this->size = size;
    if (storage)
        SetStorage(size, storage, readLength, external);
}

TStreamBuffer::~TStreamBuffer() {
    if (!externalStorage)
        delete[] start;
    delete next;
}

// Owned storage is freed first. A nonzero size with null storage is allocated here and owned
// whatever external says, while size 0 leaves the buffer unbuffered. readLength is clamped into
// 0..newSize, so with 16 bytes a readLength of 20 makes all 16 readable and -3 makes none.
void TStreamBuffer::SetStorage(int newSize, char* storage, int readLength, int external) {
    if (!externalStorage)
        delete[] start;
    externalStorage = external;
    if (newSize != 0 && !storage) {
        storage = new char[newSize];
        externalStorage = 0;
    }
    start = position = storage;
    storageEnd = storage ? storage + newSize : storage;
    readLimit = storage ? storage + std::clamp(readLength, 0, newSize) : storage;
    baseOffset = 0;
}

void TStreamBuffer::AllocateIfNeeded() {
    if (!start && size > 0)
        SetStorage(size, nullptr, 0, 0);
}

int32_t TStreamBuffer::GetOffset() const {
    if (characterMode && next)
        return next->GetOffset();
    // Example: baseOffset 1024 with position 10 past start answers 1034.
    return baseOffset + static_cast<int32_t>(position - start);
}

// No byte is stored back: the cursor steps over the byte still held, or at the start of storage it
// seeks one byte back instead; at offset 0 nothing moves.
void TStreamBuffer::PutBack(int) {
    if (position > start)
        --position;
    else if (GetOffset() > 0)
        Seek(-1, 1);
}

int TStreamBuffer::Underflow() {
    if (characterMode)
        return next ? next->Underflow() : -1;
    AllocateIfNeeded();
    if (!start) {
        // Unbuffered: nothing can be held, so a refill is only a probe of the device.
        return -1;
    }
    // Bytes written and not yet flushed lie before position; they go to the device first, and
    // a buffer that keeps them (memory) has no read data until it is rewound.
    if (position > readLimit) {
        Overflow(-1);
        if (position > readLimit)
            return -1;
    }
    // Unread bytes slide to the front and baseOffset grows by the consumed count, so GetOffset is
    // unchanged. With 512 held and position at start+500, 12 are kept and up to 500 more are read
    // after them.
    int kept = static_cast<int>(readLimit - position);
    int consumed = static_cast<int>(position - start);
    if (kept > 0 && position != start)
        std::memmove(start, position, kept);
    int room = static_cast<int>(storageEnd - start) - kept;
    int got = room > 0 ? ReadRaw(start + kept, room) : 0;
    // A failed or empty read still leaves the kept bytes readable; the stream ends only when none
    // remain.
    if (got <= 0) {
        if (kept == 0)
            return -1;
        got = 0;
    }
    baseOffset += consumed;
    position = start;
    readLimit = start + kept + got;
    // Answered as 0..255 without consuming it, so -1 stays distinct from byte 0xFF.
    return static_cast<unsigned char>(*start);
}

int TStreamBuffer::Overflow(int c) {
    if (characterMode)
        return next ? next->Overflow(c) : -1;
    AllocateIfNeeded();
    if (!start) {
        if (c == -1)
            return 0;
        char byte = static_cast<char>(c);
        return WriteRaw(&byte, 1) == 1 ? 0 : -1;
    }
    int result = 0;
    if (position > start) {
        int pending = static_cast<int>(position - start);
        // Everything before position is written and baseOffset grows only by what went out. The
        // cursor returns to start either way, and a short write answers -1 and keeps c from being
        // stored.
        int written = WriteRaw(start, pending);
        if (written < 0)
            written = 0;
        baseOffset += written;
        readLimit = position = start;
        if (written < pending)
            result = -1;
    }
    if (c != -1 && result == 0)
        *position++ = static_cast<char>(c);
    return result;
}

void TStreamBuffer::Sync() {
    // FinishOutput runs first so a filter's owed bytes reach its next buffer before that buffer
    // syncs.
    FinishOutput();
    if (next)
        next->Sync();
    if (start && readLimit == start && !characterMode)
        Overflow(-1);
    SyncDevice();
}

int TStreamBuffer::IsOpen() { return 1; }

// With no next buffer these answer -1, meaning end of stream; a filter overrides them to see each
// character.
int TStreamBuffer::DoGetChar() { return next ? next->GetChar() : -1; }
int TStreamBuffer::DoAdvanceAndPeek() { return next ? next->AdvanceAndPeek() : -1; }
int TStreamBuffer::DoPeekChar() { return next ? next->PeekChar() : -1; }
int TStreamBuffer::DoPutChar(int c) { return next ? next->PutChar(c) : -1; }

int TStreamBuffer::ReadRaw(char* area, int count) { return next ? next->Read(area, count) : -1; }
int TStreamBuffer::WriteRaw(const char* bytes, int count) { return next ? next->Write(bytes, count) : -1; }

void TStreamBuffer::SyncDevice() {}

void TStreamBuffer::FinishOutput() {}

// With a next buffer, held bytes are discarded and a successful answer becomes baseOffset. Without
// one only whence 2 moves: offset counts back from readLimit, clamped to what is held, so with 100
// bytes an offset of 30 lands at start+70. Other whence values answer 0 and leave the cursor where
// it is.
int32_t TStreamBuffer::SeekRaw(int32_t offset, int whence) {
    if (next) {
        EmptyStorage();
        int32_t answer = next->Seek(offset, whence);
        if (answer >= 0)
            baseOffset = answer;
        return answer;
    }
    if (whence != 2)
        return 0;
    int32_t length = static_cast<int32_t>(readLimit - start);
    int32_t back = std::clamp(offset, 0, length);
    position = readLimit - back;
    return GetOffset();
}

int TStreamBuffer::GetChar() {
    if (characterMode)
        return DoGetChar();
    if (position >= readLimit && Underflow() == -1)
        return -1;
    return static_cast<unsigned char>(*position++);
}

int TStreamBuffer::PeekChar() {
    if (characterMode)
        return DoPeekChar();
    if (position >= readLimit && Underflow() == -1)
        return -1;
    return static_cast<unsigned char>(*position);
}

int TStreamBuffer::AdvanceAndPeek() {
    if (characterMode)
        return DoAdvanceAndPeek();
    if (GetChar() == -1)
        return -1;
    return PeekChar();
}

int TStreamBuffer::PutChar(int value) {
    if (characterMode)
        return DoPutChar(value);
    // The byte is stored directly while room remains, answering value & 0xFF (0x1FF answers 0xFF);
    // otherwise it goes to Overflow, which answers 0 on success.
    if (position && position < storageEnd) {
        *position++ = static_cast<char>(value);
        return value & 0xFF;
    }
    return Overflow(value & 0xFF);
}

int TStreamBuffer::Read(char* area, int count) {
    int done = 0;
    // Reads one character at a time so a filter sees each; otherwise runs are copied from storage
    // between refills.
    if (characterMode) {
        for (; done < count; ++done) {
            int c = GetChar();
            if (c == -1)
                break;
            area[done] = static_cast<char>(c);
        }
        return done;
    }
    while (done < count) {
        if (position >= readLimit && Underflow() == -1)
            break;
        int chunk = std::min(count - done, static_cast<int>(readLimit - position));
        std::memcpy(area + done, position, chunk);
        position += chunk;
        done += chunk;
    }
    return done;
}

int TStreamBuffer::Read(unsigned short* area, int count) {
    int done = 0;
    for (; done < count; ++done) {
        int c = GetChar();
        if (c == -1)
            break;
        area[done] = static_cast<unsigned short>(c);
    }
    return done;
}

int TStreamBuffer::Write(const char* bytes, int count) {
    if (characterMode) {
        for (int i = 0; i < count; ++i)
            PutChar(static_cast<unsigned char>(bytes[i]));
        return count;
    }
    AllocateIfNeeded();
    if (!start)
        return WriteRaw(bytes, count);
    int done = 0;
    while (done < count) {
        // Overflow flushes and then stores this byte; a failed flush answers the bytes accepted so
        // far.
        if (position >= storageEnd) {
            if (Overflow(static_cast<unsigned char>(bytes[done])) == -1)
                return done;
            ++done;
            continue;
        }
        int chunk = std::min(count - done, static_cast<int>(storageEnd - position));
        std::memcpy(position, bytes + done, chunk);
        position += chunk;
        done += chunk;
    }
    return done;
}

// Outside character mode only each rune's low byte is written, so 0x889F becomes 0x9F.
int TStreamBuffer::Write(const unsigned short* runes, int count) {
    if (characterMode) {
        for (int i = 0; i < count; ++i)
            PutChar(runes[i]);
        return count;
    }
    std::vector<char> bytes(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(runes[i] & 0xFF);
    return Write(bytes.data(), count);
}

int32_t TStreamBuffer::Seek(int32_t offset, int whence) {
    AllocateIfNeeded();
    if (whence == 2)
        return SeekRaw(offset, 2);
    int32_t current = GetOffset();
    // Computed in 64 bits so current + offset cannot overflow; targets outside 0..INT32_MAX answer
    // -1.
    int64_t target = whence == 1 ? int64_t(current) + offset : offset;
    if (target < 0 || target > INT32_MAX)
        return -1;
    int64_t distance = target - current;
    if (distance == 0)
        return static_cast<int32_t>(target);
    if (!characterMode) {
        // Moves within storage when it can: back as far as start, forward up to readLimit. With
        // baseOffset 1000, position start+50 and readLimit start+80, Seek(20,1) only moves the
        // cursor. Seek(1090,0) is 40 ahead, past the 30 held, so it goes to SeekRaw.
        bool backInside = distance < 0 && target >= baseOffset;
        bool forwardInside = distance > 0 && distance <= readLimit - position;
        if (backInside || forwardInside) {
            position += distance;
            return static_cast<int32_t>(target);
        }
    }
    return SeekRaw(static_cast<int32_t>(target), 0);
}

void TStreamBuffer::SetNext(TStreamBuffer* buffer) {
    // The previous chain is deleted, held bytes are discarded, and offsets continue from the new
    // next buffer's.
    delete next;
    next = buffer;
    EmptyStorage();
    baseOffset = next ? next->GetOffset() : 0;
}

// Detaches without deleting; the caller owns the returned chain.
TStreamBuffer* TStreamBuffer::TakeNext() {
    TStreamBuffer* taken = next;
    next = nullptr;
    return taken;
}
