#pragma once
// Reads a sequential or progressive JPEG stream into a 32-bit image handle, one decoded row at
// a time; a progressive file's scans are all decoded before its one, final picture is.

struct JpegCodecContext;
class TImageHandle;
class TInputStream;

class TJpegReader {
public:
    TJpegReader() = default;
    TJpegReader(const TJpegReader&) = delete;
    TJpegReader& operator=(const TJpegReader&) = delete;
    // Releases a context that a thrown failure left.
    ~TJpegReader();

    // Whether the stream decodes as far as its first row. With restore the stream is put back
    // to offset 0.
    static int IsJPEG(TInputStream* stream, int restore);

    // Reads every segment up to the first scan (of a progressive file, up to the end of the
    // image) and decodes the first row; answers a new handle,
    // which the caller owns, or null for an image that ends at once. Throws
    // kThrownJpegReadFailed for a file the codec refuses.
    TImageHandle* ReadHeader(TInputStream* stream);
    // Decodes into the handle of ReadHeader and commits it; nothing without one. Throws
    // kThrownJpegReadFailed for a damaged or short file; the handle stays the caller's.
    void ReadImage();

private:
    int progressive = 0;
    TImageHandle* handle = nullptr;
    JpegCodecContext* context = nullptr;
};
