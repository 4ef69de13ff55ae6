#pragma once
// The program's cursor shapes, loaded once at start-up and set by kind, and the shared font of
// the popup menus that stand for SELECT fields in pages.

class CFont;

// Loads every cursor; the handles are kept for the life of the program.
void LoadCursors();
// 0 and any kind without a shape of its own: the arrow; 1 I-beam; 2 cross; 3 hourglass; 6 to 9
// the sizing arrows (north-south, west-east, north-east/south-west, north-west/south-east);
// 4, 5 and 14 to 21 the program's own cursors.
void SetCursorShape(int kind);

// Made on first use and again whenever the current script changed since; owned here.
CFont* GetDialogFont();
