/*
 * Tests how a TURL loads, caches and reloads an image through a reader registered for a format.
 * ReadFake plays the decoder: it counts its calls in gReads and makes a FakeImage from the file's
 * first byte, so a test can see both what was read and how often. Write sets the file's content
 * and modification date, and the new date is what lets the cache notice a changed file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/image_reading.h"
#include "editor/foundation/text/stream.h"
#include "testing/thrown_code.h"
#include "editor/foundation/urls/tests/url_fixture.h"
#include "editor/foundation/urls/tests/fake_image.h"
#include "testing/scratch_folder.h"

namespace {

int gReads = 0;

// An "image" whose content is the first byte of its file.

TAbstractImageHandle* ReadFake(TInputStream* stream, int)
{
    ++gReads;
    int c = stream->GetChar();
    // An empty file, where GetChar returns a negative value, gives no image.
    return c < 0 ? nullptr : new FakeImage(c);
}

class URLImageTest : public URLTest {
protected:
    void SetUp() override
    {
        gReads = 0;
        // A reader is registered only for 'igif' and removed again in TearDown.
        SetImageReader('igif', ReadFake);
        Write('A');
    }
    void TearDown() override
    {
        SetImageReader('igif', nullptr);
        URLTest::TearDown();
    }
    void Write(char content, time_t when = 1000000)
    {
        FILE* f = fopen(path.c_str(), "wb");
        fputc(content, f);
        fclose(f);
        // An explicit date on each write makes the change visible even when both writes fall
        // within the same second.
        struct timespec times[2] = {{when, 0}, {when, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    // The image's content; the caller's handle is deleted.
    static int Content(TAbstractImageHandle* image) {
        std::unique_ptr<TAbstractImageHandle> owned(image);
        // A null image gives 0.
        return owned ? static_cast<FakeImage*>(image)->content : 0;
    }

    ScratchFolder scratch;
    const std::string folder = scratch.Path();
    const std::string path = scratch.Path("pic.gif");
};

}  // namespace

TEST_F(URLImageTest, LoadsOnceAndReadsAgainWhenTheFileChanges)
{
    TURL* url = TURL::CreateURL(path.c_str(), nullptr);
    EXPECT_EQ(url->GetImageHandle(), nullptr);
    EXPECT_EQ(Content(url->LoadImage('igif')), 'A');
    EXPECT_EQ(Content(url->LoadImage('igif')), 'A');
    // The second LoadImage is answered from the cache without another read.
    EXPECT_EQ(gReads, 1);
    // ReloadImage reads again even though the file has not changed.
    EXPECT_EQ(Content(url->ReloadImage('igif')), 'A');
    EXPECT_EQ(gReads, 2);

    // A new content and a later date make GetImageHandle read once more, and after that the result
    // is cached again.
    Write('B', 2000000);
    EXPECT_EQ(Content(url->GetImageHandle()), 'B');
    EXPECT_EQ(gReads, 3);
    EXPECT_EQ(Content(url->GetImageHandle()), 'B');
    EXPECT_EQ(gReads, 3);

    // Gone from disk: nothing cached is answered.
    std::remove(path.c_str());
    EXPECT_EQ(url->GetImageHandle(), nullptr);
}

TEST_F(URLImageTest, FormatComesFromTheFileWhenUnknown)
{
    TURL* url = TURL::CreateURL(path.c_str(), nullptr);
    EXPECT_EQ(Content(url->LoadImage(kUnknownKind)), 'A');
    // The format is learned from the file and kept on the URL.
    EXPECT_EQ(url->GetMediaFormat(), 'igif');
}

TEST_F(URLImageTest, NoImageThrowsTwo)
{
    TURL* missing = TURL::CreateURL((folder + "/none.gif").c_str(), nullptr);
    EXPECT_EQ(ThrownCode([missing] { delete missing->LoadImage('igif'); }), 2);
    TURL* url = TURL::CreateURL(path.c_str(), nullptr);
    // With no reader for the format, nothing is loaded and nothing is cached.
    EXPECT_EQ(ThrownCode([url] { delete url->LoadImage('ijpg'); }), 2);  // no reader for that format
    EXPECT_EQ(url->GetImageHandle(), nullptr);
}
