#pragma once
// The "file://" URL text of a local file.

class TFileSpec;

// The longest URL text made.
constexpr int kMaxStdFilename = 260;

// A new text (the caller deletes it with delete[]) holding "file:///" and the file's full path
// in the letter case stored on disk; with escape set the path is URL-escaped first. NULL when
// the text would not fit in kMaxStdFilename characters: a shorter text would name another file.
char* CreateStdFilename(const TFileSpec& file, int escape);
