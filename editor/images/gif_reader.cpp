#include "editor/images/gif_reader.h"

#include <string.h>

#include <algorithm>
#include <memory>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/gif_code_table.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/gif_interlace.h"
#include "editor/images/image_storage.h"

namespace {

constexpr int kExtension = 0x21;
constexpr int kImage = 0x2C;
constexpr int kTrailer = 0x3B;
constexpr int kGraphicControl = 0xF9;

// Pictures up to this many pixels are made whatever their data; larger ones only when the
// image data could fill them.
constexpr int64_t kPixelsAlwaysMade = int64_t(1) << 20;

// What a frame costs in the animation's limit besides its rows in the strip: the bytes of its
// records while it is read and shown, so that empty and tiny frames count too and the memory
// of an animation stays within the limit's pixels.
constexpr int64_t kPixelsPerFrame = 2048;

// The most pixels LZW data of this many bytes can stand for: a code is at least 2 bits wide,
// and each code's string is at most one byte longer than the longest before it, up to the
// 4096 entries of the table; later codes are 12 bits wide.
int64_t MostPixelsOf(int64_t dataBytes)
{
    const int64_t bits = dataBytes * 8;
    const int64_t growing = std::min<int64_t>(bits / 2, 4096);
    const int64_t full = (bits - growing * 2) / 12;
    return growing * (growing + 1) / 2 + full * 4096;
}

// Writes an image's pixels, mapped to the pixmap's colour table, into the pixmap rows they
// belong to: its rows in file order or in the four interlaced passes, from (left, top), each
// cut at the pixmap's right edge; rows outside the pixmap and pixels past the image's last
// row are dropped. The code table may write past a run it was given into pixels that come
// later in the row; where the data stops first, they get back what the row held.
class TGifRows {
public:
    TGifRows(TPixmap* inPixmap, int32_t inLeft, int32_t inTop, int32_t inWidth, int32_t inHeight,
             int isInterlaced, const uint8_t* inMap)
        : pixmap(inPixmap), map(inMap), left(inLeft), top(inTop), width(inWidth), height(inHeight),
          interlaced(isInterlaced)
    {
        for (int i = 0; i < 256 && !mapped; i++)
            mapped = map[i] != i;
        keptWidth = std::clamp(pixmap->GetWidth() - left, 0, width);
        if (width <= 0 || height <= 0) {
            width = INT32_MAX;
            return;
        }
        step = interlaced ? kGifPassStep[0] : 1;
        if (!mapped)
            held.resize(size_t(keptWidth));
        StartRow();
    }
    TGifRows(const TGifRows&) = delete;
    TGifRows& operator=(const TGifRows&) = delete;

    ~TGifRows() {
        if (!held.empty() && column < kept)
            memcpy(row + column, held.data() + column,
                   size_t(std::min(kept - column, TGifCodeTable::kRunSlack)));
    }

    int PutNextPixel(unsigned value)
    {
        if (column < kept)
            row[column] = map[value & 255];
        if (++column == width)
            NextRow();
        return 1;
    }

    // Where the next count pixels go when all of them and the code table's slack are kept in
    // the current row and need no mapping.
    uint8_t* ReservePixels(int32_t count) {
        if (mapped || count > kept - column - TGifCodeTable::kRunSlack)
            return nullptr;
        uint8_t* const at = row + column;
        column += count;
        if (column == width)
            NextRow();
        return at;
    }

private:
    void StartRow()
    {
        row = pixmap->GetBitmap()->GetPixelAddress(left, top + imageRow);
        kept = row ? keptWidth : 0;
        if (!held.empty() && kept > 0)
            memcpy(held.data(), row, size_t(kept));
    }

    void NextRow()
    {
        column = 0;
        imageRow += step;
        while (imageRow >= height) {
            if (!interlaced || pass == 3) {
                kept = 0;
                width = INT32_MAX;
                return;
            }
            pass++;
            imageRow = kGifPassStart[pass];
            step = kGifPassStep[pass];
        }
        StartRow();
    }

    TPixmap* pixmap;
    const uint8_t* map;
    bool mapped = false;  // map is no identity
    int32_t left, top, width, height;
    int interlaced;
    int32_t keptWidth = 0;
    int32_t kept = 0;
    int32_t column = 0;
    int32_t imageRow = 0;
    int32_t step = 1;
    int pass = 0;
    uint8_t* row = nullptr;
    std::vector<uint8_t> held;  // the kept part of the row as it was, where runs are given
};

}  // namespace

