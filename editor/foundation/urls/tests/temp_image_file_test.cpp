/*
 * Tests TTempImageFile, which saves an image element to a uniquely named file in an image folder
 * and tells a site component about it. The editor is played by two registered component callbacks,
 * one answering the image folder and one recording file notices, and by TTempImageServices hooks
 * that turn an element pointer back into a TStandInImage. Save writes a short header chosen by the
 * format and repoints the image's URL at the new file; that URL is what later lets a file count as
 * referenced. SetUp resets gImageCounter to 1, so names start at image1.gif.
 */
#include "editor/foundation/urls/temp_image_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/foundation/services/component_call.h"
#include "editor/foundation/urls/path_name.h"
#include "editor/foundation/urls/tests/url_fixture.h"
#include "testing/scratch_folder.h"

// The tests' stand-in for an image element: an image and the URL it is shown from, handed to
// the services as the element pointer they take and given back to them the same way.
struct TStandInImage {
    // The element pointer is only a reinterpreted TStandInImage*; the test's hooks convert it back
    // with Of before using it.
    THTMLElement* AsElement() { return reinterpret_cast<THTMLElement*>(this); }
    static TStandInImage* Of(THTMLElement* element) { return reinterpret_cast<TStandInImage*>(element); }

    TURLHandle imageURL;
    // When false, Save returns 0 without writing anything, which acts as a failed save.
    bool saves = true;
};

namespace {

// The folder the editor component reports; tests point it at a missing or over-long folder to
// force failures.
std::string gImageFolder;
// The path from each matching site notice, in the order received.
std::vector<std::string> gNotices;

// Answers only the image-folder command, writing the folder with a trailing slash into the CString
// that a points to and returning 1; every other command gets 0.
intptr_t EditorComponent(long command, intptr_t a, intptr_t, intptr_t) {
    if (command != kGetImageFolderCommand)
        return 0;
    *reinterpret_cast<CString*>(a) = (gImageFolder + "/").c_str();
    return 1;
}

// Keeps the path only for notices with the matching command and code, but returns 1 for every
// call.
intptr_t SiteComponent(long command, intptr_t code, intptr_t path, intptr_t) {
    if (command == kSiteFileNoticeCommand && code == 'fpSF')
        gNotices.push_back(reinterpret_cast<const char*>(path));
    return 1;
}

THTMLElement* ImageOf(THTMLElement* element) { return element; }
TURLHandle* ImageURLOf(THTMLElement* image) { return &TStandInImage::Of(image)->imageURL; }
int Save(THTMLElement* element, const char* path, int format) {
    TStandInImage* image = TStandInImage::Of(element);
    if (!image->saves)
        return 0;
    // The header depends on the format code, so a check of the contents shows which format was
    // written.
    std::ofstream(path, std::ios::binary) << (format == 'igif' ? "GIF89a" : "\xFF\xD8\xFF");
    // Repointing the URL at the saved file is what makes a second TTempImageFile for the same
    // element find a file already there.
    image->imageURL = TURLHandle(("file://" + std::string(path)).c_str(), nullptr);
    return 1;
}

class TempImageFileTest : public URLTest {
protected:
    void SetUp() override {
        gImageFolder = temp.Path();
        gNotices.clear();
        RegisterComponent("Tessary", EditorComponent);
        RegisterComponent("Vandrel", SiteComponent);
        TTempImageServices services;
        services.GetImageElement = ImageOf;
        services.GetImageURL = ImageURLOf;
        services.SaveImage = Save;
        SetTempImageServices(services);
        // The counter is static and would otherwise carry over from earlier tests.
        TTempImageFile::gImageCounter = 1;
    }
    void TearDown() override {
        UnregisterComponent("Tessary");
        UnregisterComponent("Vandrel");
        // Empty services keep later tests from calling into this fixture's hooks.
        SetTempImageServices(TTempImageServices());
        URLTest::TearDown();
    }
    static std::string Image(int n) { return gImageFolder + "/image" + std::to_string(n) + ".gif"; }

    ScratchFolder temp;
};

}  // namespace

TEST_F(TempImageFileTest, UniqueNamesSkipFilesThatExist) {
    std::ofstream(gImageFolder + "/img1.gif") << "x";
    std::ofstream(gImageFolder + "/img2.gif") << "x";
    TFileSpec spec;
    // img1.gif and img2.gif exist, so the search settles on img3.gif and leaves the counter one
    // past it, at 4.
    EXPECT_EQ(TTempImageFile::MakeUniqueImageFileName(&spec, "img", "gif"), 1);
    EXPECT_EQ(std::string(spec.FullPath()), gImageFolder + "/img3.gif");
    EXPECT_EQ(TTempImageFile::gImageCounter, 4);
}

TEST_F(TempImageFileTest, AFolderWithoutAFullPathGivesNoName) {
    // A folder name longer than MAX_PATH can form no full path. The spec is emptied rather than
    // left at /tmp, yet the call still returns 1.
    gImageFolder = "/" + std::string(MAX_PATH, 'f');
    TFileSpec spec("/tmp");
    EXPECT_EQ(TTempImageFile::MakeUniqueImageFileName(&spec, "img", "gif"), 1);
    EXPECT_STREQ(spec.FullPath(), "");
    TStandInImage element;
    try {
        TTempImageFile temp(element.AsElement(), 0);
        ADD_FAILURE() << "made " << temp.spec.FullPath();
    } catch (long code) {
        // The constructor reports the missing name by throwing long 1.
        EXPECT_EQ(code, 1);
    }
}

