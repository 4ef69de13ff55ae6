#pragma once
// Writes an image handle as a sequential or progressive JPEG with the editor's fixed quality
// settings, one row at a time.

class TImageHandle;
class TOutputStream;

class TJpegWriter {
public:
    // Encodes the handle's back pixmap (turned top-down when its rows were bottom-up), then
    // commits the handle with mode 1. Throws kThrownJpegWriteFailed when the image cannot be
    // encoded or the stream fails.
    static void Write(TImageHandle* handle, TOutputStream* out, int progressive);
};
