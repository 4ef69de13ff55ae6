#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/image_reading.h"
#include "editor/foundation/text/stream.h"
#include "testing/thrown_code.h"
#include "editor/foundation/urls/tests/url_fixture.h"
#include "editor/images/image_handle.h"
#include "testing/scratch_folder.h"

namespace {

// An "image" whose content is the first byte of its file.
class FakeImage : public TAbstractImageHandle {
public:
    explicit FakeImage(int content) : content(content) {}
    TAbstractImageHandle* Clone() const override { return new FakeImage(content); }
    int IsEmpty() const override { return 0; }
    int content;
};

int gReads = 0;

TAbstractImageHandle* ReadFake(TInputStream* stream, int)
{
    ++gReads;
    int c = stream->GetChar();
    return c < 0 ? nullptr : new FakeImage(c);
}

class URLImageTest : public URLTest {
protected:
    void SetUp() override
    {
        gReads = 0;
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
        struct timespec times[2] = {{when, 0}, {when, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    static int Content(TAbstractImageHandle* image) { return static_cast<FakeImage*>(image)->content; }

    ScratchFolder scratch;
    const std::string folder = scratch.Path();
    const std::string path = scratch.Path("pic.gif");
};

}  // namespace

TEST_F(URLImageTest, LoadsOnceAndReadsAgainWhenTheFileChanges)
{
    TURL* url = TURL::CreateURL(path.c_str(), nullptr);
    EXPECT_EQ(url->GetImageHandle(), nullptr);
    TAbstractImageHandle* image = url->LoadImage('igif');
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Content(image), 'A');
    EXPECT_EQ(url->LoadImage('igif'), image);
    EXPECT_EQ(gReads, 1);
    EXPECT_EQ(Content(url->ReloadImage('igif')), 'A');
    EXPECT_EQ(gReads, 2);

    Write('B', 2000000);
    EXPECT_EQ(Content(url->GetImageHandle()), 'B');
    EXPECT_EQ(gReads, 3);
}

TEST_F(URLImageTest, FormatComesFromTheFileWhenUnknown)
{
    TURL* url = TURL::CreateURL(path.c_str(), nullptr);
    ASSERT_NE(url->LoadImage(kUnknownKind), nullptr);
    EXPECT_EQ(url->GetMediaFormat(), 'igif');
}

TEST_F(URLImageTest, NoImageThrowsTwo)
{
    TURL* missing = TURL::CreateURL((folder + "/none.gif").c_str(), nullptr);
    EXPECT_EQ(ThrownCode([missing] { missing->LoadImage('igif'); }), 2);
    TURL* url = TURL::CreateURL(path.c_str(), nullptr);
    EXPECT_EQ(ThrownCode([url] { url->LoadImage('ijpg'); }), 2);  // no reader for that format
    EXPECT_EQ(url->GetImageHandle(), nullptr);
}
