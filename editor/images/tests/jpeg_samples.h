#pragma once
// Test and benchmark support of the JPEG reader and writer: photo-like pictures made by
// ImageMagick, JPEGs made from them by cjpeg, their decoding by djpeg, and the reader's and
// the codec's view of JPEG bytes.

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/images/image_storage.h"
#include "editor/images/jpeg_reader.h"
#include "editor/images/tests/image_bytes.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

// A binary PGM or PPM: one or three 8-bit samples per pixel.
struct TPnm {
    int32_t width = 0;
    int32_t height = 0;
    int channels = 0;
    std::string samples;
};

inline TPnm ParsePnm(const std::string& bytes) {
    TPnm pnm;
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> pnm.width >> pnm.height >> maxValue;
    if (!in || (magic != "P5" && magic != "P6") || maxValue != 255)
        return TPnm();
    in.get();
    pnm.channels = magic == "P5" ? 1 : 3;
    pnm.samples = bytes.substr(size_t(in.tellg()));
    if (pnm.samples.size() != size_t(pnm.width) * size_t(pnm.height) * size_t(pnm.channels))
        return TPnm();
    return pnm;
}

// A picture of ImageMagick's (its arguments before the output), as a PPM file in the folder.
inline std::string MakePicture(const ScratchFolder& folder, const std::string& make,
                               const std::string& name) {
    const std::string path = folder.Path(name + ".ppm");
    int status = 0;
    Capture("convert " + make + " -depth 8 ppm:" + Quote(path) + " 2>&1", &status);
    return status == 0 ? path : std::string();
}

// cjpeg's JPEG of a PNM file with the options; empty when cjpeg fails.
inline std::string Cjpeg(const std::string& pnmPath, const std::string& options) {
    int status = 0;
    std::string jpeg = Capture("cjpeg " + options + " " + Quote(pnmPath), &status);
    return status == 0 ? jpeg : std::string();
}

// djpeg's accurate integer decoding with replicated upsampling, as PNM.
inline TPnm Djpeg(const ScratchFolder& folder, const std::string& jpeg) {
    const std::string path = folder.Path("djpeg_input.jpg");
    ScratchFolder::Put(path, jpeg);
    int status = 0;
    const std::string pnm = Capture("djpeg -dct int -nosmooth -pnm " + Quote(path) + " 2>/dev/null", &status);
    return status == 0 ? ParsePnm(pnm) : TPnm();
}

// The JPEG of the bytes as the read dispatch reads it; null when ReadHeader answers none.
// Long codes thrown pass through.
inline std::unique_ptr<TImageHandle> ReadJpeg(const std::string& bytes) {
    std::unique_ptr<TInputStream> stream = StreamOver(bytes);
    TJpegReader reader;
    std::unique_ptr<TImageHandle> handle(reader.ReadHeader(stream.get()));
    if (handle)
        reader.ReadImage();
    return handle;
}

// The largest difference of a red, green or blue value between the handle's picture and the
// PNM (grey samples stand for all three); -1 when the sizes differ.
inline int LargestDifference(const TImageHandle& handle, const TPnm& pnm) {
    const std::string rgba = VisibleRGBA(handle);
    if (handle.GetWidth() != pnm.width || handle.GetHeight() != pnm.height ||
        rgba.size() != size_t(pnm.width) * size_t(pnm.height) * 4)
        return -1;
    int largest = 0;
    for (size_t pixel = 0; pixel < size_t(pnm.width) * size_t(pnm.height); pixel++) {
        for (size_t c = 0; c < 3; c++) {
            const int ours = uint8_t(rgba[pixel * 4 + c]);
            const int theirs = uint8_t(pnm.samples[pixel * pnm.channels + (pnm.channels == 3 ? c : 0)]);
            largest = std::max(largest, abs(ours - theirs));
        }
    }
    return largest;
}

// A marker segment of a JPEG file; a scan's takes its coded data along, up to the next marker
// that is not a restart.
struct TJpegSegment {
    int marker = 0;
    size_t begin = 0;
    size_t end = 0;
};

// The segments after SOI, up to EOI (included) or the end of the bytes.
inline std::vector<TJpegSegment> JpegSegments(const std::string& jpeg) {
    std::vector<TJpegSegment> segments;
    auto byte = [&](size_t at) { return at < jpeg.size() ? int(uint8_t(jpeg[at])) : 0; };
    size_t at = 2;
    while (at + 1 < jpeg.size() && byte(at) == 0xFF) {
        TJpegSegment segment{byte(at + 1), at, at + 2};
        if (segment.marker != 0xD9) {
            segment.end = std::min(jpeg.size(), at + 2 + size_t(byte(at + 2) << 8 | byte(at + 3)));
            if (segment.marker == 0xDA) {
                while (segment.end + 1 < jpeg.size() &&
                       !(byte(segment.end) == 0xFF && byte(segment.end + 1) != 0 &&
                         (byte(segment.end + 1) < 0xD0 || byte(segment.end + 1) > 0xD7)))
                    segment.end++;
            }
        }
        segments.push_back(segment);
        if (segment.marker == 0xD9)
            break;
        at = segment.end;
    }
    return segments;
}

// The offsets of each scan: its SOS segment and its coded data.
inline std::vector<std::pair<size_t, size_t>> ScansOf(const std::string& jpeg) {
    std::vector<std::pair<size_t, size_t>> scans;
    for (const TJpegSegment& segment : JpegSegments(jpeg)) {
        if (segment.marker == 0xDA)
            scans.emplace_back(segment.begin, segment.end);
    }
    return scans;
}
