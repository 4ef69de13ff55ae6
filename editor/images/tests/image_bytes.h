#pragma once
// Test, fuzz and benchmark support of the image readers: a stream over bytes in memory, a GIF
// read from them, and the RGBA pixels of a handle's visible picture.

#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>

#include "editor/foundation/drawing/pixmap.h"
#include "editor/foundation/drawing/rgb_color.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/gif_reader.h"
#include "editor/images/image_storage.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

// An input stream over a copy of the bytes.
inline std::unique_ptr<TInputStream> StreamOver(const std::string& bytes)
{
    const int size = int(bytes.size());
    char* block = new char[size + 1];
    memcpy(block, bytes.data(), bytes.size());
    return std::make_unique<TInputStream>(new TMemoryBuffer(size + 1, block, size));
}

// The GIF of the bytes as the read dispatch reads it; null when ReadHeader refuses it. Long
// codes thrown by ReadImage pass through.
inline std::unique_ptr<TImageHandle> ReadGif(const std::string& bytes)
{
    std::unique_ptr<TInputStream> stream = StreamOver(bytes);
    TGifReader reader;
    std::unique_ptr<TImageHandle> handle(reader.ReadHeader(stream.get()));
    if (handle)
        reader.ReadImage();
    return handle;
}

// The GIF that ImageMagick's convert makes of the arguments, written to the path and read.
inline std::unique_ptr<TImageHandle> ReadMadeGif(const std::string& arguments, const std::string& path) {
    int status = 0;
    Capture("convert " + arguments + " " + Quote(path), &status);
    if (status != 0)
        return nullptr;
    return ReadGif(ScratchFolder::Contents(path));
}

// The visible picture of the handle's front pixmap as red, green, blue, alpha bytes, row by row;
// pixels of the transparent index have alpha 0.
inline std::string VisibleRGBA(const TImageHandle& handle)
{
    TPixmap* pixmap = handle.GetPixmap();
    std::string out;
    if (pixmap == nullptr)
        return out;
    const int32_t width = handle.GetWidth();
    const int32_t height = handle.GetHeight();
    out.reserve(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            const uint32_t value = pixmap->GetPixel(x, y);
            TRGBColor color;
            if (pixmap->GetDepth() == 8) {
                pixmap->GetColor(int(value), color);
            } else {
                color = TRGBColor(uint16_t(value >> 16 & 255), uint16_t(value >> 8 & 255), uint16_t(value & 255));
            }
            const bool clear = pixmap->GetDepth() == 8 && handle.IsTransparent() &&
                               int(value) == handle.GetTransparentIndex();
            out += char(color.red);
            out += char(color.green);
            out += char(color.blue);
            out += char(clear ? 0 : 255);
        }
    }
    return out;
}
