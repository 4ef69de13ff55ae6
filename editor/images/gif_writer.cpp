/*
 * Turns an image handle into a GIF89a byte stream. Write first makes sure the pixels are one byte
 * each, copying them into an 8-bit handle when needed. It then writes the header and a global
 * colour table padded to a power of two, followed by either one full-size image or, for an
 * animation, a looping extension and then one graphic control block and image per frame, each
 * frame's pixels taken from its rows of the strip. The pixels of each image go through RowOrder
 * and WriteImageData into a fresh TGifLZWEncoder, which hashes prefix-pixel pairs into codes and
 * packs them, low bit first, into sub-blocks of at most 255 bytes.
 */
#include "editor/images/gif_writer.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/dib_pal.h"
#include "editor/foundation/drawing/pixmap.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/gif_interlace.h"
#include "editor/images/image_storage.h"
#include "editor/images/picture_palette.h"

// ---- TGifLZWEncoder

TGifLZWEncoder::TGifLZWEncoder(TOutputStream* inOut, int bits)
    : out(inOut), initialBits(bits), clearCode(1 << bits), endCode((1 << bits) + 1),
      table(new uint32_t[kTableSize]())
{
    ResetTable();
}

void TGifLZWEncoder::ResetTable()
{
    // Every slot is zeroed, because an entry whose code field is 0 counts as empty; pairs from
    // before a clear code can then never match.
    std::fill(table.get(), table.get() + kTableSize, 0u);
    // Codes start right after the clear and end codes. For bits 8 that is 258, written 9 bits
    // wide, and 511 is the last code that width holds.
    nextCode = clearCode + 2;
    codeSize = initialBits + 1;
    maxCode = uint16_t((1 << codeSize) - 1);
}

void TGifLZWEncoder::WriteBlock()
{
    // A sub-block is its length byte followed by that many data bytes.
    out->PutByte(blockCount);
    out->Write(reinterpret_cast<const char*>(block), blockCount);
    blockCount = 0;
}

void TGifLZWEncoder::Output(int code)
{
    // Codes are packed low bit first: the new code goes above the bits already held, and whole
    // bytes leave from the bottom. For example, with 3 bits pending and a 9-bit code, 12 bits are
    // held, one byte goes out and 4 bits remain.
    accumulator |= uint32_t(code) << accumulated;
    accumulated += codeSize;
    while (accumulated >= 8) {
        block[blockCount++] = uint8_t(accumulator);
        accumulator >>= 8;
        accumulated -= 8;
        // A sub-block that reaches 255 bytes is written at once, so block never overflows.
        if (blockCount == 255)
            WriteBlock();
    }
}

void TGifLZWEncoder::Encode(unsigned value)
{
    // Only the low bits that fit the code size are kept. With bits 2 the clear code is 4, so a
    // pixel value of 6 becomes 2.
    const int pixel = int(value & unsigned(clearCode - 1));
    // The stream's first pixel is preceded by a clear code and only becomes the current prefix; no
    // code is written for it yet.
    if (first) {
        Output(clearCode);
        prefix = pixel;
        first = false;
        return;
    }
    // The key packs the current prefix code (at most 12 bits) above the 8-bit pixel, so it fits in
    // the entry's low 20 bits.
    const uint32_t key = uint32_t(prefix) << 8 | uint32_t(pixel);
    int slot = (pixel << 4) + prefix;
    // The hash is the pixel shifted left by four plus the prefix, brought under the table size by
    // a single subtraction.
    if (slot >= kTableSize)
        slot -= kTableSize;
    // An entry matches only when its code is nonzero, so zeroed slots never count as a match.
    auto matches = [&](uint32_t entry) { return (entry >> 20) != 0 && (entry & 0xFFFFF) == key; };
    // The string prefix+pixel already has a code. That code becomes the prefix and nothing is
    // written.
    if (matches(table[slot])) {
        prefix = int(table[slot] >> 20);
        return;
    }
    if (table[slot] != 0) {
        // Collisions probe backwards by a fixed step: the slot's distance to the table's end, or 1
        // from slot 0, wrapping around. Since 5003 is prime the probe visits every slot, and with
        // at most 4096 codes it always meets an empty one, which then takes the new entry.
        const int displacement = slot == 0 ? 1 : kTableSize - slot;
        for (;;) {
            slot -= displacement;
            if (slot < 0)
                slot += kTableSize;
            if (table[slot] == 0)
                break;
            if (matches(table[slot])) {
                prefix = int(table[slot] >> 20);
                return;
            }
        }
    }
    // There is no longer a match, so the code of the longest known string goes out at the current
    // width before the table grows.
    Output(prefix);
    if (nextCode < kEntries) {
        // When the next code would not fit the width, the width grows first. With 9 bits, code 512
        // is assigned after codeSize becomes 10, so later codes are 10 bits wide.
        if (nextCode > maxCode) {
            codeSize++;
            maxCode = uint16_t((1 << codeSize) - 1);
        }
        table[slot] = uint32_t(nextCode) << 20 | key;
        nextCode++;
    } else {
        // At 4096 codes the table is full. A clear code goes out at 12 bits, the pair is not
        // added, and coding restarts at the initial width.
        Output(clearCode);
        ResetTable();
    }
    // The unmatched pixel starts the next string.
    prefix = pixel;
}

