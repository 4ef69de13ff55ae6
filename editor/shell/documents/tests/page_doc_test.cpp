// Opening and saving pages through the page document: real pages come back unchanged, and a
// save that cannot finish leaves the old file as it was.

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/shell/documents/page_doc.h"
#include "editor/shell/documents/tests/document_test_support.h"
#include "editor/shell/documents/url_documents.h"
#include "platform/win32/resources.h"
#include "testing/reference_pages.h"

namespace fs = std::filesystem;

namespace {

// Writes the bytes exactly, with no line-end translation; the stream closes at the end of the
// statement.
void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
// Counts entries with a .tmp extension in any letter case, in this folder only (not subfolders).
int TempFilesIn(const fs::path& folder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        n += strcasecmp(entry.path().extension().c_str(), ".tmp") == 0;
    return n;
}

class PageDocTest : public DocumentTest {
protected:
    PageDocTest() : DocumentTest("page_doc") {}
    std::vector<std::string>& gAlerts = KeptAlerts();
};

constexpr const char* kSmallPage =
    "<HTML><HEAD><TITLE>Small</TITLE></HEAD><BODY><P>Some <B>bold</B> words.</P></BODY></HTML>\n";

// Each page is opened and saved twice. The first save may rewrite the page in the editor's own
// form, but the second must give the same bytes. The Japanese pages also go through in three code
// pages, and the test needs at least 150 pages in all. No temporary file or alert may remain.
TEST_F(PageDocTest, ReferencePagesSaveTwiceTheSame) {
    std::vector<std::string> pages;
    for (const char* language : {"en", "de", "fr", "es", "it", "ja", "zh-cn", "zh-tw"})
        for (const std::string& page : DebianReferencePages(language))
            pages.push_back(page);
    for (const std::string& page : DebianReferencePages("ja"))
        for (const char* code : {"SHIFT_JIS", "EUC-JP", "ISO-2022-JP"})
            pages.push_back(InCodePage(page, code));
    ASSERT_GE(pages.size(), 150u);
    int n = 0;
    for (const std::string& page : pages) {
        fs::path original = folder / ("page" + std::to_string(n++) + ".html");
        Write(original, page);
        CPageDoc document;
        ASSERT_TRUE(document.OnOpenDocument(original.c_str())) << original;
        ASSERT_TRUE(document.DoSave(nullptr, false)) << original;
        const std::string first = ReadFile(original);
        ASSERT_FALSE(first.empty());
        ASSERT_TRUE(document.DoSave(nullptr, false));
        EXPECT_EQ(ReadFile(original), first) << original;
        fs::remove(original);
    }
    EXPECT_EQ(TempFilesIn(folder), 0);
    EXPECT_TRUE(gAlerts.empty()) << gAlerts.front();
}

// The saved file must keep the old file's permission bits, masked with 07777 so the set-id and
// sticky bits count too. When running as root, it must also keep the owner and group.
TEST_F(PageDocTest, SavedFileKeepsModeAndOwner) {
    fs::path page = folder / "kept.html";
    Write(page, kSmallPage);
    ASSERT_EQ(chmod(page.c_str(), 0640), 0);
    // As root the file can belong to another user, whom the saved file must keep.
    const bool root = geteuid() == 0;
    if (root)
        ASSERT_EQ(chown(page.c_str(), 1234, 4321), 0);
    CPageDoc document;
    ASSERT_TRUE(document.OnOpenDocument(page.c_str()));
    document.SetModifiedAndNotify(true);
    ASSERT_TRUE(document.DoSave(nullptr, false));
    EXPECT_FALSE(document.IsModified());
    struct stat after;
    ASSERT_EQ(stat(page.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(after.st_uid, 1234u);
        EXPECT_EQ(after.st_gid, 4321u);
    }
}

// The file is replaced on disk after opening and made read-only. The failed save must leave those
// other bytes untouched, keep the document modified, give alert 113 with the path, and leave no
// temporary file.
TEST_F(PageDocTest, ReadOnlyFileGivesItsAlertAndStays) {
    fs::path page = folder / "locked.html";
    Write(page, kSmallPage);
    CPageDoc document;
    ASSERT_TRUE(document.OnOpenDocument(page.c_str()));
    Write(page, "older bytes");
    ASSERT_EQ(chmod(page.c_str(), 0444), 0);
    document.SetModifiedAndNotify(true);
    EXPECT_FALSE(document.DoSave(nullptr, false));
    EXPECT_EQ(ReadFile(page), "older bytes");
    EXPECT_TRUE(document.IsModified());
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], FormatString(113, page.string()));
    EXPECT_EQ(TempFilesIn(folder), 0);
}

