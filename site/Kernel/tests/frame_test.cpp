// The component "Brevane", the site settings and the change notices, against a host of the
// test's own.
#include <gtest/gtest.h>

#include "site/Kernel/brevane_component.h"
#include "site/Kernel/site_settings.h"
#include "site/Kernel/site_url.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/url_handle.h"
#include "site/Kernel/url_table.h"

namespace {

class FrameTest : public testing::Test {
protected:
    // Notices queued while no editor is present are static state, so they are discarded here to
    // keep them out of the next test.
    ~FrameTest() override {
        SVQMessage::DiscardPendingUpdates();
        TURL::ResetURLTable();
    }
};

}  // namespace

// Each getter asks the test editor again, so changing editor.settings between calls changes the
// answer; index 2 answers kAlertBadImageMap and index 3 kAlertLockedFiles.
TEST_F(FrameTest, SettingsAreTheRecordsWordsAskedAnewEachTime) {
    TComponentHost host;
    TTestEditor editor;
    editor.settings[2] = 0;  // alert on bad image maps
    EXPECT_EQ(SSiteSettings::GetBooleanSetting(SSiteSettings::kAlertLockedFiles), 1);
    EXPECT_EQ(SSiteSettings::GetBooleanSetting(SSiteSettings::kAlertBadImageMap), 0);
    editor.settings[3] = 0;
    EXPECT_EQ(SSiteSettings::GetBooleanSetting(SSiteSettings::kAlertLockedFiles), 0);
    // A string setting answers 0 as a boolean while its text is "index.html"; a setting with no
    // text answers "".
    EXPECT_EQ(SSiteSettings::GetBooleanSetting(SSiteSettings::kDefaultPageName), 0);
    EXPECT_STREQ(SSiteSettings::GetStringSetting(SSiteSettings::kDefaultPageName), "index.html");
    EXPECT_STREQ(SSiteSettings::GetStringSetting(SSiteSettings::kConfirmMoveRename), "");
    // When the editor gives no settings, the boolean answer falls back to 0.
    editor.givesSettings = false;
    EXPECT_EQ(SSiteSettings::GetBooleanSetting(SSiteSettings::kConfirmMoveRename), 0);
}

TEST_F(FrameTest, NoticesCarryEscapedCompleteTextsAndEmptyOnes) {
    TComponentHost host;
    TTestEditor editor;
    TSiteURL* page = TSiteURL::CreateURL("/site/a b.html", nullptr);
    // SendUpdate answers 1 when the editor takes the notice; the URL goes out as an escaped file
    // URL, with the space written as %20.
    EXPECT_EQ(SVQMessage::SendUpdate(SVQMessage::kRenamedFile, page, nullptr, "c.html"), 1);
    // The cast picks the TURL* overload; a bare nullptr could also match the overload that takes a
    // path text.
    EXPECT_EQ(SVQMessage::SendUpdate(SVQMessage::kDeleted, static_cast<TURL*>(nullptr), nullptr, nullptr), 1);
    ASSERT_EQ(editor.notices.size(), 2u);
    EXPECT_EQ(editor.notices[0].code, 'fsRF');
    EXPECT_EQ(editor.notices[0].first, "file:///site/a%20b.html");
    EXPECT_EQ(editor.notices[0].text, "c.html");
    // A null URL and a null text both arrive as empty fields.
    EXPECT_EQ(editor.notices[1].first + editor.notices[1].second + editor.notices[1].text, "");
}

TEST_F(FrameTest, NoticesWithoutTheEditorAreKeptAndGoLaterInOrder) {
    TSiteURL* page = TSiteURL::CreateURL("/site/a.html", nullptr);
    // With no host, SendUpdate answers 0 and queues the notice.
    EXPECT_EQ(SVQMessage::SendUpdate(SVQMessage::kMovedFile, "/site/old.html", page, nullptr), 0);
    EXPECT_EQ(SVQMessage::SendUpdate(SVQMessage::kDeleted, page, nullptr, nullptr), 0);
    EXPECT_EQ(SVQMessage::CountPendingUpdates(), 2u);
    TComponentHost host;
    TTestEditor editor;
    editor.takesNotices = false;
    // SendPendingUpdates answers 2 for the two queued notices even while the editor says it takes
    // no notices. The notices then arrive in the order they were queued, ahead of the later direct
    // one.
    EXPECT_EQ(SVQMessage::SendPendingUpdates(), 2u);
    editor.takesNotices = true;
    EXPECT_EQ(SVQMessage::SendUpdate(SVQMessage::kUnlinked, page, nullptr, nullptr), 1);
    ASSERT_EQ(editor.notices.size(), 3u);
    EXPECT_EQ(editor.notices[0].code, 'fsMF');
    EXPECT_EQ(editor.notices[0].first, "/site/old.html");
    EXPECT_EQ(editor.notices[1].code, 'refh');
    EXPECT_EQ(editor.notices[2].code, 'fsUL');
    EXPECT_EQ(SVQMessage::CountPendingUpdates(), 0u);
}

TEST_F(FrameTest, TheComponentLearnsScriptAndCaseFromTheEditor) {
    TComponentHost host;
    TTestEditor editor;
    editor.script = 1;
    editor.caseSensitive = 1;
    BrevaneAttach();
    EXPECT_EQ(CBrevaneComponent::GetScript(), 1);
    // The test expects script 1 to map to mode 4, script 25 to mode 10, and script 7 to mode 1.
    EXPECT_EQ(CBrevaneComponent::EncodingModeOfScript(1), 4);
    EXPECT_EQ(CBrevaneComponent::EncodingModeOfScript(25), 10);
    EXPECT_EQ(CBrevaneComponent::EncodingModeOfScript(7), 1);
    // A value sent before the first question gives way to the editor's answer there.
    EXPECT_EQ(CallComponent("Brevane", 0, 0), 0);
    EXPECT_EQ(CBrevaneComponent::IsCaseSensitive(), 1);
    CallComponent("Brevane", 0, 0);
    EXPECT_EQ(CBrevaneComponent::IsCaseSensitive(), 0);
    TURLHandle held("/site/a.html", nullptr);
    EXPECT_TRUE(held.IsValid());
    // Detaching frees the handle table while the host keeps its one component.
    BrevaneDetach();
    EXPECT_EQ(TURLHandle::GetTable(), nullptr);
    EXPECT_EQ(host.GetComponentCount(), 1u);
    // The unload freed the handle table: the handle is dropped unused.
    new (&held) TURLHandle();
}
