/*
 * Tests the file facts TURL gathers for file URLs in a scratch folder: status, size, writability,
 * case, modification date, the cache that holds these facts until a refresh, and streams on the
 * URL's file. A last test covers the question asked before a network server is used, which comes
 * once per server. The fixture writes two files and turns the cache off before each test; that
 * test swaps in its own question callback and a component that answers site settings, and removes
 * both at the end.
 */
#include "editor/foundation/urls/url_status.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <memory>
#include <string>

#include "editor/foundation/services/component_call.h"
#include "editor/foundation/text/file_stream.h"
#include "editor/foundation/services/server_encounter.h"
#include "editor/foundation/services/site_settings.h"
#include "editor/foundation/urls/tests/url_fixture.h"
#include "editor/foundation/urls/url.h"
#include "platform/win32/types.h"
#include "testing/scratch_folder.h"

namespace {

class URLStatusTest : public URLTest {
protected:
    // page.htm gets 12 characters, which the size checks rely on. Caching is turned off so that
    // GetStatus(1) gathers fresh facts.
    void SetUp() override {
        std::ofstream(folder + "/page.htm") << "<p>hello</p>";
        std::ofstream(folder + "/.hidden.htm") << "x";
        TURL::SetUseCache(0);
    }
    // Every URL names a file directly inside this test's scratch folder and is reduced into the
    // table.
    TURL* URL(const std::string& name) { return TURL::CreateURL(("file://" + folder + "/" + name).c_str(), nullptr); }

    // temp is declared before folder, so it exists when folder is initialised from temp.Path();
    // swapping the two would read an unconstructed member.
    ScratchFolder temp;
    const std::string folder = temp.Path();
};

}  // namespace

TEST_F(URLStatusTest, FactsOfFilesInAFolder) {
    TURL* page = URL("page.htm");
    EXPECT_EQ(page->GetStatus(0), TURL::kStatusOK);
    EXPECT_EQ(page->GetFileSizeInBytes(), 12u);
    EXPECT_TRUE(page->CanBeModified(0));
    EXPECT_TRUE(page->HasCorrectCase());
    struct stat info;
    ASSERT_EQ(stat((folder + "/page.htm").c_str(), &info), 0);
    // The stored date is the file's mtime as an int32_t.
    EXPECT_EQ(page->GetModDate(), static_cast<int32_t>(info.st_mtime));
    EXPECT_TRUE(page->CheckModDateCurrent());

    // A missing file, a file whose name starts with a dot, and a name that differs from an
    // existing file only in case all read as missing.
    struct Case { const char* name; TURL::EStatus status; } cases[] = {
        {"none.htm", TURL::kStatusMissing},
        {".hidden.htm", TURL::kStatusMissing},
        {"Page.htm", TURL::kStatusMissing},  // another name is another file here
    };
    for (const auto& c : cases)
        EXPECT_EQ(URL(c.name)->GetStatus(0), c.status) << c.name;
    EXPECT_STREQ(TURL::GetStatusName(2), "Missing");
    EXPECT_STREQ(TURL::GetStatusName(5), "????");
}

TEST_F(URLStatusTest, RefreshAndTheCache) {
    TURL* later = URL("later.htm");
    EXPECT_EQ(later->GetStatus(0), TURL::kStatusMissing);
    std::ofstream(folder + "/later.htm") << "now";
    // GetStatus(0) answers from the facts already gathered, so a file written afterwards stays
    // missing.
    EXPECT_EQ(later->GetStatus(0), TURL::kStatusMissing);  // facts stand until refreshed

    TURL::SetUseCache(1);
    // With the cache on, facts gathered earlier still stand even for GetStatus(1); only with it
    // off does the refresh see the new file.
    EXPECT_EQ(later->GetStatus(1), TURL::kStatusMissing);  // gathered before the cache period
    TURL::SetUseCache(0);
    EXPECT_EQ(later->GetStatus(1), TURL::kStatusOK);

    // A new write time makes the facts stale.
    struct utimbuf times = {1000000000, 1000000000};
    ASSERT_EQ(utime((folder + "/later.htm").c_str(), &times), 0);
    EXPECT_FALSE(later->CheckModDateCurrent());
    // The first call takes the new date and answers 0; a second call, with nothing changed,
    // answers 1.
    EXPECT_EQ(later->UpdateModDate(), 0);
    EXPECT_EQ(later->GetModDate(), 1000000000);
    EXPECT_EQ(later->UpdateModDate(), 1);
}

