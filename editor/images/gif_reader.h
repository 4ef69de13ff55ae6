#pragma once
// Reads a GIF87a or GIF89a stream into an image handle: a still picture, or an animation whose
// frames lie in a strip of rows below the visible picture, one TAnimationFrame each.

#include <stdint.h>

#include <vector>

class TImageHandle;
class TInputStream;
class TPixmap;

class TGifReader {
public:
    // Reads six bytes: whether they are "GIF87a" or "GIF89a". With restore the stream is put
    // back where it was.
    static int IsGIF(TInputStream* stream, int restore);

    // Reads the header and looks through the whole stream; answers a new handle, which the
    // caller owns, or null for another signature, a pixel-aspect byte other than 0, 1 and 49,
    // or a picture larger than its image data could fill.
    TImageHandle* ReadHeader(TInputStream* stream);
    // Decodes into the handle of ReadHeader; nothing without one. What the file lacks is noted
    // as the storage's load problem. Throws kThrownUnsupportedOrOutOfRange (2) for a corrupt
    // LZW code; the handle then stays the caller's to delete.
    void ReadImage();

private:
    // One image descriptor as the look through the stream found it.
    struct TImageInfo {
        int32_t position = 0;  // of the LZW minimum code size byte
        int32_t left = 0, top = 0, width = 0, height = 0;
        int interlaced = 0;
        int transparent = 0;
        int transparentIndex = 0;
        int disposal = 0;
        uint16_t delay = 0;
        int localCount = 0;  // entries of the local colour table, 0 without one
        unsigned char local[768] = {};
        uint8_t map[256] = {};  // from the image's indexes to the pixmap's
    };

    // Scans the stream's blocks, recording its images until an animation of them would pass
    // the animation limit.
    void Scan();
    // The pixels an animation of these strip rows and frames counts against the limit.
    int64_t AnimationCost(int64_t stripRows, int64_t frames) const;
    int ReadByte();
    int ReadWord();
    // Skips data sub-blocks through the zero-length one; 0 when the stream ends first.
    int SkipSubBlocks();
    bool MergeColorTables();
    // Decodes image i into the pixmap with its top-left at (left, top). Returns 0, or 4 when
    // the data ends inside a sub-block.
    int Decode(const TImageInfo& image, int32_t left, int32_t top);

    TInputStream* stream = nullptr;
    TImageHandle* handle = nullptr;
    TPixmap* pixmap = nullptr;

    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int globalTable = 0;
    int globalCount = 2;
    uint8_t background = 0;
    unsigned char global[768] = {0, 0, 0, 255, 255, 255};
    int16_t loopCount = -1;
    int animated = 0;
    int restoreArea = 0;
    int32_t saveAreaRows = 0;
    int32_t firstStripRow = 0;
    int32_t height = 0;  // of the handle: the screen, or the whole strip
    int32_t loadProblem = -1;
    int cutShort = 0;    // the stream ends before the trailer
    int tooManyFrames = 0;  // the scan stopped at the animation limit
    int64_t dataBytes = 0;
    // The merged colour table of an animation, and the index that stands for transparency.
    std::vector<unsigned char> colors;
    int transparentIndex = -1;
    std::vector<TImageInfo> images;
};
