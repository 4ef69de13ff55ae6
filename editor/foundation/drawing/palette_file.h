#pragma once
// Palette files in the RIFF "PAL " form: a "data" chunk of version 0x0300, an entry count and
// that many red, green, blue, flags entries.

#include <string>
#include <vector>

#include "platform/win32/bitmap_types.h"

// The entries of a palette file's bytes, the "PAL " form's "data" chunk found wherever it lies
// among the form's chunks. Returns 1, or 0 leaving entries as they were for bytes that are no
// palette file, another version, no entries, or a chunk shorter than its entry count says or
// reaching past the file.
int ReadPaletteFile(const std::string& bytes, std::vector<PALETTEENTRY>* entries);

// The bytes of a palette file holding the entries (at most 65535), flags included.
std::string WritePaletteFile(const std::vector<PALETTEENTRY>& entries);
