#pragma once
// The platform's media player: a small window of its own that plays a sound or movie file and
// closes itself when playback stops or fails.

#include "platform/win32/types.h"

// Whether this build has a media player (none without a multimedia library).
BOOL AfxHasMediaPlayer();
// Opens the player's window on the file and starts playing; FALSE, with no window left, when
// there is no player or the file cannot be opened.
BOOL AfxPlayMediaFile(const char* path);
