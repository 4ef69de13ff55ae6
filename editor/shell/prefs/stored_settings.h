#pragma once
// The settings that windows read and write on their own, outside the load and save of the
// preferences record: window placements, the page windows' maximised state, the speller's
// language, the product page address, the site window's geometry and the program palette.

#include <cstdint>

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"
#include "platform/win32/window_types.h"

class CDIBPal;

// "Other"/"MDIChildMaximized": 1 when the root, the section or the value is missing or the value
// is non-zero, else 0.
int ReadChildMaximized();
void WriteChildMaximized(int maximized);

// The main window's stored placement, valid when "eMainFramePlacement" is 44 bytes whose sum is
// not 0; otherwise the default placement (the default rectangle, positions -1, -1). The show
// command is always 0; zoomed comes from "eMainFrameZoom" when the placement read.
void ReadMainFramePlacement(WINDOWPLACEMENT& placement, int& zoomed);
void WriteMainFramePlacement(const WINDOWPLACEMENT& placement, int zoomed);

// Whether "Page"/"Background Image" reads and is not empty.
bool HasBackgroundImageSetting();

// "Other"/"SpellingLanguage", -1 when it cannot be read.
int16_t ReadSpellingLanguage();
// Written sign-extended to 32 bits.
void WriteSpellingLanguage(int16_t language);

// TRUE and the address when "General"/"Tessary URL" reads and is not empty.
bool ReadProductPageURL(CString& out);

// With a placement: writes "Vandrel"/"eDetailsPlacement", 1 when connected. With NULL: reads it
// into *stored and answers 1 when it is valid: 44 bytes, a non-zero sum, and minimum and maximum
// positions at least -1 and at most the screen's width and height.
int AccessSiteDetailsPlacement(const WINDOWPLACEMENT* placement, WINDOWPLACEMENT* stored = nullptr);
// With write set: stores the width in "Vandrel"/"eSiteAtlasWidth"; else sets width to 166 and
// then to the stored value when it reads.
void AccessSiteAtlasWidth(int& width, int write);

// The program palette: from the palette file of the preferences; else from the default file,
// whose name then becomes the preference and is stored at once; else the built-in colour cube,
// saved to the file when a name is known. NULL only when no palette can be made. The caller
// owns it.
CDIBPal* LoadProgramPalette();
