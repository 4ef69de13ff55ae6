#pragma once
// Whether the user's system font is the large one, measured once at start-up.

class CWnd;

// Measures the stock system font in the frame window's context.
void MeasureSystemFont(CWnd* frame);
// 1 when the measured system font is 20 pixels high.
int IsLargeSystemFont();
