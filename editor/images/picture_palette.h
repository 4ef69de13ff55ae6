#pragma once
// A colour table of at most 256 entries made for a 32-bit picture, for writers of 8-bit formats
// when no program palette is installed: the picture's own colours when it has no more than
// that, else a median cut of its colours.

#include <stdint.h>

class CDIB;

// Fills rgb (red, green, blue triples) with the table and answers its entry count: 0 for a
// bitmap without 32-bit pixels.
int MakePicturePalette(const CDIB& picture, unsigned char rgb[3 * 256]);
