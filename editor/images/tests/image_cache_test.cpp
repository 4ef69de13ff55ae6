// Images of files reached through their URLs: one decoded storage shared by every handle on a
// file and by the URL's cache while anyone uses it, read again when the file changes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/objects/broadcaster.h"
#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/images/empty_image_handle.h"
#include "editor/images/image_file.h"
#include "editor/images/image_storage.h"
#include "editor/images/tests/image_bytes.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

// Records every message in the order received and ignores the payload; Count answers how many
// times one message arrived.
class Messages : public MListener {
public:
    void ListenToMessage(long message, void*) override { received.push_back(message); }
    int Count(long message) const { return int(std::count(received.begin(), received.end(), message)); }
    std::vector<long> received;
};

// Sets both the access time and the modification time to `when` seconds, with zero nanoseconds.
// The tests use the distinct stamps 1000000, 2000000 and 3000000, so a rewritten file's time
// differs from the first however quickly the test runs.
void Stamp(const std::string& path, time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Makes the file with ImageMagick (format: a coder prefix such as "BMP3:", or empty) and stamps
// its modification time.
void Make(const std::string& path, const std::string& arguments, time_t when = 1000000,
          const std::string& format = "") {
    int status = 0;
    // The coder prefix is joined directly to the quoted path with no space between them. An empty
    // format leaves ImageMagick to pick the coder from the file's extension.
    Capture("convert " + arguments + " " + format + Quote(path), &status);
    ASSERT_EQ(status, 0) << arguments;
    Stamp(path, when);
}

// The RGBA pixels ImageMagick decodes, opaque.
std::string MagickRGBA(const std::string& path) {
    int status = 0;
    // With -alpha off, every alpha byte from ImageMagick is 255, so the reader's pixels must be
    // passed through Opaque before they are compared.
    const std::string out = Capture("convert " + Quote(path) + " -alpha off -depth 8 rgba:-", &status);
    EXPECT_EQ(status, 0) << path;
    return out;
}

std::string Opaque(std::string rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = char(255);
    return rgba;
}

// The largest difference of one byte of two pictures of the same size; 256 for other sizes.
int MostApart(const std::string& a, const std::string& b) {
    // 256 is more than any byte difference can be, so pictures of different sizes fail every
    // tolerance check.
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); i++)
        most = std::max(most, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
    return most;
}

// Answers null for any handle that is not a TImageHandle.
TImageHandle* AsImage(TAbstractImageHandle* handle) { return dynamic_cast<TImageHandle*>(handle); }

class ImageCache : public testing::Test {
protected:
    void SetUp() override { InstallImageFileReader(); }
    void TearDown() override {
        // The fixture's own reference is dropped before the table is cleared and URLs are shut
        // down, so nothing still refers into them.
        url = TURLHandle();
        TURLHandle::NukeTable();
        TURL::Done();
    }

    // What an element does to show the file: the URL's image, cached by the URL.
    std::unique_ptr<TImageHandle> Show(const TURLHandle& url) {
        // The caller owns the handle it is answered. A copy goes to the URL as its cached image,
        // which is how one file's elements come to share storage.
        TImageHandle* image = AsImage(GetImageHandleForURL(url, 0));
        if (image)
            url.GetURL()->SetImageHandle(new TImageHandle(*image));
        return std::unique_ptr<TImageHandle>(image);
    }
    // Makes the file of the name (see Make) and shows it.
    std::unique_ptr<TImageHandle> ShowMade(const char* name, const std::string& make,
                                           const std::string& format = "") {
        // Sets the fixture's path and url, which later calls to Show and Make in the same test
        // reuse.
        path = folder.Path(name);
        Make(path, make, 1000000, format);
        url = TURLHandle(path.c_str(), nullptr);
        return Show(url);
    }

    ScratchFolder folder;
    std::string path;
    TURLHandle url;
};

}  // namespace