// A file system of its own, mounted read-only or filled up; only root may mount.
class MountedFolder {
public:
    // Mounts a fresh tmpfs at the folder with the given options. Mounted tells whether that
    // worked, and only then does the destructor detach the mount, lazily so that an open file
    // cannot keep it busy.
    MountedFolder(const fs::path& where, const char* options) : fWhere(where) {
        fs::create_directories(where);
        fMounted = mount("tmpfs", where.c_str(), "tmpfs", 0, options) == 0;
    }
    ~MountedFolder() {
        if (fMounted)
            umount2(fWhere.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return fMounted; }
    // Remounts the same tmpfs read-only in place; the files already written stay.
    bool ReadOnly() { return mount("tmpfs", fWhere.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    fs::path fWhere;
    bool fMounted = false;
};

// Each case mounts a 64k tmpfs, writes a small page there, and tries to Save As a much bigger page
// over it. The save must fail, and the old bytes must stay. No temporary file may be left, the
// alert must start with the case's text for this path, and the document must not take the new
// name.
TEST_F(PageDocTest, FailedSavesLeaveTheOldFile) {
    ASSERT_EQ(geteuid(), 0) << "the test mounts small file systems";
    const std::string big = DebianReferencePages("en").front();
    struct TCase {
        const char* name;
        bool readOnly;
        unsigned alert;
        bool diskFull;  // the alert has the full disk's second line
    } cases[] = {{"read-only folder", true, 113, false}, {"full disk", false, 136, true}};
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        gAlerts.clear();
        fs::path where = folder / "mnt";
        MountedFolder disk(where, "size=64k");
        ASSERT_TRUE(disk.Mounted());
        fs::path page = where / "page.html";
        Write(page, kSmallPage);
        CPageDoc document;
        ASSERT_TRUE(document.OnOpenDocument(page.c_str()));
        // The open document gets the big page's content, then the old file is made what the
        // disk holds; filling the disk leaves no room for the new text.
        fs::path source = folder / "big.html";
        Write(source, big);
        CPageDoc bigDocument;
        ASSERT_TRUE(bigDocument.OnOpenDocument(source.c_str()));
        const std::string old = ReadFile(page);
        if (test.readOnly) {
            ASSERT_TRUE(disk.ReadOnly());
        } else {
            std::ofstream filler(where / "filler", std::ios::binary);
            std::string block(4096, 'x');
            // Writes 4096-byte blocks until a write fails, so the tmpfs has no free space left.
            while (filler.write(block.data(), block.size()))
                ;
        }
        EXPECT_FALSE(bigDocument.DoSave(page.c_str(), true));
        EXPECT_EQ(ReadFile(page), old);
        EXPECT_EQ(TempFilesIn(where), 0);
        ASSERT_EQ(gAlerts.size(), 1u);
        // An rfind at position 0 checks that the alert starts with the formatted text; the
        // full-disk case also needs string 133 somewhere in it.
        EXPECT_EQ(gAlerts[0].rfind(FormatString(test.alert, page.string()), 0), 0u) << gAlerts[0];
        if (test.diskFull)
            EXPECT_NE(gAlerts[0].find(FormatString(133)), std::string::npos) << gAlerts[0];
        EXPECT_NE(bigDocument.GetPathName(), page.string());
    }
}

// The written file cannot take the name (a folder stands there): the old entry stays and the
// user is told where the new content is, which is then there whole.
TEST_F(PageDocTest, FailedRenameTellsWhereTheContentIs) {
    fs::path source = folder / "source.html";
    Write(source, kSmallPage);
    CPageDoc document;
    ASSERT_TRUE(document.OnOpenDocument(source.c_str()));
    ASSERT_TRUE(document.DoSave(nullptr, false));
    const std::string saved = ReadFile(source);
    // A non-empty folder under the target name makes the final rename fail after the new content
    // is written.
    fs::path blocked = folder / "blocked.html";
    fs::create_directories(blocked / "inside");
    EXPECT_FALSE(document.DoSave(blocked.c_str(), true));
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    ASSERT_EQ(gAlerts.size(), 1u);
    // Exactly one .tmp file must remain; the alert must name it through string 137, and it must
    // hold the bytes of the last good save, since the content did not change in between.
    ASSERT_EQ(TempFilesIn(folder), 1) << gAlerts[0];
    for (const auto& entry : fs::directory_iterator(folder))
        if (strcasecmp(entry.path().extension().c_str(), ".tmp") == 0) {
            EXPECT_NE(gAlerts[0].find(FormatString(137, entry.path().string())), std::string::npos) << gAlerts[0];
            EXPECT_EQ(ReadFile(entry.path()), saved);
        }
}

}  // namespace

namespace {

// Traced cases: "Page#2" is cut at '#' to "Page". " leading" is cut at position 0, leaves nothing,
// and falls back to string 129, expected here as "Untitled". A lower-case .tmp URL is dropped, but
// ".TMP" is kept because the check is case-sensitive. 300 letters are cut to 258.
TEST(SaveAsName, TheProposalIsTheFileElseTheTitleCutAtItsFirstSeparator) {
    // The untitled name comes from string resources, so these must be loaded first.
    ASSERT_TRUE(AfxLoadResourceModule());
    struct Case {
        const char* url;
        std::string title;
        bool replace;
        std::string proposal;
    } cases[] = {
        {"/srv/office/a.htm", "Anything", true, "/srv/office/a.htm"},
        {nullptr, "Page#2", true, "Page"},
        {nullptr, "My page", true, "My"},
        {nullptr, "a;b", true, "a"},
        {nullptr, "x%y", true, "x"},
        {nullptr, " leading", true, "Untitled"},
        {"/srv/office/draft.tmp", "Draft one", true, "Draft"},
        {"/srv/office/draft.tmp", "Draft one", false, "Untitled"},
        {"/srv/office/draft.TMP", "Draft", true, "/srv/office/draft.TMP"},
        {nullptr, std::string(300, 't'), true, std::string(258, 't')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposedSaveName(c.url, c.title, c.replace), c.proposal) << c.title;
}

}  // namespace
