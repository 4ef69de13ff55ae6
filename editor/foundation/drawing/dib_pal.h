#pragma once
// The program's palette object: the standard palettes, identity palettes around the system's
// static colours, palette files, and the one program palette every 8-bit image is brought into.

#include <vector>

#include "platform/win32/gdi_objects.h"

class CDC;
class CDIB;
class TRect;

class CDIBPal : public CPalette {
public:
    // New palettes of 256 entries; with identity set they are made identity. Null when the
    // system refuses the palette. The caller owns them.
    static CDIBPal* CreateGray(int identity);
    static CDIBPal* CreateColorCube(int identity);
    static CDIBPal* CreateWebPalette(int identity);
    // A new palette read from the file (made identity when asked); null for an empty path or
    // a file that is no palette file.
    static CDIBPal* LoadFile(const char* path, int identity);

    // Keeps the static colours at both ends (the default ones: this system's displays are not
    // palette-based), puts count of the palette's own entries from first on between them,
    // marked no-collapse, each moved off the upper static colours by raising its blue.
    // Returns whether the entries were set.
    int MakeIdentity(int first, int count);
    int GetNumColors() const;
    std::vector<PALETTEENTRY> GetEntries() const;
    // A palette of exactly the colours of the header's colour table (header + colour table in
    // memory); 0 when the header has none.
    int CreateFromDIB(const BITMAPINFOHEADER* header, size_t headerBytes);
    int CreateFromColorTable(const CDIB* dib);
    // Reads a palette file, after asking for its name when the path is empty. Returns 1, or 0
    // leaving the palette as it was.
    int Load(const char* path);
    // Writes the palette as a palette file (through a temporary file beside it), after asking
    // for the name when the path is empty. Returns 1 or 0.
    int Save(const char* path) const;
    // Paints the entries as a 16 x 16 grid into the rectangle.
    void Draw(CDC* dc, const TRect& rect, int background);
    // Realises a palette of 256 black no-collapse entries in the context (the screen's for
    // null), then puts the previous palette back.
    static void ClearSystemPalette(CDC* dc);

    // The 20 colours a display without its own static colours keeps: entries 0-9 and 246-255.
    static const PALETTEENTRY kDefaultStatic[20];
};

// The palette the shell makes at start-up, or null; the shell keeps ownership.
CDIBPal* GetProgramPalette();
void SetProgramPalette(CDIBPal* palette);
