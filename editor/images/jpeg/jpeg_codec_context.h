#pragma once
// The editor's JPEG codec: one context record per image, zeroed by its user, who sets what it
// needs and calls the entry points; every failure goes through one report procedure, which does
// not return. Decoding reads baseline, extended sequential and progressive Huffman-coded frames;
// encoding writes baseline or progressive frames.

#include <stddef.h>
#include <stdint.h>

class TStream;

// Message indexes of JpegReportError.
enum JpegMessage {
    kJpegNoMemory = 0,
    kJpegBadAcSymbol = 1,
    kJpegBadDcSymbol = 2,
    kJpegCaptionTooLong = 3,
    kJpegBadSampling = 4,
    kJpegTooManyBlocks = 5,
    kJpegBadColorTransform = 6,
    kJpegOverCommitted = 7,
    kJpegTooManySymbols = 8,
    kJpegMissingEob = 9,
    kJpegRestartInData = 10,
    kJpegMarkerInData = 11,
    kJpegBadCode = 12,
    kJpegSourceEnd = 13,
    kJpegBadPrecision = 15,
    kJpegWidthZero = 16,
    kJpegHeightZero = 17,
    kJpegBadComponentCount = 18,
    kJpegBadQuantTableNumber = 20,
    kJpegQuantizerZero = 21,
    kJpegNoSoi = 22,
    kJpegBadApp14 = 23,
    kJpegDirectoryTooLong = 24,
    kJpegBadHuffTableNumber = 25,
    kJpegBadScanComponentCount = 26,
    kJpegUnknownScanComponent = 27,
    kJpegUndefinedQuantTable = 28,
    kJpegAcScanComponents = 29,
    kJpegBadScanParameters = 30,
    kJpegLateDqt = 32,
    kJpegMissingTables = 33,
    kJpegLossless = 34,
    kJpegArithmetic = 35,
    kJpegDifferential = 36,
    kJpegExtensionMarker = 37,
    kJpegUnknownMarker = 38,
    kJpegSegmentTooShort = 39,
    kJpegSecondSoiOrSof = 41,
    kJpegNoCode = 43,
    kJpegCountOverflow = 44,
    kJpegOutputFailed = 45,
    kJpegRepositionFailed = 46,
    kJpegBadMethod = 55,
    kJpegMessageCount = 56
};

// The texts of the messages, by index.
extern const char* const kJpegMessages[kJpegMessageCount];

// Message modes: which prefix a report carries.
enum { kJpegWriting = 0, kJpegOpening = 1, kJpegConverting = 2 };

// The colour transform the user asks for when the codec is to choose it.
constexpr int32_t kJpegAutomaticTransform = 0x3FFF;

// Called as (class, user data, prefix, message); must not return.
typedef void (*JpegReportProc)(int32_t errorClass, intptr_t userData, const char* prefix,
                               const char* message);

struct JpegHuffmanTable {
    uint8_t counts[16];
    uint8_t symbols[256];
    int32_t symbolCount;
    // Decoding: the largest code of each length 1-16 (-1 without codes; entry 17 above every
    // 16-bit code), where each length's symbols start, and the next 7 bits' answer: for codes of
    // up to 7 bits (length << 8) | symbol, for longer ones the length the search starts at.
    int32_t maxCode[18];
    int32_t valueOffset[17];
    uint16_t lookahead[128];
    // Encoding: code and length by symbol (length 0: no code).
    uint16_t code[256];
    uint8_t size[256];
};

struct JpegComponent {
    int32_t h, v;  // sampling factors
    int32_t id;
    int32_t quantTable;
    // One MCU row of samples, rowLength wide and 8 × v rows high.
    uint8_t* samples;
    int32_t rowLength;
    // The component's blocks in the image (whole MCUs when the frame has several components).
    int32_t blocksWide, blocksHigh;
    // Progressive frames: 65 entries per block, bytes or 16-bit values.
    void* coefficients;
    int32_t coefficientBytes;
    // Per zigzag position, what the scans so far brought: 0 for nothing, else the lowest bit
    // (plus 1) a progressive scan coded, or 1 once a sequential scan coded the component.
    uint8_t codedFrom[64];
    // Progressive frames: a bit for each zigzag position at which some block holds a nonzero
    // coefficient.
    uint64_t nonzeroPositions;
};

struct JpegScanComponent {
    JpegComponent* component;
    int32_t dcTable, acTable;
    int32_t predictor;
};

// Decoder states.
enum {
    kJpegDecodeNew = 0,
    kJpegBetweenScans = 1,
    kJpegFinished = 2,
    kJpegScanReady = 4,
    kJpegDelivering = 5
};
// Encoder states.
enum { kJpegEncodeNew = 0, kJpegHeadersWritten = 1, kJpegTakingRows = 2, kJpegRowsTaken = 3 };

struct JpegDecodeTables;
struct JpegEncodeTables;