int TGifReader::IsGIF(TInputStream* stream, int restore)
{
    const int32_t start = stream->GetPosition();
    char signature[6];
    const bool gif = stream->Read(signature, 6) == 6 &&
                     (memcmp(signature, "GIF87a", 6) == 0 || memcmp(signature, "GIF89a", 6) == 0);
    if (restore)
        stream->Seek(start, 0);
    return gif;
}

int TGifReader::ReadByte()
{
    return stream->GetChar();
}

int TGifReader::ReadWord()
{
    const int low = ReadByte();
    const int high = ReadByte();
    return low < 0 || high < 0 ? -1 : low | high << 8;
}

int TGifReader::SkipSubBlocks()
{
    char scratch[256];
    for (;;) {
        const int n = ReadByte();
        if (n <= 0)
            return n == 0;
        if (stream->Read(scratch, n) != n)
            return 0;
    }
}

TImageHandle* TGifReader::ReadHeader(TInputStream* in)
{
    stream = in;
    if (!IsGIF(stream, 0))
        return nullptr;
    screenWidth = ReadWord();
    screenHeight = ReadWord();
    const int packed = ReadByte();
    const int backgroundIndex = ReadByte();
    const int aspect = ReadByte();
    if (aspect != 0 && aspect != 1 && aspect != 49)
        return nullptr;
    background = uint8_t(backgroundIndex);
    globalTable = packed >> 7 & 1;
    globalCount = 2 << (packed & 7);
    if (globalTable && stream->Read(reinterpret_cast<char*>(global), 3 * globalCount) != 3 * globalCount)
        return nullptr;

    // The loop count of a NETSCAPE2.0 extension right after the screen descriptor.
    const int32_t afterScreen = stream->GetPosition();
    unsigned char loop[16];
    if (stream->Read(reinterpret_cast<char*>(loop), 16) == 16 && memcmp(loop, "\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16) == 0) {
        const int count = ReadWord();
        loopCount = count <= 0 ? -1 : int16_t(count);
        SkipSubBlocks();
    } else {
        stream->Seek(afterScreen, 0);
    }

    Scan();
    height = screenHeight;
    if (images.size() > 1 || tooManyFrames) {
        saveAreaRows = restoreArea ? screenHeight : 0;
        firstStripRow = saveAreaRows + screenHeight;
        int64_t strip = firstStripRow;
        for (const TImageInfo& image : images)
            strip += image.height;
        animated = 1;
        if (tooManyFrames || AnimationCost(strip, int64_t(images.size())) > kMostAnimationPixels)
            loadProblem = kLoadProblemAnimationTooBig;
        else if (!MergeColorTables())
            loadProblem = kLoadProblemMixedPalettes;
        if (loadProblem == kLoadProblemNone) {
            height = int32_t(strip);
        } else {
            // Refused: the first image is shown as a still picture.
            animated = restoreArea = 0;
            firstStripRow = saveAreaRows = 0;
        }
    }
    if (!animated && !images.empty() && images[0].transparent)
        transparentIndex = images[0].transparentIndex;
    const int64_t pixels = int64_t(std::max(screenWidth, 1)) * std::max(height, 1);
    if (pixels > kPixelsAlwaysMade && pixels > MostPixelsOf(dataBytes))
        return nullptr;
    handle = new TImageHandle(screenWidth, height, 8);
    return handle;
}

int64_t TGifReader::AnimationCost(int64_t stripRows, int64_t frames) const
{
    return int64_t(screenWidth) * stripRows + frames * kPixelsPerFrame;
}

void TGifReader::Scan()
{
    static_assert(sizeof(TImageInfo) <= kPixelsPerFrame - sizeof(TAnimationFrame));
    int transparent = 0, transparentAt = 0, disposal = 0;
    uint16_t delay = 0;
    int64_t imageRows = 0;  // of the images so far
    for (;;) {
        const int kind = ReadByte();
        if (kind < 0) {
            cutShort = 1;
            return;
        }
        if (kind == kTrailer)
            return;
        if (kind == kExtension) {
            const int label = ReadByte();
            if (label == kGraphicControl) {
                unsigned char block[256] = {};
                const int n = ReadByte();
                if (n < 0 || stream->Read(reinterpret_cast<char*>(block), n) != n) {
                    cutShort = 1;
                    return;
                }
                if (n >= 4) {
                    transparent = block[0] & 1;
                    disposal = block[0] >> 2 & 3;
                    if (disposal == TAnimationFrame::kRestorePrevious)
                        restoreArea = 1;
                    delay = uint16_t(block[1] | block[2] << 8);
                    transparentAt = block[3];
                }
            }
            if (label < 0 || !SkipSubBlocks()) {
                cutShort = 1;
                return;
            }
            continue;
        }
        if (kind != kImage) {
            // Not a block of GIF: its byte is passed over.
            continue;
        }
        TImageInfo image;
        unsigned char descriptor[9];
        if (stream->Read(reinterpret_cast<char*>(descriptor), 9) != 9) {
            cutShort = 1;
            return;
        }
        image.left = descriptor[0] | descriptor[1] << 8;
        image.top = descriptor[2] | descriptor[3] << 8;
        image.width = descriptor[4] | descriptor[5] << 8;
        image.height = descriptor[6] | descriptor[7] << 8;
        image.interlaced = descriptor[8] >> 6 & 1;
        if (descriptor[8] & 0x80) {
            image.localCount = 2 << (descriptor[8] & 7);
            if (stream->Read(reinterpret_cast<char*>(image.local), 3 * image.localCount) != 3 * image.localCount) {
                cutShort = 1;
                return;
            }
        }
        image.transparent = transparent;
        image.transparentIndex = transparentAt;
        image.disposal = disposal;
        image.delay = delay;
        image.position = stream->GetPosition();
        for (int i = 0; i < 256; i++)
            image.map[i] = uint8_t(i);
        // An animation past the limit is shown as its first image: the rest need no record.
        imageRows += image.height;
        const int64_t stripRows = (restoreArea ? 2 : 1) * int64_t(screenHeight) + imageRows;
        if (!images.empty() && AnimationCost(stripRows, int64_t(images.size()) + 1) > kMostAnimationPixels) {
            tooManyFrames = 1;
            return;
        }
        images.push_back(image);
        transparent = 0;
        delay = 0;
        disposal = 1;
        // The code size byte, then the data.
        int ok = ReadByte() >= 0;
        char scratch[256];
        while (ok) {
            const int n = ReadByte();
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            const int got = stream->Read(scratch, n);
            dataBytes += std::max(got, 0);
            ok = got == n;
        }
        if (!ok) {
            cutShort = 1;
            return;
        }
    }
}

bool TGifReader::MergeColorTables()
{
    colors.assign(global, global + 3 * globalCount);
    auto findOrAdd = [&](const unsigned char* rgb, int& index) {
        const int count = int(colors.size() / 3);
        for (int k = 0; k < count; k++) {
            if (k != transparentIndex && memcmp(&colors[3 * size_t(k)], rgb, 3) == 0) {
                index = k;
                return true;
            }
        }
        if (count == 256)
            return false;
        colors.insert(colors.end(), rgb, rgb + 3);
        index = count;
        return true;
    };
    // One index stands for transparency in every frame: the first transparent frame's own when
    // it uses the global table, else an entry of its own.
    transparentIndex = -1;
    for (const TImageInfo& image : images) {
        if (!image.transparent)
            continue;
        if (image.localCount == 0) {
            transparentIndex = image.transparentIndex;
        } else {
            if (colors.size() == 3 * 256)
                return false;
            transparentIndex = int(colors.size() / 3);
            colors.insert(colors.end(), image.local + 3 * image.transparentIndex, image.local + 3 * image.transparentIndex + 3);
        }
        break;
    }
    for (TImageInfo& image : images) {
        int index = 0;
        if (image.localCount > 0) {
            for (int x = 0; x < 256; x++) {
                if (x < image.localCount) {
                    if (!findOrAdd(image.local + 3 * x, index))
                        return false;
                    image.map[x] = uint8_t(index);
                } else {
                    image.map[x] = image.map[0];
                }
            }
        } else if (transparentIndex >= 0 && !(image.transparent && image.transparentIndex == transparentIndex)) {
            // The frame's own pixels of that index are opaque: they take another entry of the
            // same colour.
            const size_t at = 3 * size_t(transparentIndex);
            unsigned char rgb[3] = {0, 0, 0};
            if (at + 3 <= colors.size())
                memcpy(rgb, &colors[at], 3);
            if (!findOrAdd(rgb, index))
                return false;
            image.map[transparentIndex] = uint8_t(index);
        }
        if (image.transparent)
            image.map[image.transparentIndex] = uint8_t(transparentIndex);
    }
    return true;
}

int TGifReader::Decode(const TImageInfo& image, int32_t left, int32_t top)
{
    stream->Seek(image.position, 0);
    const int rootSize = ReadByte();
    if (rootSize < 0)
        return 4;
    TGifCodeTable table;
    table.Reset(uint8_t(rootSize));
    TGifRows rows(pixmap, left, top, image.width, image.height, image.interlaced, image.map);
    unsigned char block[256];
    uint32_t bits = 0;
    int count = 0;
    for (;;) {
        const int n = ReadByte();
        if (n < 0)
            return 4;
        if (n == 0)
            return 0;
        if (stream->Read(reinterpret_cast<char*>(block), n) != n)
            return 4;
        for (int i = 0; i < n; i++) {
            bits |= uint32_t(block[i]) << count;
            count += 8;
            while (count >= table.codeSize) {
                const unsigned short code = static_cast<unsigned short>(bits & table.codeMask);
                const int size = table.codeSize;
                bits >>= size;
                count -= size;
                if (table.Decode(code, &rows) == 0)
                    return 0;
            }
        }
    }
}

void TGifReader::ReadImage()
{
    if (handle == nullptr)
        return;
    pixmap = handle->GetBackPixmap();
    if (pixmap == nullptr || !pixmap->EnsureBitmap()) {
        stream = nullptr;
        handle = nullptr;
        pixmap = nullptr;
        return;
    }
    if (animated)
        SetImageColorTable(pixmap, colors.data(), int(colors.size() / 3));
    else if (!images.empty() && images[0].localCount > 0)
        SetImageColorTable(pixmap, images[0].local, images[0].localCount);
    else
        SetImageColorTable(pixmap, global, globalCount);
    pixmap->SetBackgroundIndex(background);
    pixmap->SetTransparent(transparentIndex >= 0, std::max(transparentIndex, 0));
    pixmap->hasBackup = restoreArea;
    pixmap->backupRow = saveAreaRows;
    handle->SetAnimated(animated);
    handle->SetLoopCount(uint16_t(loopCount));
    if (!images.empty())
        handle->SetInterlaced(images[0].interlaced);

    // Where no image lies, the picture shows the background (or nothing when transparent).
    TFrameRows visible;
    visible.rowBytes = pixmap->GetWidth();
    visible.rowCount = screenHeight;
    visible.disposal = TFrameRows::kRestoreBackground;
    int result = 0;
    if (!animated) {
        if (!images.empty()) {
            const TImageInfo& image = images[0];
            if (image.left > 0 || image.top > 0 || image.width < screenWidth || image.height < screenHeight)
                pixmap->DisposeFrame(visible);
            result = Decode(image, image.left, image.top);
        }
    } else {
        pixmap->DisposeFrame(visible);
        int32_t stripRow = firstStripRow;
        for (const TImageInfo& image : images) {
            result = Decode(image, 0, stripRow);
            if (result != 0)
                break;
            auto frame = std::make_unique<TAnimationFrame>();
            frame->stripRow = stripRow;
            frame->left = image.left;
            frame->top = image.top;
            frame->width = image.width;
            frame->height = image.height;
            frame->delay = image.delay;
            memcpy(frame->colorTable, image.local, sizeof frame->colorTable);
            frame->transparent = image.transparent;
            frame->transparentIndex = std::max(transparentIndex, 0);
            frame->disposal = image.disposal;
            const bool first = handle->GetFrameCount() == 0;
            handle->AddFrame(std::move(frame));
            if (first)
                DrawAnimationFrame(pixmap, screenHeight, *handle->GetFrame(0));
            stripRow += image.height;
        }
    }
    if (loadProblem != kLoadProblemNone)
        handle->SetLoadProblem(loadProblem);
    if (result != 0 || cutShort)
        handle->SetLoadProblem(kLoadProblemCutShort);
    handle->Commit(0);
    stream = nullptr;
    handle = nullptr;
    pixmap = nullptr;
}
