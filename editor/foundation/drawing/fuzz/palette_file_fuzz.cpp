// Reads the input as a palette file, from its bytes and through the palette's own file read;
// what is read writes out and reads back to the same entries.

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor/foundation/drawing/dib_pal.h"
#include "editor/foundation/drawing/palette_file.h"
#include "testing/fuzz_entry.h"

namespace palette_file_fuzz {

bool SameEntries(const std::vector<PALETTEENTRY>& a, const std::vector<PALETTEENTRY>& b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), 4 * a.size()) == 0;
}

// The palette's read of the bytes as a file of its own; the count of its entries, or -1 when it
// refused them.
int LoadedCount(const std::string& bytes)
{
    char path[] = "/tmp/palette_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return -2;
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    CDIBPal palette;
    const int loaded = written && palette.Load(path) ? palette.GetNumColors() : -1;
    unlink(path);
    return loaded;
}

int FuzzOne(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<PALETTEENTRY> entries(1, PALETTEENTRY{1, 2, 3, 4});
    const std::vector<PALETTEENTRY> before = entries;
    if (!ReadPaletteFile(bytes, &entries)) {
        // A refused file leaves the entries as they were.
        if (!SameEntries(entries, before))
            abort();
        return 0;
    }
    if (entries.empty() || entries.size() > 65535)
        abort();
    std::vector<PALETTEENTRY> again;
    if (!ReadPaletteFile(WritePaletteFile(entries), &again) || !SameEntries(entries, again))
        abort();
    const int loaded = LoadedCount(bytes);
    if (loaded != -2 && loaded != int(entries.size()) && loaded != -1)
        abort();
    return 0;
}

FUZZ_ENTRY("palette_file");

}  // namespace palette_file_fuzz
