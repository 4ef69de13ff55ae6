// Image elements from files and URLs, and saving an element's image, with a stand-in image
// element; the saved files are judged by ImageMagick.

#include "editor/images/image_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "editor/foundation/urls/file_spec.h"
#include "editor/foundation/urls/tests/url_fixture.h"
#include "editor/images/empty_image_handle.h"
#include "editor/images/tests/image_bytes.h"
#include "editor/model/elements/html_element.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

// An element holding an image and the URL it is shown from, as the image element does.
struct StandInImage : THTMLElement {
    // The element takes ownership of the image handle through the unique_ptr; the URL is copied
    // into it.
    StandInImage(TAbstractImageHandle* inImage, const TURLHandle& inURL) : image(inImage), url(inURL) {}
    // Only CalcSize gives a real answer, the held image's size; the other overrides do nothing or
    // return null or zero.
    THTMLElement* Clone() const override { return nullptr; }
    THTMLElement* CopyRange(const TRangeSpecifier&) override { return nullptr; }
    int32_t DeleteRange(TRangeSpecifier&) override { return 0; }
    TElementKind GetKind() const override { return 'imag'; }
    void PointToRange(const TPoint&, TRangeSpecifier&) override {}
    void RangeToRect(const TRangeSpecifier&, TRect&) override {}
    TRegion* RangeToRegion(const TRangeSpecifier&) override { return nullptr; }
    int32_t GetLength() const override { return 1; }
    void CalcSize(TPoint& size) override { size = TPoint(image->GetWidth(), image->GetHeight()); }
    void WriteTagStart(THTMLWriter&) override {}
    std::unique_ptr<TAbstractImageHandle> image;
    TURLHandle url;
};

// Every element these tests handle was made by the NewImageElement hook or constructed as a
// StandInImage, so the cast holds.
StandInImage* Of(THTMLElement* element) { return static_cast<StandInImage*>(element); }

// The arguments of the last CreateImageElement call, formatted as "source WxH flag".
std::string gCreated;

class ImageServices : public URLTest {
protected:
    void SetUp() override {
        TImageElementServices services;
        // Made elements are StandInImage, so a test can reach the image and URL the service gave
        // them.
        services.NewImageElement = [](TAbstractImageHandle* image, const TURLHandle& url) -> THTMLElement* {
            return new StandInImage(image, url);
        };
        // Records its arguments and returns null, so MakeImageElementFromFile returns null in
        // these tests.
        services.CreateImageElement = [](const char* source, TURL*, int width, int height,
                                         int flag) -> THTMLElement* {
            gCreated = std::string(source) + " " + std::to_string(width) + "x" + std::to_string(height) +
                       " " + std::to_string(flag);
            return nullptr;
        };
        // Both lookups read StandInImage's fields, so a URL change made by SaveImageAs shows in
        // its url.
        services.GetImageHandle = [](THTMLElement* element) { return Of(element)->image.get(); };
        services.GetImageURL = [](THTMLElement* element) { return &Of(element)->url; };
        SetImageElementServices(services);
    }
    void TearDown() override {
        // Default services replace the hooks, so the lambdas, which write gCreated, are not
        // reached after the test.
        SetImageElementServices(TImageElementServices());
        gCreated.clear();
        URLTest::TearDown();
    }

    // A GIF ImageMagick made, in the folder.
    std::string MakeGif(const std::string& name, const std::string& make) {
        std::string path = folder.Path(name);
        int status = 0;
        // ImageMagick's convert writes the file from the make arguments, such as "-size 7x5
        // xc:red" for a 7 x 5 red picture. A non-zero status fails the test, but the path is
        // returned anyway.
        Capture("convert " + make + " " + Quote(path), &status);
        EXPECT_EQ(status, 0);
        return path;
    }

    ScratchFolder folder;
};

}  // namespace

