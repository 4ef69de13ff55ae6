// Decodes the input as an image's LZW data sub-blocks, its first byte being the root code size;
// a refused stream ends with the table's own code.

#include <string_view>

#include "editor/foundation/drawing/tests/gif_data.h"
#include "testing/fuzz_entry.h"

namespace gif_code_table_fuzz {

int FuzzOne(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view blocks(reinterpret_cast<const char*>(data + 1), size - 1);
    TGifCodeTable table;
    TPixelBuffer out(1 << 16);
    try {
        DecodeGifData(table, data[0], blocks, &out);
    } catch (long code) {
        if (code != kThrownUnsupportedOrOutOfRange)
            throw;
    }
    return 0;
}

FUZZ_ENTRY("gif_code_table");

}  // namespace gif_code_table_fuzz
