// The server-side map beside an image: which ".map" file is read, what an unreadable one tells
// the user, and the links it gives.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "editor/foundation/services/alert.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/images/image_map.h"
#include "editor/images/image_storage.h"
#include "testing/scratch_folder.h"

namespace {

// One recorded presenter call: its text and the three integers passed with it.
struct Shown {
    std::string text;
    int severity, kind, wrap;
};
// Filled by Record and cleared in SetUp, so each test sees only its own alerts.
std::vector<Shown> gAlerts;

void Record(const char* text, int severity, int kind, int wrap) {
    gAlerts.push_back({text, severity, kind, wrap});
}

class ServerMap : public testing::Test {
protected:
    void SetUp() override {
        gAlerts.clear();
        // Routes alerts to Record instead of showing them, so tests can check what a user would be
        // told.
        SetAlertPresenter(Record);
    }
    void TearDown() override {
        SetAlertPresenter(nullptr);
        // Clears the URL table and URL state shared by the whole program, so handles from one test
        // do not carry into the next.
        TURLHandle::NukeTable();
        TURL::Done();
    }
    // The handle's server map after reading the one beside the file.
    TImageMap* Read(TImageHandle& image, const std::string& name) {
        // The URL names the image file, which need not exist; ReadServerMap looks for the ".map"
        // file beside it.
        TURLHandle url(folder.Path(name).c_str(), nullptr);
        image.ReadServerMap(url.GetURL());
        return image.GetServerMap();
    }

    ScratchFolder folder;
};

}  // namespace

TEST_F(ServerMap, AnImageExtensionIsReplacedAndAnyOtherNameKeptWhole) {
    struct Case {
        const char* image;
        const char* map;
    } cases[] = {
        {"photo.gif", "photo.map"},       {"photo.JPG", "photo.map"}, {"scan.bmp", "scan.map"},
        {"photo.data", "photo.data.map"}, {"plain", "plain.map"},
    };
    for (const Case& c : cases) {
        // Each map holds one rect line, so a map read from the right file has exactly one area.
        std::ofstream(folder.Path(c.map)) << "rect /a.html 0,0 10,10\n";
        TImageHandle image(20, 20, 8);
        TImageMap* map = Read(image, c.image);
        ASSERT_NE(map, nullptr) << c.image;
        EXPECT_EQ(map->GetAreaCount(), 1) << c.image;
        // The map file is deleted before the second Read, yet Read still returns the same map: a
        // handle keeps the server map it has read.
        std::remove(folder.Path(c.map).c_str());
        // Once read, the map stays.
        EXPECT_EQ(Read(image, c.image), map);
    }
    EXPECT_TRUE(gAlerts.empty());
}

TEST_F(ServerMap, AMissingMapIsNothingAndAnUnreadableOneIsReported) {
    TImageHandle image(20, 20, 8);
    // No file beside the image means no map and no alert.
    EXPECT_EQ(Read(image, "alone.gif"), nullptr);
    EXPECT_TRUE(gAlerts.empty());

    // The coordinate 65536 makes the file present but unreadable.
    std::ofstream(folder.Path("bad.map")) << "rect /a.html 0,0 65536,1\n";
    EXPECT_EQ(Read(image, "bad.gif"), nullptr);
    ASSERT_EQ(gAlerts.size(), 1u);
    const std::string text = SStringUtils::GetCString(441);
    ASSERT_FALSE(text.empty());
    // The alert text is string 441, then " : ", then the map file's path.
    EXPECT_EQ(gAlerts[0].text, text + " : " + folder.Path("bad.map"));
    EXPECT_EQ(gAlerts[0].severity, 1);
    EXPECT_EQ(gAlerts[0].kind, 666);
    EXPECT_EQ(gAlerts[0].wrap, 1);
}

TEST_F(ServerMap, LinksComeFromTheMapAndNoneWithoutOne) {
    TImageHandle image(40, 40, 8);
    TURLHandle url("/left.html", nullptr);
    const char* target = "unset";
    // Without a map both outputs are cleared: the URL set before and the target "unset" alike.
    image.FindServerMapLink(TPoint(5, 5), url, target);
    EXPECT_EQ(url.GetURL(), nullptr);
    EXPECT_EQ(target, nullptr);

    std::ofstream(folder.Path("links.map")) << "rect http://www.example.com/left.html 0,0 10,10\n"
                                               "default http://www.example.com/other.html\n";
    ASSERT_NE(Read(image, "links.gif"), nullptr);
    struct Case {
        TPoint point;
        const char* link;
    } cases[] = {
        {TPoint(5, 5), "http://www.example.com/left.html"},
        {TPoint(30, 30), "http://www.example.com/other.html"},
    };
    for (const Case& c : cases) {
        // (5,5) lies in the rect line's area; (30,30) lies outside it and takes the default line's
        // link.
        image.FindServerMapLink(c.point, url, target);
        ASSERT_NE(url.GetURL(), nullptr) << c.link;
        EXPECT_STREQ(url.GetURL()->GetAsString(1), c.link);
    }

    // Setting a null map drops the one that was read.
    image.SetServerMap(nullptr);
    EXPECT_EQ(image.GetServerMap(), nullptr);
}
