// Reads the input as a BMP file, with and without its file header, and walks the pixels read.

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "testing/fuzz_entry.h"

namespace dib_fuzz {

int ReadAndWalk(const uint8_t* data, size_t size, int withFileHeader)
{
    TInputStream in(new TMemoryBuffer(int(size) + 1));
    auto* memory = static_cast<TMemoryBuffer*>(in.buffer);
    memory->Write(reinterpret_cast<const char*>(data), int(size));
    memory->Rewind();
    CDIB dib;
    if (!dib.Read(in, withFileHeader))
        return 0;
    uint32_t sum = 0;
    for (int y = 0; y < dib.GetAbsHeight(); y++)
        for (int x = 0; x < dib.GetWidth(); x++)
            sum += dib.GetColorEntry(int(dib.GetPixel(x, y)));
    return int(sum & 1);
}

int FuzzOne(const uint8_t* data, size_t size)
{
    ReadAndWalk(data, size, 1);
    if (size > 14)
        ReadAndWalk(data + 14, size - 14, 0);
    return 0;
}

FUZZ_ENTRY("dib");

}  // namespace dib_fuzz
