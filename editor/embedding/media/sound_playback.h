#pragma once
// Playing a sound or movie file that a followed link points at, in a small window of its own
// that closes itself when playback ends or fails.

#include <cstdint>

#include "platform/win32/cstring.h"

class TURL;

// The file to play: its URL (not owned) and its local path.
class CSoundDoc {
public:
    explicit CSoundDoc(TURL* url = nullptr);
    CSoundDoc(const CSoundDoc& other) = default;
    CSoundDoc& operator=(const CSoundDoc& other) = default;
    // The same path (compared exactly) and the same URL object.
    bool operator==(const CSoundDoc& other) const;

    TURL* GetURL() const { return fURL; }
    const CString& GetPath() const { return fPath; }

private:
    TURL* fURL;
    CString fPath;
};

// Whether files of the four-character kind are played: 'avi ', 'midi', 'saif', 'sulw', 'swav'.
bool IsPlayedSoundKind(int32_t kind);
// Takes the document over; 1 when playing started, else 0 (the document is then deleted). Only
// the played kinds start, and only where the platform has a media player.
int PlaySoundDocument(CSoundDoc* document);
