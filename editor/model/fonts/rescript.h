#pragma once
// Texts moved to another charset: characters the new script cannot hold, and run fonts that
// follow the script's font slots.

class TText;

// From the end of the text down, when the scripts differ: a double-byte character becomes a
// no-break space in a single-byte script, and a character from 128 to 255 goes in a
// double-byte one. Texts outside the gap-text family are left alone.
void RescriptText(TText* text, int sameScript);
// Every run whose font is a script's font of slot 2, 3, 5 or 6 takes the current script's font
// of that slot (slot 7 that of slot 5) in the run's size and face; a plain gap text goes to
// RemapPlainFont.
void RemapFonts(TText* text);
// A plain gap text's font by its slot: 2, 6, 7 and 8 to the current script's font of that slot,
// 5 to its fixed font, 12 points becoming 10 (and 10 becoming 12 for the Japanese fixed font).
void RemapPlainFont(TText* text);
