#pragma once
// Test and benchmark support for the GIF code table: the images of a GIF file with their LZW
// data gathered from the sub-blocks, and that data decoded the way the GIF reader does it.

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/foundation/drawing/gif_code_table.h"

// One image of a GIF file: its size, LZW minimum code size and data sub-blocks, from the first
// sub-block's length byte through the zero-length one, viewed in the file's bytes.
struct TGifImageData {
    int width = 0;
    int height = 0;
    unsigned char rootCodeSize = 0;
    std::string_view blocks;
};

// The images of a GIF file in file order, viewing the file's bytes; empty when the bytes are no
// GIF or end inside one.
inline std::vector<TGifImageData> GifImages(const std::string& file)
{
    std::vector<TGifImageData> images;
    size_t at = 13;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(file[i]); };
    auto skipBlocks = [&]() {
        while (at < file.size() && byte(at) != 0)
            at += byte(at) + 1;
        at++;
        return at <= file.size();
    };
    if (file.size() < at || file.compare(0, 3, "GIF") != 0)
        return {};
    if (byte(10) & 0x80)
        at += 3u << ((byte(10) & 7) + 1);
    while (at < file.size()) {
        const unsigned char kind = byte(at++);
        if (kind == 0x3B)
            return images;
        if (kind == 0x21) {
            at++;
            if (!skipBlocks())
                return {};
        } else if (kind == 0x2C) {
            if (at + 10 > file.size())
                return {};
            TGifImageData image;
            image.width = byte(at + 4) | byte(at + 5) << 8;
            image.height = byte(at + 6) | byte(at + 7) << 8;
            const unsigned char flags = byte(at + 8);
            at += 9;
            if (flags & 0x80)
                at += 3u << ((flags & 7) + 1);
            if (at >= file.size())
                return {};
            image.rootCodeSize = byte(at++);
            const size_t first = at;
            if (!skipBlocks())
                return {};
            image.blocks = std::string_view(file).substr(first, at - first);
            images.push_back(image);
        } else {
            return {};
        }
    }
    return {};
}

// A pixel walk over a row-major buffer of limit pixels, as the pixel iterator makes over a
// pixmap: pixels past the end are refused and dropped. The buffer is left uncleared, as
// giflib leaves the rasters it decodes into.
class TPixelBuffer {
public:
    explicit TPixelBuffer(size_t limit) : pixels(new uint8_t[limit]), cur(pixels.get()), end(cur + limit) {}

    int PutNextPixel(unsigned value)
    {
        if (cur == end)
            return 0;
        *cur++ = static_cast<uint8_t>(value);
        return 1;
    }

    uint8_t* ReservePixels(int32_t count) {
        if (count > end - cur - TGifCodeTable::kRunSlack)
            return nullptr;
        uint8_t* const at = cur;
        cur += count;
        return at;
    }

    const uint8_t* Data() const { return pixels.get(); }
    size_t Count() const { return size_t(cur - pixels.get()); }

    // The pixels written, the buffer being left empty.
    std::vector<uint8_t> Take()
    {
        std::vector<uint8_t> written(pixels.get(), cur);
        cur = end = pixels.get();
        return written;
    }

private:
    std::unique_ptr<uint8_t[]> pixels;
    uint8_t* cur;
    uint8_t* end;
};

// Decodes LZW data sub-blocks as the GIF reader does: the bytes go least significant bit first
// into a 32-bit buffer, and each code is its low codeSize bits, until the end code, the
// zero-length sub-block or the end of the bytes (a short sub-block is taken as far as it goes).
template <class PixelIterator>
void DecodeGifData(TGifCodeTable& table, unsigned char rootCodeSize, std::string_view blocks,
                   PixelIterator* out)
{
    table.Reset(rootCodeSize);
    uint32_t bits = 0;
    int count = 0;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(blocks.data());
    const unsigned char* const end = at + blocks.size();
    while (at < end && *at != 0) {
        const unsigned char* const blockEnd = at + 1 + std::min<size_t>(*at, size_t(end - at - 1));
        for (at++; at < blockEnd; at++) {
            bits |= uint32_t(*at) << count;
            count += 8;
            while (count >= table.codeSize) {
                const unsigned short code = static_cast<unsigned short>(bits & table.codeMask);
                const int size = table.codeSize;
                bits >>= size;
                count -= size;
                if (table.Decode(code, out) == 0)
                    return;
            }
        }
    }
}

// The palette indices of an image in stream order (rows of an interlaced image in their pass
// order), at most width x height of them.
inline std::vector<uint8_t> DecodeGifImage(const TGifImageData& image)
{
    TGifCodeTable table;
    TPixelBuffer out(size_t(image.width) * size_t(image.height));
    DecodeGifData(table, image.rootCodeSize, image.blocks, &out);
    return out.Take();
}
