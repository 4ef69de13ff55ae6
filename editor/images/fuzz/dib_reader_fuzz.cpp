// Reads the input as a BMP file, as the image read dispatch does, and again from its info
// header on as a packed bitmap; unreadable pixels end with the reader's own code.

#include "editor/images/dib_reader.h"
#include "editor/images/tests/image_bytes.h"
#include "testing/fuzz_entry.h"

namespace dib_reader_fuzz {

int FuzzOne(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int fileHeader = 1; fileHeader >= 0; fileHeader--) {
        std::unique_ptr<TInputStream> stream = StreamOver(fileHeader ? bytes : bytes.substr(std::min<size_t>(size, 14)));
        TDIBReader reader(fileHeader, 0);
        try {
            std::unique_ptr<TImageHandle> handle(reader.ReadHeader(stream.get()));
            if (handle)
                reader.ReadImage();
        } catch (long code) {
            if (code != kThrownUnreadableBitmap)
                throw;
        }
    }
    return 0;
}

FUZZ_ENTRY("dib_reader", FuzzCorpus::kFiles, ".bmp", 0, 10000);

}  // namespace dib_reader_fuzz