struct JpegCodecContext {
    // Input, output and state.
    TStream* stream;
    int32_t state;
    uint8_t* rowBuffer;
    int32_t rows;      // taken or delivered in the image (decoder: in the current picture)
    int32_t group;     // of the 8 row groups of an MCU row
    int32_t groupRow;  // row within the group
    int32_t restartInterval;
    int32_t restartCountdown;
    int32_t nextRestart;
    uint64_t bits;  // the bit accumulator, its next bit the highest
    int32_t bitCount;
    int64_t outputBytes;  // every byte written through the codec

    // Decoder input: a window of the stream's bytes.
    uint8_t input[4096];
    int32_t inputPos, inputEnd;
    int32_t atEnd;          // the stream gave no more bytes
    int32_t pendingMarker;  // the code of the marker met in coded data, 0 for none

    // Frame.
    int32_t width, height;
    int32_t componentCount;
    JpegComponent components[4];
    int32_t process;  // 0 baseline, 1 extended sequential, 2 progressive
    int32_t nonBaseline;
    int32_t progressive;
    int32_t colorTransform;  // 0 none, 1 YCbCr, 2 YCCK; kJpegAutomaticTransform
    int32_t maxH, maxV;
    int32_t mcusWide, mcusHigh;
    int32_t frameSeen;
    int32_t outputComponents;  // bytes per pixel of the row buffer
    // Set by the user: rows of a grey or three-component frame whose scans carry every
    // component come as 32-bit pixels (0xRRGGBB, grey as three equal values), each row into
    // rowTarget when that is set, else into the row buffer.
    int32_t deliverPixels;
    uint8_t* rowTarget;
    int32_t pixelRows;  // the current scan's rows come so

    // Scan.
    int32_t scanCount;
    JpegScanComponent scan[4];
    int32_t ss, se, ah, al;
    int32_t scansRead;
    int32_t picturesDelivered;
    // Set by a user that shows no picture before the last: a progressive frame's scans are all
    // decoded before its one picture is delivered.
    int32_t lastPictureOnly;
    int32_t endOfImage;
    int32_t blocksDecoded;  // in the current scan, for messages
    int32_t eobRun;
    int32_t mcuRow;  // of the scan or picture

    // Tables.
    uint16_t quant[4][64];  // zigzag order
    int32_t quantTablesDefined;
    JpegHuffmanTable dc[4], ac[4];
    int32_t dqtSeen, dhtSeen;

    // APP14.
    int32_t app14Version;
    uint32_t app14Flags;
    int32_t app14Transform;
    char* caption;
    int32_t captionLength;
    int32_t directoryCount;
    uint8_t directoryScans[32];
    uint32_t directoryOffsets[32];
    int32_t directoryPosition;  // encoder: where the offsets are written

    // Encoder parameters.
    float qFactor;
    int32_t largestQuantizer;
    float tableStretch;
    int32_t script;
    int32_t optimise;

    // Errors.
    JpegReportProc report;
    intptr_t userData;
    int32_t messageMode;

    // The one buffer block and the tables derived into it.
    void* buffers;
    JpegDecodeTables* decode;
    JpegEncodeTables* encode;
};

// Decoding: 0 when a row was placed in the row buffer, nonzero at the end of the image.
int32_t JpegReadRow(JpegCodecContext* context);
// Encoding: with the progressive request, buffered coding with optimised Huffman tables.
void JpegSetOptimisation(JpegCodecContext* context);
// Derives the tables and allocates the buffers; writes nothing yet.
void JpegStartEncoding(JpegCodecContext* context);
// Takes the row in the row buffer (width × 3 bytes R, G, B); 0 while rows are still due, -1
// from the last row on.
int32_t JpegWriteRow(JpegCodecContext* context);

// Frees the buffer block; safe to call twice.
void JpegReleaseBuffers(JpegCodecContext* context);
// Releases the buffers and the caption, frees the context and clears the pointer. The context
// is allocated with JpegNewContext.
void ReleaseJpegContext(JpegCodecContext** context);
// A zeroed context, null when there is no memory.
JpegCodecContext* JpegNewContext();

// Formats message index with up to three arguments (a value, a scan and a block) and calls
// the report procedure; never returns.
[[noreturn]] void JpegReportError(JpegCodecContext* context, int32_t errorClass, int32_t message,
                                  long first = 0, long second = 0, long third = 0);
// Allocates size bytes zeroed, or reports message 0 with the size.
void* JpegAllocate(JpegCodecContext* context, int64_t size);

// Makes the codec's one buffer block: tablesSize bytes for the derived tables (answered), the
// row buffer of rowBytes, and per component its sample buffer of one MCU row, extraBytes more
// (into extra[i] when asked) and, in a progressive image, its coefficient store.
void* JpegAllocateBuffers(JpegCodecContext* context, size_t tablesSize, int64_t rowBytes, int64_t extraBytes,
                          uint8_t** extra);

inline int32_t JpegCeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }
