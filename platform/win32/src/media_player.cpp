#include "platform/win32/media_player.h"

// This build has no multimedia library: nothing plays, as on a machine without a player.
BOOL AfxHasMediaPlayer() { return FALSE; }

BOOL AfxPlayMediaFile(const char*) { return FALSE; }
