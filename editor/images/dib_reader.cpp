/*
 * Reads a BMP or a packed bitmap in two calls sharing the stream and handle. ReadHeader checks the
 * optional file header and the info header, refuses sizes no bitmap has and run-length coded
 * bitmaps too large for their data, and creates the handle. ReadImage then steps back to where the
 * bitmap reader expects to start, reads the pixels, optionally dithers them to the program
 * palette, and commits them into the handle's back pixmap. ReadImage must follow a successful
 * ReadHeader on the same stream.
 */
#include "editor/images/dib_reader.h"

#include <stdlib.h>

#include <algorithm>
#include <memory>

#include "editor/foundation/drawing/bitmap_info_header.h"
#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/dib_pal.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/image_storage.h"

namespace {

constexpr int kFileHeaderSize = 14;

// Bitmaps up to this many pixel bytes are made whatever their data; a larger run-length coded
// one only when each of its bytes has at most this many pixels to stand for (a two-byte run
// holds 255).
constexpr uint64_t kBytesAlwaysMade = uint64_t(1) << 22;
// Example: a 4000 x 4000 coded bitmap, 16,000,000 pixels and so past the 4,194,304 always made,
// needs at least 62,500 bytes from its info header to the stream's end.
constexpr uint64_t kMostPixelsPerCodedByte = 256;

}  // namespace

int TDIBReader::IsDIB(TInputStream* stream, int restore)
{
    const int32_t start = stream->GetPosition();
    char magic[2];
    const bool bitmap = stream->Read(magic, 2) == 2 && magic[0] == 'B' && magic[1] == 'M';
    if (restore)
        stream->Seek(start, 0);
    return bitmap;
}

TImageHandle* TDIBReader::ReadHeader(TInputStream* in)
{
    stream = in;
    handle = nullptr;
    if (fileHeaderExpected) {
        // With restore the stream stays at "BM", so the read below takes the whole 14-byte header.
        if (!IsDIB(stream, 1))
            return nullptr;
        char fileHeader[kFileHeaderSize];
        if (stream->Read(fileHeader, kFileHeaderSize) != kFileHeaderSize)
            return nullptr;
    }
    const int32_t start = stream->GetPosition();
    CBitmapInfoHeader info;
    const int kind = info.ReadFrom(stream, 1);
    if (kind != 40 && kind != 12)
        return nullptr;
    if (kind == 12)
        info.ConvertCoreHeader();
    if (!info.HasBitmapSize())
        return nullptr;
    CDIB scratch;
    if (!scratch.CreateHeader(info.GetHeader()))
        return nullptr;
    if (info.IsRLE()) {
        // Seeking to the end gives the stream's length; the stream is put back at the info header.
        const int32_t end = stream->Seek(0, 2);
        stream->Seek(start, 0);
        // A stream ending before the info header counts as no data, so any large coded bitmap is
        // refused.
        const uint64_t data = end > start ? uint64_t(end - start) : 0;
        const uint64_t pixels = uint64_t(info.GetWidth()) * info.GetAbsHeight();
        if (pixels > kBytesAlwaysMade && pixels > data * kMostPixelsPerCodedByte)
            return nullptr;
    }
    // Mapping makes the handle 8 bits deep, because ReadImage dithers other depths into the
    // palette.
    const int depth = mapping ? 8 : info.GetBitCount();
    handle = new TImageHandle(info.GetWidth(), int32_t(info.GetAbsHeight()), depth, 1);
    return handle;
}

void TDIBReader::ReadImage()
{
    if (handle == nullptr || handle->GetBackPixmap() == nullptr)
        return;
    // Stepping back over the file header lets the bitmap read start from "BM".
    if (fileHeaderExpected)
        stream->Seek(-kFileHeaderSize, 1);
    auto dib = std::make_unique<CDIB>();
    if (!dib->Read(*stream, fileHeaderExpected))
        throw kThrownUnreadableBitmap;
    if (mapping && dib->GetBitCount() != 8 && GetProgramPalette() != nullptr)
        dib->DitherToPalette(GetProgramPalette(), 0, 0, 0);
    // The pixmap takes the bitmap; if the read throws, unique_ptr frees it instead.
    handle->GetBackPixmap()->SetBitmap(dib.release());
    handle->Commit(0);
    // With both cleared, a second ReadImage does nothing until the next ReadHeader.
    stream = nullptr;
    handle = nullptr;
}
