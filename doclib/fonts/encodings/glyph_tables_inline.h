#pragma once
// The template body of PDWalkEncodingVector (glyph_tables.h).

template <class NameProc>
void PDWalkEncodingVector(const char* text, int32_t length, NameProc&& name) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; };
  int32_t i = 0;
  int32_t code = -1;
  bool fresh = false;  // a number was just read: the next name takes its code as it is
  while (i < length) {
    char c = text[i];
    if (space(c)) {
      i++;
    } else if (c == '/') {
      int32_t start = ++i;
      while (i < length && !space(text[i]) && text[i] != '/') i++;
      if (code < 0) return;  // a name before any number has no code
      if (!fresh) code++;
      fresh = false;
      if (code > 255) return;
      if (!name(code, text + start, i - start)) return;
    } else if (c >= '0' && c <= '9') {
      int32_t value = 0;
      while (i < length && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > 255) return;  // also ends before the number can overflow
        i++;
      }
      code = value;
      fresh = true;
    } else {
      return;
    }
  }
}
