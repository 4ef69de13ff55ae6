/*
 * Tests which four-character file kinds are played, how a sound document takes its path from a
 * file URL and compares with others, and that playing answers 0 for a page, for a null document
 * and, where no media player exists, for a sound file.
 */
#include "editor/embedding/media/sound_playback.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "platform/win32/media_player.h"

namespace {

TEST(SoundPlaybackTest, OnlySoundAndMovieKindsArePlayed) {
    struct Case {
        int32_t kind;
        bool played;
    } cases[] = {{'swav', true}, {'midi', true}, {'saif', true}, {'sulw', true}, {'avi ', true},
                 {'smac', false}, {'mpeg', false}, {'MooV', false}, {'igif', false}, {0, false}};
    // A failing case prints the kind's four characters, read straight from the integer's bytes.
    for (const Case& c : cases)
        EXPECT_EQ(IsPlayedSoundKind(c.kind), c.played) << std::string(reinterpret_cast<const char*>(&c.kind), 4);
}

TEST(SoundPlaybackTest, ADocumentKeepsItsURLsPathAndComparesByPathAndURL) {
    TURLHandle bell("file:///srv/office/sounds/bell.wav", nullptr), gong("file:///srv/office/sounds/gong.wav", nullptr);
    TURL* wave = bell.GetURL();
    TURL* other = gong.GetURL();
    CSoundDoc document(wave);
    EXPECT_STREQ(document.GetPath(), "/srv/office/sounds/bell.wav");
    CSoundDoc copy = document;
    EXPECT_TRUE(copy == document);
    // Documents for different URL objects are unequal.
    EXPECT_FALSE(CSoundDoc(other) == document);
    // A document made without a URL keeps an empty path.
    EXPECT_STREQ(CSoundDoc().GetPath(), "");
}

// Without a player every file answers 0 and leaves no window; a page is never played.
TEST(SoundPlaybackTest, FilesThatDoNotPlayAnswerZero) {
    TURLHandle page("file:///srv/office/index.html", nullptr);
    EXPECT_EQ(PlaySoundDocument(new CSoundDoc(page.GetURL())), 0);
    EXPECT_EQ(PlaySoundDocument(nullptr), 0);
    // The sound file is tried only where there is no player, so the test never leaves a playback
    // window open.
    if (!AfxHasMediaPlayer()) {
        TURLHandle wave("file:///srv/office/sounds/missing.wav", nullptr);
        EXPECT_EQ(PlaySoundDocument(new CSoundDoc(wave.GetURL())), 0);
    }
}

}  // namespace