void TGifLZWEncoder::Finish()
{
    // The pending string's code is written unless no pixel was ever encoded; the end code follows
    // in either case.
    if (!first)
        Output(prefix);
    Output(endCode);
    // A partial last byte is written with its unused high bits set to zero.
    if (accumulated > 0) {
        block[blockCount++] = uint8_t(accumulator);
        accumulator = 0;
        accumulated = 0;
        if (blockCount == 255)
            WriteBlock();
    }
    // This writes the final short sub-block; the zero-length terminator is left to the caller.
    if (blockCount > 0)
        WriteBlock();
}

// ---- TGifWriter

namespace {

// The rows of an image of height rows in the order GIF stores them.
std::vector<int32_t> RowOrder(int32_t height, int interlaced)
{
    // A negative height reserves nothing and yields no rows.
    std::vector<int32_t> rows;
    rows.reserve(size_t(std::max(height, 0)));
    if (!interlaced) {
        for (int32_t y = 0; y < height; y++)
            rows.push_back(y);
        return rows;
    }
    // Interlaced rows come in four passes, each running from its start row by its step as
    // kGifPassStart and kGifPassStep give them.
    for (int pass = 0; pass < 4; pass++) {
        for (int32_t y = kGifPassStart[pass]; y < height; y += kGifPassStep[pass])
            rows.push_back(y);
    }
    return rows;
}

// LZW data of the width x height pixels whose top-left pixel is column 0 of row firstRow;
// pixels outside the pixmap are written as 0.
void WriteImageData(TOutputStream* out, TPixmap* pixmap, int32_t firstRow, int32_t width, int32_t height,
                    int interlaced, int bits)
{
    // The LZW minimum code size byte comes before the data.
    out->PutByte(bits);
    TGifLZWEncoder encoder(out, bits);
    CDIB* dib = pixmap->GetBitmap();
    // Only the columns the pixmap has are read. For example, a frame 100 wide over a pixmap 80
    // wide takes 80 pixels per row and pads 20 zeros.
    const int32_t inside = std::clamp(pixmap->GetWidth(), 0, width);
    for (const int32_t y : RowOrder(height, interlaced)) {
        // Rows are addressed from firstRow, the image's top row in the strip. Without a bitmap
        // every pixel is 0.
        const uint8_t* row = dib ? dib->GetPixelAddress(0, firstRow + y) : nullptr;
        for (int32_t x = 0; x < width; x++)
            encoder.Encode(row && x < inside ? row[x] : 0);
    }
    encoder.Finish();
    // This is the zero-length sub-block that ends the image data.
    out->PutByte(0);
}

void WriteWord(TOutputStream* out, int32_t value)
{
    // Writes the low 16 bits, little-endian: 300 goes out as 44 then 1, and -1 as 0xFFFF.
    out->WriteLittleEndian(uint32_t(value) & 0xFFFF, 2);
}

void WriteGraphicControl(TOutputStream* out, int packed, uint16_t delay, int transparentIndex)
{
    // Graphic control extension: the introducer, label and block size 4, then the packed flags,
    // the delay, the low byte of the transparent index and the terminator.
    out->Write("\x21\xF9\x04", 3);
    out->PutByte(packed);
    WriteWord(out, delay);
    out->PutByte(transparentIndex & 255);
    out->PutByte(0);
}

}  // namespace

