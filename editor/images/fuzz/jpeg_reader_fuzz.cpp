// Reads the input as a JPEG file, as the image read dispatch does; every refusal ends with the
// reader's own code.

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/images/tests/jpeg_samples.h"
#include "testing/fuzz_entry.h"

namespace jpeg_reader_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        std::unique_ptr<TInputStream> stream = StreamOver(bytes);
        if (TJpegReader::IsJPEG(stream.get(), 1))
            ReadJpeg(bytes);
    } catch (long code) {
        if (code != kThrownJpegReadFailed)
            throw;
    }
    return 0;
}

FUZZ_ENTRY("jpeg_reader", FuzzCorpus::kFiles, ".jpg");

}  // namespace jpeg_reader_fuzz