TEST_F(ImageServices, ElementsOfImageURLsShowTheImageOrAPlaceholder) {
    std::string gif = MakeGif("a.gif", "-size 7x5 xc:red");
    TURLHandle url(gif.c_str(), nullptr);
    std::unique_ptr<THTMLElement> element(MakeImageElement(url.GetURL()));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(Of(element.get())->image->GetWidth(), 7);
    EXPECT_EQ(Of(element.get())->image->GetHeight(), 5);
    EXPECT_TRUE(Of(element.get())->url == url);

    std::string broken = folder.Path("broken.gif");
    // A GIF header with nothing usable after it cannot be decoded.
    ScratchFolder::Put(broken, "GIF89a\x01");
    TURLHandle bad(broken.c_str(), nullptr);
    std::unique_ptr<THTMLElement> placeholder(MakeImageElement(bad.GetURL()));
    ASSERT_NE(placeholder, nullptr);
    // An unreadable image still gives an element, holding an empty handle 200 x 75 in size.
    EXPECT_TRUE(Of(placeholder.get())->image->IsEmpty());
    EXPECT_EQ(Of(placeholder.get())->image->GetWidth(), 200);
    EXPECT_EQ(Of(placeholder.get())->image->GetHeight(), 75);

    TURLHandle page(folder.Path("p.html").c_str(), nullptr);
    // A URL to a page rather than an image gives no element.
    EXPECT_EQ(MakeImageElement(page.GetURL()), nullptr);
}

TEST_F(ImageServices, AFileIsPlacedAtItsNaturalSize) {
    std::string gif = MakeGif("b.gif", "-size 3x3 xc:blue");
    EXPECT_EQ(MakeImageElementFromFile(TFileSpec(gif.c_str())), nullptr);
    // The file is passed on as a file URL of its canonical path, with -1 x -1 for the size and
    // flag 1.
    EXPECT_EQ(gCreated, "file://" + std::filesystem::canonical(gif).string() + " -1x-1 1");
}

TEST_F(ImageServices, ASavedImageIsTheElementsNewFile) {
    std::string gif = MakeGif("c.gif", "-size 9x4 xc:green");
    TURLHandle url(gif.c_str(), nullptr);
    std::unique_ptr<THTMLElement> element(MakeImageElement(url.GetURL()));
    ASSERT_NE(element, nullptr);
    // A GIF and a JPEG are both written from the same element, each into a file named for its
    // type.
    for (int type : {'igif', 'ijpg'}) {
        std::string saved = folder.Path(type == 'igif' ? "saved.gif" : "saved.jpg");
        EXPECT_EQ(SaveImageAs(TFileSpec(saved.c_str()), element.get(), type), kImageSaved);
        int status = 0;
        // ImageMagick's identify prints the format and size, so the saved file must hold the same
        // 9 x 4 picture in the requested format.
        std::string size = Capture("identify -format '%m %wx%h' " + Quote(saved), &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(size, type == 'igif' ? "GIF 9x4" : "JPEG 9x4");
        // After each save the element's URL names the new file.
        EXPECT_EQ(std::string(Of(element.get())->url.GetAsFilename()),
                  std::filesystem::canonical(saved).string());
    }
}

TEST_F(ImageServices, AFailedWriteIsReportedAndTheElementKeepsItsFile) {
    std::string gif = MakeGif("d.gif", "-size 4x4 xc:white");
    TURLHandle url(gif.c_str(), nullptr);
    std::unique_ptr<THTMLElement> element(MakeImageElement(url.GetURL()));
    ASSERT_NE(element, nullptr);
    std::string old = folder.Path("old.gif");
    ScratchFolder::Put(old, "old bytes");
    // The file is made read-only so that writing over it fails.
    chmod(old.c_str(), 0444);
    EXPECT_EQ(SaveImageAs(TFileSpec(old.c_str()), element.get(), 'igif'), kImageNotWritten);
    // A folder that does not exist fails in the same way.
    EXPECT_EQ(SaveImageAs(TFileSpec(folder.Path("missing/x.gif").c_str()), element.get(), 'igif'),
              kImageNotWritten);
    // Neither failure touches the existing file or the element's URL.
    EXPECT_EQ(ScratchFolder::Contents(old), "old bytes");
    EXPECT_TRUE(Of(element.get())->url == url);

    // A StandInImage holding an empty handle has nothing to save, and no file is created for it.
    StandInImage empty(new TEmptyImageHandle(10, 10), url);
    EXPECT_EQ(SaveImageAs(TFileSpec(folder.Path("e.gif").c_str()), &empty, 'igif'), kNoImageToSave);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("e.gif")));
}