TEST_F(ImageCache, FilesReadAsTheirReadersDecodeThem) {
    struct Case {
        const char* name;
        const char* make;  // null: the file holds text
        const char* format;
        int type;
        int tolerance;  // JPEG decoders may round apart
    } cases[] = {
        {"still.gif", "-size 23x17 -seed 3 plasma:fractal -colors 40", "", 'igif', 0},
        {"picture.bmp", "-size 19x7 -seed 4 plasma:fractal -type TrueColor", "BMP3:", 'ibmp', 0},
        {"photo.jpg", "-size 24x16 -seed 5 plasma:fractal -sampling-factor 1x1 -quality 90", "", 'ijpg', 3},
        {"text.gif", nullptr, "", 0, 0},
    };
    for (const Case& c : cases) {
        path = folder.Path(c.name);
        // The text case writes plain text under a .gif name. It must still be answered as null, so
        // the name alone does not make a file readable.
        if (c.make)
            Make(path, c.make, 1000000, c.format);
        else
            std::ofstream(path) << "not an image";
        url = TURLHandle(path.c_str(), nullptr);
        std::unique_ptr<TAbstractImageHandle> image(GetImageHandleForURL(url, 0));
        if (!c.make) {
            EXPECT_EQ(image, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(url.GetURL()->GetMediaFormat(), c.type) << c.name;
        EXPECT_LE(MostApart(Opaque(VisibleRGBA(*AsImage(image.get()))), MagickRGBA(path)), c.tolerance)
            << c.name;
    }
    // Only local files are read: a remote URL and a missing file both answer null.
    TURLHandle remote("http://www.example.com/still.gif", nullptr);
    EXPECT_EQ(GetImageHandleForURL(remote, 0), nullptr);
    TURLHandle missing(folder.Path("none.gif").c_str(), nullptr);
    EXPECT_EQ(GetImageHandleForURL(missing, 0), nullptr);
}

TEST_F(ImageCache, ElementsOnOneFileShareItsStorage) {
    std::unique_ptr<TImageHandle> first =
        ShowMade("shared.gif", "-size 8x6 xc:red -fill blue -draw 'point 3,2' -colors 2");
    std::unique_ptr<TImageHandle> second = Show(url);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->IsEqual(*second));
    EXPECT_FALSE(second->IsTransparent());

    Messages seen;
    second->AddListener(&seen);
    // This is the blue pixel's palette index, whatever index the reading gave it. It is set as the
    // transparent index through the first handle.
    const int blue = int(first->GetPixmap()->GetPixel(3, 2));
    first->SetTransparency(1, blue);
    first->BroadcastChange();
    EXPECT_EQ(seen.Count(kImageChanged), 1);
    // The change made through the first handle is seen by the second, and the second also hears
    // kImageChanged once, because both share one storage.
    EXPECT_TRUE(second->IsTransparent());
    EXPECT_EQ(second->GetTransparentIndex(), blue);
    second->RemoveListener(&seen);
}

TEST_F(ImageCache, TheCacheLetsGoWithTheLastElementAndTheNextUseReadsAgain) {
    std::unique_ptr<TImageHandle> first = ShowMade("once.bmp", "-size 5x4 xc:lime", "BMP3:");
    std::unique_ptr<TImageHandle> second = Show(url);
    ASSERT_TRUE(first && second);
    Messages seen;
    first->AddListener(&seen);

    // With the second handle and the URL's cache still holding the storage, releasing the first
    // handle broadcasts no dying message.
    first.reset();
    EXPECT_EQ(seen.Count(kBroadcasterDying), 0);
    // GetImageHandle answers a handle the caller owns, and it is released at once so that only the
    // URL's master and the second handle remain.
    std::unique_ptr<TAbstractImageHandle> cached(url.GetURL()->GetImageHandle());
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(cached->IsEqual(*second));
    cached.reset();
    // The URL's master alone does not keep the pixels.
    second.reset();
    // The listener was added through the first handle but hears the dying only when the second,
    // last handle goes. After that the URL answers no image.
    EXPECT_EQ(seen.Count(kBroadcasterDying), 1);
    EXPECT_EQ(url.GetURL()->GetImageHandle(), nullptr);

    // The next showing reads the file again from disk.
    std::unique_ptr<TImageHandle> again = Show(url);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Opaque(VisibleRGBA(*again)), MagickRGBA(path));
}