void TGifWriter::Write(TImageHandle* handle, TOutputStream* out, int interlaced)
{
    // Without a back pixmap nothing is written and the handle is not committed.
    TPixmap* pixmap = handle->GetBackPixmap();
    if (pixmap == nullptr)
        return;
    TImageHandle* written = handle;
    std::unique_ptr<TImageHandle> copy;
    if (pixmap->GetDepth() != 8) {
        // Brought into the program palette where one is installed, else into a palette made
        // for the picture; a picture that cannot be brought into eight bits is not written.
        const CDIB* deep = pixmap->EnsureBitmap() ? pixmap->GetBitmap() : nullptr;
        copy = std::make_unique<TImageHandle>(handle->GetWidth(), handle->GetHeight(), 8);
        TPixmap* eight = copy->GetBackPixmap();
        const TRect whole(0, 0, handle->GetWidth(), handle->GetHeight());
        unsigned char made[3 * 256];
        // A palette is made for the picture only when no program palette is installed and the deep
        // bitmap exists; in that case madeCount 0 means none could be made.
        const int madeCount = GetProgramPalette() != nullptr || deep == nullptr ? 0 : MakePicturePalette(*deep, made);
        if (eight == nullptr || !eight->EnsureBitmap() || (GetProgramPalette() == nullptr && madeCount == 0)) {
            out->SetState(kStreamError);
            return;
        }
        // The made palette is set on the copy before the pixels are copied in.
        if (madeCount > 0)
            SetImageColorTable(eight, made, madeCount);
        if (!eight->CopyRect(pixmap, whole, whole)) {
            out->SetState(kStreamError);
            return;
        }
        // From here on the copy's pixmap and its size and animation data stand in for the handle;
        // copy frees them on return.
        written = copy.get();
        pixmap = eight;
    }
    // GIF rows run top to bottom, so a bottom-up bitmap is flipped in place. This changes the
    // handle's own pixmap when no copy was made.
    if (CDIB* dib = pixmap->GetBitmap(); dib != nullptr && !dib->IsTopDown())
        dib->FlipRows();

    const int32_t width = written->GetWidth();
    const int32_t height = written->GetHeight();
    out->Write("GIF89a", 6);
    WriteWord(out, width);
    WriteWord(out, height);
    unsigned char* rgb = nullptr;
    unsigned count = 0;
    pixmap->GetColorTable(rgb, count);
    std::unique_ptr<unsigned char[]> colors(rgb);
    // At most 256 colours fit. bits is the smallest value with 2^bits >= count, and at least 1: 2
    // colours give 1, 5 give 3, and 256 give 8.
    count = std::min(count, 256u);
    int bits = 1;
    while ((1u << bits) < count)
        bits++;
    // Logical screen packed byte: global table present, with colour resolution and table size both
    // set to bits-1. The background index and a pixel aspect of 0 follow.
    out->PutByte(0x80 | (bits - 1) << 4 | (bits - 1));
    out->PutByte(pixmap->GetBackgroundIndex());
    out->PutByte(0);
    // The table is padded with zeros to 2^bits entries; for example, 5 colours fill 15 of 24
    // bytes.
    std::vector<char> table(size_t(3) << bits, 0);
    if (colors)
        memcpy(table.data(), colors.get(), size_t(3) * count);
    out->Write(table.data(), int(table.size()));
    // The LZW minimum code size may not be below 2, so 1-bit pictures are coded with 2 bits.
    const int codeBits = std::max(bits, 2);

    if (written->IsAnimated()) {
        // An application extension that asks viewers to loop, followed by its loop count and
        // terminator.
        out->Write("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        const uint16_t loops = written->GetLoopCount();
        // 0xFFFF is written as 0, the extension's value for looping without end.
        WriteWord(out, loops == 0xFFFF ? 0 : loops);
        out->PutByte(0);
        for (uint32_t i = 0; i < written->GetFrameCount(); i++) {
            const TAnimationFrame& frame = *written->GetFrame(i);
            // Disposal goes in bits 2 to 4 of the packed byte and the transparency flag in bit 0.
            WriteGraphicControl(out, (frame.disposal & 7) << 2 | (frame.transparent ? 1 : 0), frame.delay,
                                frame.transparentIndex);
            out->PutByte(0x2C);
            WriteWord(out, frame.left);
            WriteWord(out, frame.top);
            WriteWord(out, frame.width);
            WriteWord(out, frame.height);
            // 0x40 sets the interlace flag; no local colour table is written.
            out->PutByte(interlaced ? 0x40 : 0);
            WriteImageData(out, pixmap, frame.stripRow, frame.width, frame.height, interlaced, codeBits);
        }
    } else {
        // Only a transparent still picture gets a graphic control block, and it has no delay.
        if (written->IsTransparent())
            WriteGraphicControl(out, 1, 0, pixmap->GetTransparentIndex());
        out->PutByte(0x2C);
        WriteWord(out, 0);
        WriteWord(out, 0);
        WriteWord(out, width);
        WriteWord(out, height);
        out->PutByte(interlaced ? 0x40 : 0);
        WriteImageData(out, pixmap, 0, width, height, interlaced, codeBits);
    }
    // Writes the trailer, then commits the handle. Errors that occurred while writing remain in
    // the stream's state.
    out->PutByte(0x3B);
    handle->Commit(1);
}
