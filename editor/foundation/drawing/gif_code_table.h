#pragma once
// The string table of GIF's variable-width LZW compression: turns each code of an image's data
// into the palette indices it stands for, written through a pixel iterator: a whole string at a
// time where the iterator holds its pixels in runs of memory, else one pixel at a time.

#include <stdint.h>
#include <string.h>

#include <array>
#include <memory>

#include "editor/foundation/objects/thrown_codes.h"

// The GIF reader resets the table with an image's LZW minimum code size, takes each code as the
// low codeSize bits of its bit buffer (codeMask), reading both before every code, and hands it
// to Decode until Decode answers 0.
class TGifCodeTable {
public:
    TGifCodeTable() = default;
    TGifCodeTable(const TGifCodeTable&) = delete;
    TGifCodeTable& operator=(const TGifCodeTable&) = delete;

    // Makes the table ready for the first code of an image, freeing the tables of an earlier
    // reset. Throws kThrownUnsupportedOrOutOfRange for a root code size above 11, whose codes
    // would not fit the 4096 entries; the table then holds no tables.
    void Reset(unsigned char rootCodeSize);

    // ReservePixels(count) may leave this many bytes after its run, which Decode may write over
    // before they get their own pixels.
    static constexpr int32_t kRunSlack = 16;

    // Writes the palette indices of code, first index first. Where the iterator has
    // ReservePixels(count), answering where its next count pixels lie in one run of memory
    // followed by kRunSlack more bytes of the same row not yet written (or null where they do
    // not), the string is written there, and the iterator must leave the pixels of such runs
    // as they are until the next Reset: a later code whose string they hold is copied from
    // them. Otherwise, and where it answers null, the string goes through
    // out->PutNextPixel(value) (whose answer is not looked at: indices past the end of the walk
    // are dropped). Returns 0 for the end code and 1 for any other code it accepts. Throws
    // kThrownUnsupportedOrOutOfRange, writing nothing and leaving the table as it was, for a
    // code above the next free entry, for a first code (after a reset or a clear code) that is
    // no root code, and for every code before Reset.
    template <class PixelIterator>
    int Decode(unsigned short code, PixelIterator* out);

    int32_t codeSize = 0;   // the width of the next code in bits, at most 12
    uint16_t codeMask = 0;  // (1 << codeSize) - 1

private:
    static constexpr int kEntries = 4096;
    static constexpr int kWidestCode = 12;
    static constexpr int kMostRoots = 2048;
    // Byte i is uint8_t(i): the string of each root code, which is copied like any other.
    static constexpr std::array<uint8_t, kMostRoots + kRunSlack> kRootBytes = [] {
        std::array<uint8_t, kMostRoots + kRunSlack> bytes{};
        for (size_t i = 0; i < bytes.size(); i++)
            bytes[i] = uint8_t(i);
        return bytes;
    }();

    void SetCodeSize(int32_t size)
    {
        codeSize = size;
        codeMask = uint16_t((1 << size) - 1);
    }

    int32_t rootCodeSize = 0;
    int32_t clearCode = -1;  // the codes below it are the roots, one per palette index
    int32_t endCode = -1;
    int32_t nextCode = 0;    // the code the next entry gets, never above 4096
    int32_t oldCode = -1;    // the code decoded last, -1 while waiting for a first code
    uint32_t firstChar = 0;  // the first byte of the string written last
    // Entry c above endCode stands for the string of entry prefix followed by suffix; a root
    // code for its own byte. The clear and end entries are never written. Prefix and suffix
    // lie together, since a string is read by following one entry to the next.
    struct TEntry {
        uint16_t prefix;
        uint16_t length;  // of the string, at most 4096
        uint8_t suffix;
    };
    std::unique_ptr<TEntry[]> entries;
    // Where each entry's string lies whole, or null: copying it is faster than following its
    // entries.
    std::unique_ptr<const uint8_t*[]> copies;
    const uint8_t* lastRun = nullptr;  // where the string of oldCode was written, or null
    std::unique_ptr<uint8_t[]> stack;  // one string's bytes where the iterator holds no run
};

template <class PixelIterator>
int TGifCodeTable::Decode(unsigned short code, PixelIterator* out)
{
    if (code == endCode)
        return 0;
    if (code == clearCode) {
        SetCodeSize(rootCodeSize + 1);
        nextCode = clearCode + 2;
        oldCode = -1;
        return 1;
    }
    if (oldCode < 0) {
        // No entry has been made since the reset or the clear code: a code above the roots
        // would name entries never written, or stale ones whose strings may loop.
        if (code >= clearCode || !entries)
            throw kThrownUnsupportedOrOutOfRange;
        out->PutNextPixel(entries[code].suffix);
        lastRun = nullptr;
        oldCode = code;
        firstChar = code;
        // Only the root sizes 0 and 1 start with more codes than their width holds.
        if (nextCode > codeMask)
            SetCodeSize(codeSize + 1);
        return 1;
    }
    // With a full table nextCode is 4096, which no 12-bit code reaches.
    if (code > nextCode || code >= kEntries)
        throw kThrownUnsupportedOrOutOfRange;

    // Every entry's prefix is a smaller code, so a string is at most one byte per entry and
    // the last byte of the code not yet in the table: never more than the stack's 4096.
    // The tables are held in locals, since the pixels written may alias the members.
    TEntry* const table = entries.get();
    const uint8_t** const copied = copies.get();
    const bool repeat = code == nextCode;  // the previous string followed by its own first byte
    const int32_t oldLength = table[oldCode].length;
    const int32_t length = repeat ? oldLength + 1 : table[code].length;
    uint8_t* run = nullptr;
    if constexpr (requires { out->ReservePixels(length); })
        run = out->ReservePixels(length);
    // The previous string followed by this one's first byte is the new entry's string.
    const uint8_t* const joined = run && lastRun && lastRun + oldLength == run ? lastRun : nullptr;
    const uint8_t* const from = !run ? nullptr : repeat ? joined : copied[code];
    uint8_t first;
    if (from && !repeat && length <= kRunSlack) {
        // One load and one store whatever the length: the bytes past the string come from
        // memory that may be read (the run's slack, or past a root) and are written over later.
        uint8_t bytes[kRunSlack];
        memcpy(bytes, from, kRunSlack);
        memcpy(run, bytes, kRunSlack);
        first = bytes[0];
    } else if (from && !repeat) {
        // Written before this code: the two never overlap.
        memcpy(run, from, size_t(length));
        first = run[0];
    } else if (from) {
        // Forwards, byte by byte: the repeated string reads the bytes it has just written.
        for (int32_t i = 0; i < length; i++)
            run[i] = from[i];
        first = run[0];
    } else {
        uint8_t* const start = run ? run : stack.get();
        uint8_t* at = start + length;
        int32_t c = code;
        if (repeat) {
            *--at = uint8_t(firstChar);
            c = oldCode;
        }
        const int32_t clear = clearCode;
        while (c > clear) {
            *--at = table[c].suffix;
            c = table[c].prefix;
        }
        first = table[c].suffix;
        *--at = first;
        if (!run) {
            for (int32_t i = 0; i < length; i++)
                out->PutNextPixel(start[i]);
        }
    }

    firstChar = first;
    if (nextCode < kEntries) {
        table[nextCode] = {uint16_t(oldCode), uint16_t(oldLength + 1), first};
        copied[nextCode] = joined;
        nextCode++;
        if (nextCode > codeMask && codeSize < kWidestCode)
            SetCodeSize(codeSize + 1);
    }
    lastRun = run;
    oldCode = code;
    return 1;
}
