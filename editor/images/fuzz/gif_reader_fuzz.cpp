// Reads the input as a GIF file, as the image read dispatch does; a corrupt LZW code ends with
// the reader's own code.

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/images/tests/image_bytes.h"
#include "testing/fuzz_entry.h"

namespace gif_reader_fuzz {

int FuzzOne(const uint8_t* data, size_t size)
{
    try {
        std::unique_ptr<TImageHandle> handle = ReadGif(std::string(reinterpret_cast<const char*>(data), size));
        if (handle) {
            // Every frame is shown once, as the animation plays.
            handle->Rewind();
            for (uint32_t i = 0, now = 0; i < handle->GetFrameCount() + 1; i++)
                handle->Step(now += 1000);
        }
    } catch (long code) {
        if (code != kThrownUnsupportedOrOutOfRange)
            throw;
    }
    return 0;
}

FUZZ_ENTRY("gif_reader", FuzzCorpus::kFiles, ".gif", 0, 10000);

}  // namespace gif_reader_fuzz