TEST_F(URLStatusTest, AnAnchorAsksThePageThatHoldsIt) {
    TURL* page = URL("page.htm");
    // An anchor has no file of its own, so its status, size and date come from the page it hangs
    // below.
    TURL* anchor = TURL::CreateURL("#top", page);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetStatus(0), TURL::kStatusOK);
    EXPECT_EQ(anchor->GetFileSizeInBytes(), 12u);
    EXPECT_EQ(anchor->UpdateModDate(), 0);
}

TEST_F(URLStatusTest, StreamsOnTheURLsFile) {
    std::unique_ptr<TInputStream> in(URL("page.htm")->CreateInputStream());
    char text[32] = {};
    // Reads the 12 characters SetUp wrote into the zeroed buffer, so it ends up as a terminated
    // string.
    EXPECT_EQ(in->Read(text, 12), 12);
    EXPECT_STREQ(text, "<p>hello</p>");

    TFileInputStream direct(URL("page.htm"));
    EXPECT_EQ(direct.GetChar(), '<');

    // An ftp URL has no local file: its input stream reads end at once, and a file stream built on
    // it has no buffer.
    TURL* remote = TURL::CreateURL("ftp://host/file.txt", nullptr);
    std::unique_ptr<TInputStream> none(remote->CreateInputStream());
    EXPECT_EQ(none->GetChar(), -1);
    TFileInputStream noBuffer(remote);
    EXPECT_EQ(noBuffer.state, kStreamNoBuffer);

    {
        // The block ends the output stream's lifetime before the file is read back with ifstream.
        std::unique_ptr<TOutputStream> out(URL("new.htm")->CreateOutputStream());
        out->PutString("made");
    }
    std::ifstream made(folder + "/new.htm");
    std::string word;
    made >> word;
    EXPECT_EQ(word, "made");
}

namespace {

int gAsked = 0;
int gAnswer = IDOK;
// Counts each question and returns whatever answer the test set last.
int Answer(const char*, const char*) {
    ++gAsked;
    return gAnswer;
}

int gEncounterSetting = 1;
// Answers only the site-settings command, with a new settings object whose server-encounter check
// is gEncounterSetting; every other command gets 0.
intptr_t EditorComponent(long command, intptr_t, intptr_t, intptr_t) {
    if (command != kGetSiteSettingsCommand)
        return 0;
    auto* settings = new TSiteSettings;
    settings->checks[TSiteSettings::kServerEncounter] = gEncounterSetting;
    return reinterpret_cast<intptr_t>(settings);
}

}  // namespace

TEST_F(URLStatusTest, EachServerIsAskedAboutOnce) {
    gAsked = 0;
    gAnswer = IDOK;
    gEncounterSetting = 1;
    SetServerQuestion(Answer);
    RegisterComponent("Tessary", EditorComponent);
    // Both server lists are emptied first, so answers from earlier runs do not decide this one.
    gAcceptedServers.RemoveAll();
    gRefusedServers.RemoveAll();

    // A local file URL names no server, so nothing is asked.
    EXPECT_EQ(CheckServerEncounter(URL("page.htm")), 0);
    EXPECT_EQ(gAsked, 0);

    gAnswer = IDOK;
    EXPECT_EQ(CheckServerName("//srv/share/page.htm", "srv"), 0);
    // The same server written in other case counts as the same server, so the second call asks
    // nothing.
    EXPECT_EQ(CheckServerName("//SRV/other/x.htm", "SRV"), 0);
    EXPECT_EQ(gAsked, 1);

    gAnswer = IDCANCEL;
    EXPECT_EQ(CheckServerName("//nas/x", "nas"), 1);
    gAnswer = IDOK;
    // Once refused, a server stays refused: the answer now set to IDOK is never asked for, and the
    // result stays 1.
    EXPECT_EQ(CheckServerName("//nas/y", "NAS"), 1);
    EXPECT_EQ(gAsked, 2);

    gEncounterSetting = 0;
    // With the check turned off in the site settings nothing is asked, but the server is still
    // added to the accepted list, stored in upper case.
    EXPECT_EQ(CheckServerName("//quiet/x", "quiet"), 0);
    EXPECT_EQ(gAsked, 2);
    ASSERT_EQ(gAcceptedServers.GetSize(), 2);
    EXPECT_EQ(gAcceptedServers[1], "QUIET");

    // The component and the callback are removed so that later tests run without them.
    UnregisterComponent("Tessary");
    SetServerQuestion(nullptr);
}
