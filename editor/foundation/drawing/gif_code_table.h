#pragma once
// The string table of GIF's variable-width LZW compression: turns each code of an image's data
// into the palette indices it stands for, written one pixel at a time through a pixel iterator.

#include <stdint.h>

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

    // Writes the palette indices of code, first index first, through out->PutNextPixel(value)
    // (whose answer is not looked at: indices past the end of the walk are dropped). Returns 0
    // for the end code and 1 for any other code it accepts. Throws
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
    // Entry c above endCode stands for the string of prefix[c] followed by suffix[c]; a root
    // code for its own byte. The clear and end entries are never written.
    std::unique_ptr<uint16_t[]> prefix;
    std::unique_ptr<uint8_t[]> suffix;
    std::unique_ptr<uint8_t[]> stack;  // one string's bytes, last byte first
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
        if (code >= clearCode || !suffix)
            throw kThrownUnsupportedOrOutOfRange;
        out->PutNextPixel(suffix[code]);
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
    uint16_t* const prefixes = prefix.get();
    uint8_t* const suffixes = suffix.get();
    uint8_t* const bottom = stack.get();
    uint8_t* top = bottom;
    int32_t c = code;
    if (code == nextCode) {
        // The previous string followed by its own first byte.
        *top++ = uint8_t(firstChar);
        c = oldCode;
    }
    const int32_t clear = clearCode;
    while (c > clear) {
        *top++ = suffixes[c];
        c = prefixes[c];
    }
    const uint8_t first = suffixes[c];
    *top++ = first;
    while (top != bottom)
        out->PutNextPixel(*--top);

    firstChar = first;
    if (nextCode < kEntries) {
        prefixes[nextCode] = uint16_t(oldCode);
        suffixes[nextCode] = first;
        nextCode++;
        if (nextCode > codeMask && codeSize < kWidestCode)
            SetCodeSize(codeSize + 1);
    }
    oldCode = code;
    return 1;
}
