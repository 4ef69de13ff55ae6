#pragma once
// Texts moved to another charset: characters the new script cannot hold, and run fonts that
// follow the script's font slots.

#include <cstdint>

class THTMLElement;
class TText;
class TTextElement;

// From the end of the text down, when the scripts differ: a double-byte character becomes a
// no-break space in a single-byte script, and a character from 128 to 255 goes in a
// double-byte one. Texts outside the gap-text family are left alone. An embedded manager of a
// text element, or of a table (every cell and the caption), has that text rescripted the same
// way, its fonts remapped and its charset made the current one.
void RescriptText(TText* text, int sameScript);
// The element's text rescripted and its fonts remapped; its charset becomes the current one and
// its lines are laid out again.
void RescriptTextElement(TTextElement* element);
// An element brought in from another charset (a manager of a text or of a table, or a text
// element) fitted to the charset, which is current meanwhile.
void RescriptInserted(THTMLElement* element, int32_t charset);
// The focused element's charset becomes current: always for a page body, a cell, raw source or
// a plain text, for the text of another element (a form field's) only with the flag.
void SyncCharsetToFocus(THTMLElement* focused, int flag);
// Every run whose font is a script's font of slot 2, 3, 5 or 6 takes the current script's font
// of that slot (slot 7 that of slot 5) in the run's size and face; a plain gap text goes to
// RemapPlainFont.
void RemapFonts(TText* text);
// A plain gap text's font by its slot: 2, 6, 7 and 8 to the current script's font of that slot,
// 5 to its fixed font, 12 points becoming 10 (and 10 becoming 12 for the Japanese fixed font).
void RemapPlainFont(TText* text);
