/*
 * Reads and writes palette files in the RIFF "PAL " form. Reading walks the form's chunks until it
 * finds "data", clamping every step to the form's end. Writing produces exactly one form with one
 * "data" chunk.
 */
#include "editor/foundation/drawing/palette_file.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "editor/foundation/drawing/little_endian.h"

namespace {

constexpr uint16_t kPaletteVersion = 0x0300;

uint32_t Little(const std::string& s, size_t at, int count)
{
    return ReadLittleEndian(reinterpret_cast<const uint8_t*>(s.data()) + at, count);
}

void PutLittle(std::string& s, uint32_t value, int count)
{
    for (int i = 0; i < count; i++)
        s += char(value >> (8 * i));
}

}  // namespace

int ReadPaletteFile(const std::string& bytes, std::vector<PALETTEENTRY>* entries)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "PAL ") != 0)
        return 0;
    // The form ends where its size says, or with the file when that is shorter.
    const size_t end = std::min<uint64_t>(bytes.size(), uint64_t(Little(bytes, 4, 4)) + 8);
    // A chunk is examined only while its 8-byte header lies inside the form.
    for (size_t at = 12; at + 8 <= end;) {
        const uint64_t size = Little(bytes, at + 4, 4);
        const size_t data = at + 8;
        if (bytes.compare(at, 4, "data") != 0) {
            // The step is clamped to end, so an oversized chunk size ends the walk instead of
            // passing it.
            at = size_t(std::min<uint64_t>(end, data + size + (size & 1)));  // chunks are padded to 16 bits
            continue;
        }
        // A data chunk needs at least the 4 bytes of version and count.
        if (size < 4 || data + size > end)
            return 0;
        const uint32_t version = Little(bytes, data, 2);
        const uint32_t count = Little(bytes, data + 2, 2);
        if (version != kPaletteVersion || count == 0 || 4 + 4 * uint64_t(count) > size)
            return 0;
        entries->resize(count);
        // Each entry is copied as 4 bytes straight into the PALETTEENTRY layout.
        memcpy(entries->data(), bytes.data() + data + 4, 4 * size_t(count));
        return 1;
    }
    return 0;
}

std::string WritePaletteFile(const std::vector<PALETTEENTRY>& entries)
{
    const uint32_t chunk = uint32_t(4 + 4 * entries.size());
    std::string file = "RIFF";
    // The RIFF size counts "PAL ", the 8-byte chunk header and the chunk itself. For 2 entries the
    // chunk is 12 bytes, the RIFF size is 24 and the file is 32 bytes.
    PutLittle(file, 4 + 8 + chunk, 4);
    file += "PAL data";
    PutLittle(file, chunk, 4);
    PutLittle(file, kPaletteVersion, 2);
    PutLittle(file, uint32_t(entries.size()), 2);
    file.append(reinterpret_cast<const char*>(entries.data()), 4 * entries.size());
    return file;
}