TEST_F(ImageCache, AChangedFileIsReadAgainIntoTheSharedStorage) {
    std::unique_ptr<TImageHandle> shown = ShowMade("changing.gif", "-size 6x6 xc:red -colors 2");
    ASSERT_NE(shown, nullptr);
    Messages seen;
    shown->AddListener(&seen);

    // Still unchanged: the cache answers without telling anyone.
    std::unique_ptr<TAbstractImageHandle> same(GetImageHandleForURL(url, 0));
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->IsEqual(*shown));
    EXPECT_EQ(seen.Count(kImageChanged), 0);

    // Now an animation of another size.
    Make(path, "-delay 10 -size 9x7 xc:blue xc:yellow -loop 0", 2000000);
    std::unique_ptr<TAbstractImageHandle> fresh(GetImageHandleForURL(url, 0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsEqual(*shown));
    EXPECT_EQ(seen.Count(kImageChanged), 1);
    EXPECT_EQ(shown->GetWidth(), 9);
    EXPECT_EQ(shown->GetHeight(), 7);
    EXPECT_TRUE(shown->IsAnimated());
    EXPECT_EQ(shown->GetFrameCount(), 2u);
    EXPECT_EQ(Opaque(VisibleRGBA(*shown)), MagickRGBA(path + "[0]"));
    shown->RemoveListener(&seen);
}

TEST_F(ImageCache, AChangedFileThatNoLongerReadsThrowsTwo) {
    std::unique_ptr<TImageHandle> shown = ShowMade("broken.gif", "-size 6x6 xc:red -colors 2");
    ASSERT_NE(shown, nullptr);
    std::ofstream(path) << "no longer a picture";
    Stamp(path, 3000000);
    // The code stays 0 if nothing is thrown, which fails the test; delete releases a handle if one
    // is returned after all.
    long code = 0;
    try {
        delete GetImageHandleForURL(url, 0);
    } catch (long thrown) {
        code = thrown;
    }
    EXPECT_EQ(code, 2);
}

TEST(ImageAnimation, LoopCountOnePlaysOnceThenShowsTheFirstFrameAndRewindPlaysAgain) {
    ScratchFolder folder;
    const std::string path = folder.Path("once.gif");
    std::unique_ptr<TImageHandle> image =
        ReadMadeGif("-delay 10 -size 4x3 xc:red xc:blue xc:lime -loop 1", path);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetFrameCount(), 3u);
    // Two passes over one handle check that Rewind plays the loop again once it has ended.
    image->SetLoopCount(1);
    const std::string first = Opaque(MagickRGBA(path + "[0]"));

    // Read whole, an animation shows its first frame until it is started.
    for (int pass = 0; pass < 2; pass++) {
        EXPECT_FALSE(image->IsPlaying());
        image->Rewind();
        // Each Step at the next 100 ms moves on one frame, matching the delay of 10 hundredths.
        // Frames 0, 1 and 2 show at 1000, 1100 and 1200.
        uint32_t now = 1000;
        EXPECT_TRUE(image->IsFrameDue(now));
        for (int frame = 0; frame < 3; frame++) {
            image->Step(now);
            EXPECT_TRUE(image->IsPlaying()) << frame;
            EXPECT_EQ(image->GetFrameIndex(), uint32_t(frame));
            EXPECT_EQ(Opaque(VisibleRGBA(*image)), MagickRGBA(path + "[" + std::to_string(frame) + "]"));
            now += 100;
        }
        // The last frame's delay is not waited for: the next drawing shows the first frame.
        image->Step(now - 99);
        EXPECT_FALSE(image->IsPlaying());
        EXPECT_FALSE(image->IsFrameDue(now + 1000));
        EXPECT_EQ(Opaque(VisibleRGBA(*image)), first);
        image->Step(now + 1000);
        EXPECT_EQ(Opaque(VisibleRGBA(*image)), first);
    }
}

TEST(EmptyImageHandle, EqualToEmptyHandlesOfTheSameSizeOnly) {
    // An empty handle is equal only to another empty handle of exactly the same size. A real
    // handle of that size is unequal in both directions, and a clone stays equal and empty.
    TEmptyImageHandle empty(200, 75), same(200, 75), lower(200, 74), narrower(199, 75);
    TImageHandle real(200, 75, 8);
    struct Case {
        const TAbstractImageHandle& other;
        bool equal;
    } cases[] = {{same, true}, {lower, false}, {narrower, false}, {real, false}};
    for (const Case& c : cases)
        EXPECT_EQ(empty.IsEqual(c.other) != 0, c.equal) << c.other.GetWidth() << "x" << c.other.GetHeight();
    EXPECT_FALSE(real.IsEqual(empty));
    std::unique_ptr<TAbstractImageHandle> copy(empty.Clone());
    EXPECT_TRUE(copy->IsEqual(empty));
    EXPECT_TRUE(copy->IsEmpty());
}
