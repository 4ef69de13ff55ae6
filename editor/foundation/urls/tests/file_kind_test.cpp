/*
 * Tests the URL scheme table and the file kind table. It covers the fixed schemes and the names
 * appended at run time, types and creators found from an extension, types read from a file's first
 * bytes when sniffing is asked for, and kinds added to the process-wide table.
 */
#include "editor/foundation/urls/file_kind.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "editor/foundation/urls/url_scheme.h"
#include "testing/scratch_folder.h"

namespace {

// Names appended by other tests would shift the indexes of new names.
class URLScheme : public ::testing::Test {
protected:
    // Appended names are freed both before and after each test, so the count always starts from
    // the fixed schemes alone.
    void SetUp() override { FreeServiceNames(); }
    void TearDown() override { FreeServiceNames(); }
};

}  // namespace

TEST_F(URLScheme, FixedSchemesAndAppendedNames) {
    EXPECT_EQ(GetServiceFromName("gopher"), 'gofr');
    EXPECT_EQ(GetServiceFromName("javascript"), 'jvsc');
    // There are 12 fixed schemes, so the first appended name gets index 12. Asking for the same
    // name again returns 12 without adding it, and the count grows only once, to 13.
    EXPECT_EQ(GetServiceCount(), 12);
    EXPECT_EQ(GetServiceFromName("x-new"), 12);
    EXPECT_EQ(GetServiceFromName("x-new"), 12);
    EXPECT_EQ(GetServiceCount(), 13);
    EXPECT_STREQ(GetServiceNameAt(12), "x-new");
    // An unknown code answers NULL, and so does an index past the end.
    EXPECT_EQ(GetServiceName('xxxx'), nullptr);
    ASSERT_NE(GetServiceName('mail'), nullptr);
    EXPECT_STREQ(GetServiceName('mail')->GetString(), "mailto");
    EXPECT_EQ(GetServiceNameAt(99), nullptr);
}

TEST(FileKind, TypesByExtension) {
    // Only the last dot counts, so "tar.gz" is read as "gz". A dot inside a folder name, and a dot
    // at the very end, give no extension.
    struct Case { const char* name; int type; int creator; } cases[] = {
        {"PHOTO.JPG", 'img ', 'ijpg'},
        {"backup.tar.gz", 'data', kUnknownKind},
        {"README", kUnknownKind, kUnknownKind},
        {"/home/site.d/page", kUnknownKind, kUnknownKind},
        {"index.shtml", 'html', kUnknownKind},
        {"clip.mov", 'vdeo', 'MooV'},
        {"trailing.", kUnknownKind, kUnknownKind},
    };
    for (const auto& c : cases) {
        int creator = 0;
        EXPECT_EQ(GetFileTypeByExtension(c.name, &creator), c.type) << c.name;
        EXPECT_EQ(creator, c.creator) << c.name;
    }
    EXPECT_STREQ(GetFileExtension("A.Tar.GZ"), "gz");
    EXPECT_EQ(GetFileExtension("none"), nullptr);
}

TEST(FileKind, ContentDecidesWhenTheExtensionDoesNot) {
    ScratchFolder temp;
    const std::string& folder = temp.Path();
    // The third argument of GetFileType chooses whether the content is read. With 0, ".txt" still
    // answers 'text' from its extension and a name without an extension answers unknown. With 1,
    // the bytes decide whenever they are recognised.
    struct Case { const char* name; std::string bytes; int sniffed; int plain; } cases[] = {
        {"note.txt", "<!DOCTYPE html>", 'html', 'text'},
        {"tag.txt", "hello <b>x</b>", 'html', 'text'},
        {"less.txt", "a < b <c", 'text', 'text'},
        {"doc", "%PDF-1.4\n", 'pdf ', kUnknownKind},
        {"zero", std::string("ab\0cd", 5), 'data', kUnknownKind},
        {"pic", "GIF89a....", 'img ', kUnknownKind},
        {"plain", "just words\n", kUnknownKind, kUnknownKind},
        {"missing.txt", "", 'text', 'text'},
    };
    for (const auto& c : cases) {
        std::string path = folder + "/" + c.name;
        // An empty byte string writes no file. "missing.txt" therefore checks that a file that is
        // absent falls back to its extension.
        if (!c.bytes.empty())
            std::ofstream(path, std::ios::binary) << c.bytes;
        int creator = 0;
        EXPECT_EQ(GetFileType(path.c_str(), &creator, 1), c.sniffed) << c.name;
        EXPECT_EQ(GetFileType(path.c_str(), &creator, 0), c.plain) << c.name;
    }
    int creator = 0;
    EXPECT_EQ(GetFileType((folder + "/pic").c_str(), &creator, 1), 'img ');
    EXPECT_EQ(creator, 'igif');
}

TEST(FileKind, KindsCanBeAddedAndFound) {
    // The table lives for the process, so each run adds a kind of its own behind the last.
    static int runs = 0;
    // The table lives as long as the process, so when the test is repeated each run adds its own
    // type, creator and extension instead of adding a duplicate.
    const int type = 'zzz0' + runs, creator = 'yyy0' + runs;
    const std::string extension = "ZZ" + std::to_string(runs);
    EXPECT_EQ(GetFileKindIndex('img ', 'ibmp', 0), 3);
    EXPECT_EQ(GetFileKindIndex(type, creator, 0), -1);
    AddFileExtension(extension.c_str(), type, creator);
    // The test expects the first added kind at index 18, and each later run's kind one place
    // further on.
    EXPECT_EQ(GetFileKindIndex(type, creator, 0), 18 + runs);
    EXPECT_EQ(GetFileKind(("a." + extension).c_str()), type);
    ++runs;
}