TEST_F(TempImageFileTest, MakesTheFileAndTellsTheSite) {
    TStandInImage element;
    {
        TTempImageFile temp(element.AsElement(), 0);
        EXPECT_TRUE(temp.made);
        EXPECT_EQ(std::string(temp.spec.FullPath()), Image(1));
        EXPECT_TRUE(PathExists(Image(1).c_str()));
        EXPECT_TRUE(temp.url == element.imageURL);
        // The site hears about the folder first and then about the file.
        ASSERT_EQ(gNotices.size(), 2u);
        EXPECT_EQ(gNotices[0], gImageFolder + "/");
        EXPECT_EQ(gNotices[1], Image(1));
    }
    // Kept: the page links to it.
    EXPECT_TRUE(PathExists(Image(1).c_str()));

    // An image that has its file already gets none.
    TTempImageFile again(element.AsElement(), 0);
    // The element's URL already names image1.gif, so nothing new is made.
    EXPECT_FALSE(again.made);
}

TEST_F(TempImageFileTest, AFileNothingRefersToGoesWithItsLastHolder) {
    {
        TStandInImage element;
        TTempImageFile temp(element.AsElement(), 0);
        // With keep at 0 the file may go when its holder does, provided nothing refers to it.
        temp.keep = 0;
        // Clearing the URL removes the last reference, so destruction deletes image1.gif.
        element.imageURL = TURLHandle();
    }
    EXPECT_FALSE(PathExists(Image(1).c_str()));

    // This element still holds the URL of image2.gif when its holder goes, so the file survives
    // until the sweep below.
    auto* element = new TStandInImage;
    {
        TTempImageFile temp(element->AsElement(), 0);
        temp.keep = 0;
    }
    // The undone element still shows the image.
    EXPECT_TRUE(PathExists(Image(2).c_str()));
    delete element;
    // The element is gone, so the sweep finds nothing referring to image2.gif and removes it.
    TTempImageFile::RemoveUnreferencedTempImageFiles();
    EXPECT_FALSE(PathExists(Image(2).c_str()));
}

TEST_F(TempImageFileTest, AFailedSaveLeavesNoFile) {
    TStandInImage element;
    element.saves = false;
    // A save that returns 0 makes the constructor throw a long and leaves no file under the
    // expected name.
    EXPECT_THROW(TTempImageFile(element.AsElement(), 0), long);
    EXPECT_FALSE(PathExists(Image(1).c_str()));

    std::string folder = gImageFolder;
    // A missing image folder also makes the constructor throw.
    gImageFolder += "/missing";
    element.saves = true;
    EXPECT_THROW(TTempImageFile(element.AsElement(), 0), long);
    gImageFolder = folder;
}

TEST_F(TempImageFileTest, AChosenFileIsReplacedOnlyByACompleteImage) {
    std::string chosen = gImageFolder + "/chosen.gif";
    std::ofstream(chosen, std::ios::binary) << "old picture";
    auto contents = [&] { return ScratchFolder::Contents(chosen); };
    // Counts regular files only, so the dangling links of the next test would not count.
    auto entries = [&] {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(gImageFolder))
            n += e.is_regular_file();
        return n;
    };
    TStandInImage element;
    element.saves = false;
    // With a last argument of 0 an existing file may be replaced, but only by a complete image; a
    // failed save keeps the old bytes.
    EXPECT_FALSE(TTempImageFile::WriteImageFile(element.AsElement(), TFileSpec(chosen.c_str()), 'igif', 0));
    EXPECT_EQ(contents(), "old picture");
    EXPECT_EQ(entries(), 1);  // no temporary file left beside it

    element.saves = true;
    EXPECT_TRUE(TTempImageFile::WriteImageFile(element.AsElement(), TFileSpec(chosen.c_str()), 'igif', 0));
    EXPECT_EQ(contents(), "GIF89a");
    EXPECT_EQ(entries(), 1);

    // A name taken as free is never written over.
    EXPECT_FALSE(TTempImageFile::WriteImageFile(element.AsElement(), TFileSpec(chosen.c_str()), 'ijpg', 1));
    EXPECT_EQ(contents(), "GIF89a");
}

// A name is claimed exclusively: a dangling symbolic link standing at the chosen name (a file
// that appeared after the name was looked at) is replaced, never written through.
TEST_F(TempImageFileTest, AChosenNameIsClaimedWithoutWritingThroughALink) {
    std::string chosen = gImageFolder + "/chosen.gif";
    std::string elsewhere = gImageFolder + "/elsewhere.gif";
    // The link dangles: elsewhere.gif does not exist.
    std::filesystem::create_symlink(elsewhere, chosen);
    TStandInImage element;
    element.saves = false;
    EXPECT_FALSE(TTempImageFile::WriteImageFile(element.AsElement(), TFileSpec(chosen.c_str()), 'igif', 0));
    // Even a failed save must not create the link's target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(elsewhere)));
    EXPECT_TRUE(std::filesystem::is_symlink(chosen));

    element.saves = true;
    EXPECT_TRUE(TTempImageFile::WriteImageFile(element.AsElement(), TFileSpec(chosen.c_str()), 'igif', 0));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(elsewhere)));
    // The link has been replaced by a regular file that holds the image.
    EXPECT_FALSE(std::filesystem::is_symlink(chosen));
    EXPECT_EQ(ScratchFolder::Contents(chosen), "GIF89a");
}
