/*
 * Holds a linked file's URL and its local path, and plays that path through the platform media
 * player only when the file kind found from the path's extension is one of the played sound or
 * movie kinds.
 */
#include "editor/embedding/media/sound_playback.h"

#include <cstring>
#include <memory>

#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/url.h"
#include "platform/win32/media_player.h"

CSoundDoc::CSoundDoc(TURL* url) : fURL(url) {
    if (fURL)
        fPath = fURL->GetAsFilename(1);
}

bool CSoundDoc::operator==(const CSoundDoc& other) const {
    return fURL == other.fURL && std::strcmp(fPath, other.fPath) == 0;
}

bool IsPlayedSoundKind(int32_t kind) {
    switch (kind) {
    case 'avi ':
    case 'midi':
    case 'saif':
    case 'sulw':
    case 'swav': return true;
    default: return false;
    }
}

int PlaySoundDocument(CSoundDoc* document) {
    // The unique_ptr deletes the document on every return, whether or not playing starts.
    std::unique_ptr<CSoundDoc> played(document);
    if (!played)
        return 0;
    int creator = 0;
    GetFileTypeByExtension(played->GetPath(), &creator);
    if (!IsPlayedSoundKind(creator))
        return 0;
    // The player's window keeps what it plays and closes itself when playback stops or fails.
    return AfxPlayMediaFile(played->GetPath()) ? 1 : 0;
}
