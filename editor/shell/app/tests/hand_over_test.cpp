/*
 * Tests the single-copy hand-over from both sides. A second start builds an open command text,
 * HandOverCommandLine sends it as copy data, and the running copy's ReceiveHandOver checks it and
 * calls a THandOverTarget, here one that records each call as a string. The fixture gives each
 * test its own XDG_RUNTIME_DIR and restores it after, and tests that send through a listener turn
 * this thread's event loop while the sender waits, since the answer comes from this thread. Modal
 * dialogs are driven by callbacks that press their buttons.
 */
#include "editor/shell/app/hand_over.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/component_call.h"
#include "editor/shell/alerts/alert_box.h"
#include "platform/mfc/message_box.h"
#include "platform/mfc/modal_state.h"
#include "platform/mfc/window.h"
#include "platform/win32/resources.h"
#include "testing/scratch_folder.h"

namespace {

// The running copy's side, recording what it was asked to do.
class TRecordingTarget : public THandOverTarget {
public:
    // Always reports success, so every open the receiver asks for counts as done.
    BOOL OpenDocumentFile(const char* pathOrURL) override
    {
        done.push_back("open " + std::string(pathOrURL));
        return TRUE;
    }
    void OpenFolderAsSite(const char* folder) override { done.push_back("site " + std::string(folder)); }
    void BringToFront() override { done.push_back("front"); }

    // Entries in call order: "front", "open <target>" or "site <folder>".
    std::vector<std::string> done;
};

// Builds the copy data as a second start would send it; wParam and tag default to the accepted
// values, and the tests pass others to see them refused.
LRESULT Deliver(const std::string& bytes, THandOverTarget& target, WPARAM wParam = kHandOverWParam,
                ULONG_PTR tag = kHandOverTag)
{
    // lpData wants a mutable pointer, so the bytes are copied first.
    std::string copy = bytes;
    const COPYDATASTRUCT data = {tag, DWORD(copy.size()), copy.data()};
    return ReceiveHandOver(wParam, &data, target);
}

// A text with its terminating zero, as the hand-over sends it.
std::string Sent(const std::string& text) { return text + '\0'; }

class HandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxLoadResourceModule());
        // An old value of "" is handled like no value: TearDown then unsets the variable.
        fOldRuntime = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
        fRuntime = std::make_unique<ScratchFolder>();
        setenv("XDG_RUNTIME_DIR", fRuntime->Path().c_str(), 1);
        InstallAlertBoxes();
    }
    void TearDown() override
    {
        // The listener is stopped before the environment is restored, while the runtime folder
        // still exists.
        StopHandOverListener();
        SetAlertPresenter(nullptr);
        if (fOldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", fOldRuntime.c_str(), 1);
    }

    // The second start's hand-over on a thread of its own, while this thread, the running
    // copy's interface thread, turns its event loop.
    int HandOverFromSecondStart(int command, const char* file)
    {
        // Atomic so the loop on this thread sees the sender's store; result is only read after
        // join, once the sender has written it.
        std::atomic<bool> done{false};
        int result = -2;
        std::thread second([&] {
            result = HandOverCommandLine(command, file, 30000);
            done = true;
        });
        // Without pumping, the listener on this thread would never answer and the sender would
        // wait out its 30000 ms.
        while (!done)
            AfxPumpMessages(20);
        second.join();
        return result;
    }

    ScratchFolder fFolder;
    std::unique_ptr<ScratchFolder> fRuntime;
    std::string fOldRuntime;
    TRecordingTarget fTarget;
};

}  // namespace

// Target starts as "stale" so each case shows the parser sets it: to the open's text when well
// formed, to "" when not.
TEST(HandOverText, OnlyOneOpenOfAFileOrAURLIsWellFormed)
{
    EXPECT_STREQ(MakeHandOverText("/srv/a b.htm"), "_tessary_special_dde_[open(\"/srv/a b.htm\")]");
    EXPECT_STREQ(MakeHandOverText(nullptr), "_tessary_special_dde_[open(\"\")]");
    const struct {
        const char* text;
        bool wellFormed;
        const char* target;
    } cases[] = {
        {"_tessary_special_dde_[open(\"/srv/page.htm\")]", true, "/srv/page.htm"},
        {"[open(\"/srv/page.htm\")]", true, "/srv/page.htm"},  // a plain command of the shell
        {"_tessary_special_dde_[open(\"\")]", true, ""},
        {"[open(\"https://example.org/a?b=c\")]", true, "https://example.org/a?b=c"},
        {"[open(\"FILE:///srv/x.htm\")]", true, "FILE:///srv/x.htm"},
        {"[open(\"relative/page.htm\")]", false, ""},
        {"[open(\"javascript:alert(1)\")]", false, ""},
        {"[open(\"http://\")]", false, ""},
        {"[open(\"/a\")][print(\"/a\")]", false, ""},
        {"[open(\"/a\") ]", false, ""},
        {"[open(\"/a\" \"/b\")]", false, ""},
        {"[open(\"/a\nb\")]", false, ""},
        {"[open(\"/a\x7f\")]", false, ""},
        {"[ifexec_open(\"/a\")]", false, ""},
        {"[print(\"/a\")]", false, ""},
        {"[open(\"/a\"", false, ""},
        {"_tessary_special_dde_", false, ""},
        {"", false, ""},
        {"_tessary_special_dde__tessary_special_dde_[open(\"/a\")]", false, ""},
    };
    for (const auto& c : cases) {
        CString target = "stale";
        EXPECT_EQ(ParseHandOverText(c.text, target), c.wellFormed ? TRUE : FALSE) << c.text;
        EXPECT_STREQ(target, c.target) << c.text;
    }
}

// Each refusal answers 0, and the recorded list stays empty, so a refused message never reaches
// the target.
TEST_F(HandOver, AnythingButAWellFormedOpenIsRefusedAndReachesNothing)
{
    const std::string good = Sent("_tessary_special_dde_[open(\"/srv/page.htm\")]");
    EXPECT_EQ(Deliver(good, fTarget, 0), 0);            // wParam not 1
    EXPECT_EQ(Deliver(good, fTarget, 2), 0);
    EXPECT_EQ(Deliver(good, fTarget, 1, 0xF001F002), 0);  // another tag
    EXPECT_EQ(Deliver("_tessary_special_dde_[open(\"/srv/page.htm\")]", fTarget), 0);  // no terminating zero
    EXPECT_EQ(Deliver(Sent("[open(\"/a\")]") + "more", fTarget), 0);  // a zero inside
    EXPECT_EQ(Deliver(Sent("[print(\"/srv/page.htm\")]"), fTarget), 0);
    EXPECT_EQ(Deliver(Sent("[open(\"/a\")][quit()]"), fTarget), 0);
    EXPECT_EQ(Deliver(Sent("[open(\"../etc/passwd\")]"), fTarget), 0);
    EXPECT_EQ(Deliver(std::string(), fTarget), 0);
    EXPECT_EQ(ReceiveHandOver(kHandOverWParam, nullptr, fTarget), 0);
    EXPECT_TRUE(fTarget.done.empty());
}

// Every taken hand-over first brings the copy to the front; an empty target does only that, and a
// folder or a link to it opens as a site under its canonical path.
TEST_F(HandOver, AFileOpensAsADocumentAndAFolderAsASite)
{
    const std::string site = fFolder.Path("site");
    std::filesystem::create_directory(site);
    std::filesystem::create_directory_symlink(site, fFolder.Path("link"));
    EXPECT_EQ(Deliver(Sent(MakeHandOverText("/srv/page.htm").GetString()), fTarget), 1);
    EXPECT_EQ(Deliver(Sent(MakeHandOverText(site.c_str()).GetString()), fTarget), 1);
    EXPECT_EQ(Deliver(Sent(MakeHandOverText(fFolder.Path("link").c_str()).GetString()), fTarget), 1);
    EXPECT_EQ(Deliver(Sent("[open(\"http://example.org/\")]"), fTarget), 1);
    EXPECT_EQ(Deliver(Sent(MakeHandOverText("").GetString()), fTarget), 1);
    const std::string real = std::filesystem::canonical(site).string();
    EXPECT_EQ(fTarget.done, (std::vector<std::string>{"front", "open /srv/page.htm", "front", "site " + real, "front",
                                                      "site " + real, "front", "open http://example.org/", "front"}));
}

TEST_F(HandOver, AHandOverDuringAModalDialogWaitsForItToClose)
{
    // Answer is -1 until the dialog's callback runs, which tells a missed callback from a refusal.
    LRESULT answer = -1;
    std::vector<std::string> whileOpen;
    AfxCallWhenModalShown([&] {
        answer = Deliver(Sent(MakeHandOverText("/srv/page.htm").GetString()), fTarget);
        whileOpen = fTarget.done;
        AfxPressModalButton(IDOK);
    });
    AfxMessageBox("A dialog", MB_OK);
    EXPECT_EQ(answer, 1);  // taken: the second start need not open it
    EXPECT_TRUE(whileOpen.empty());
    // The deferred open runs from the event loop after the dialog closes; up to 500 turns of 20 ms
    // are allowed for both entries.
    for (int turns = 0; fTarget.done.size() < 2 && turns < 500; ++turns)
        AfxPumpMessages(20);
    EXPECT_EQ(fTarget.done, (std::vector<std::string>{"front", "open /srv/page.htm"}));
}

TEST_F(HandOver, ASecondStartHandsItsPageToTheRunningCopy)
{
    ASSERT_TRUE(StartHandOverListener(fTarget));
    EXPECT_EQ(HandOverFromSecondStart(kFileOpen, "/srv/page.htm"), kHandOverTaken);
    // A new-file command with no file only brings the running copy to the front.
    EXPECT_EQ(HandOverFromSecondStart(kFileNew, nullptr), kHandOverTaken);
    EXPECT_EQ(fTarget.done, (std::vector<std::string>{"front", "open /srv/page.htm", "front"}));
}

TEST_F(HandOver, ARelativePathIsMadeFullAgainstTheSecondStartsFolder)
{
    ASSERT_TRUE(StartHandOverListener(fTarget));
    char old[PATH_MAX];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The second start runs on this process's thread, so the working directory it sees is set here
    // and put back right after.
    ASSERT_EQ(chdir(fFolder.Path().c_str()), 0);
    const int result = HandOverFromSecondStart(kFileOpen, "pages/../page.htm");
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(result, kHandOverTaken);
    // "pages" does not exist in the folder, yet the result is fFolder/page.htm: the ".." is taken
    // away without the folder being looked up.
    EXPECT_EQ(fTarget.done, (std::vector<std::string>{"front", "open " + fFolder.Path("page.htm")}));
}

TEST_F(HandOver, ASecondStartDuringAModalDialogIsTakenAndCarriedOutWhenItCloses)
{
    ASSERT_TRUE(StartHandOverListener(fTarget));
    int result = -2;
    std::vector<std::string> whileOpen;
    AfxCallWhenModalShown([&] {
        result = HandOverFromSecondStart(kFileOpen, "/srv/page.htm");
        whileOpen = fTarget.done;
        AfxPressModalButton(IDOK);
    });
    AfxMessageBox("A dialog", MB_OK);
    EXPECT_EQ(result, kHandOverTaken);
    EXPECT_TRUE(whileOpen.empty());
    for (int turns = 0; fTarget.done.size() < 2 && turns < 500; ++turns)
        AfxPumpMessages(20);
    EXPECT_EQ(fTarget.done, (std::vector<std::string>{"front", "open /srv/page.htm"}));
}

TEST_F(HandOver, ASecondStartLearnsWhenItsHandOverWasNotTaken)
{
    // No running copy.
    EXPECT_EQ(HandOverCommandLine(kFileOpen, "/srv/page.htm", 1000), kHandOverNotTaken);
    // A running copy that refuses.
    ASSERT_TRUE(AfxListenForCopyData(kMainFrameClassName, [](WPARAM, const COPYDATASTRUCT&) -> LRESULT { return 0; }));
    // A listener that answers 0 is reported the same as no running copy.
    EXPECT_EQ(HandOverFromSecondStart(kFileOpen, "/srv/page.htm"), kHandOverNotTaken);
    AfxStopListeningForCopyData(kMainFrameClassName);
    // A name no hand-over can carry is never sent.
    ASSERT_TRUE(StartHandOverListener(fTarget));
    // The quotes inside the name cannot be carried in the open("...") text, so the second start
    // answers not taken before anything reaches the target.
    EXPECT_EQ(HandOverFromSecondStart(kFileOpen, "/srv/a \"quoted\" name.htm"), kHandOverNotTaken);
    EXPECT_TRUE(fTarget.done.empty());
}

TEST_F(HandOver, AnotherShellCommandIsHandedOverOnlyWhenTheUserSaysYes)
{
    // No listener runs here, so after Yes the hand-over finds no running copy and answers not
    // taken within its 1000 ms.
    for (const auto& [press, expected] : {std::pair<int, int>{IDNO, kHandOverDeclined}, {IDCANCEL, kHandOverDeclined},
                                          {IDYES, kHandOverNotTaken}}) {
        CString question;
        UINT style = 0;
        // C++17 lambdas cannot capture a structured binding, hence the init-capture.
        AfxCallWhenModalShown([&, press = press] {
            AfxGetRunningMessageBox(question, style);
            AfxPressModalButton(press);
        });
        EXPECT_EQ(HandOverCommandLine(kFilePrint, "/srv/page.htm", 1000), expected) << press;
        EXPECT_EQ(style & MB_TYPEMASK, MB_YESNOCANCEL);
        EXPECT_EQ(style & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_NE(question.Find(" 2 "), -1) << question.GetString();
    }
}

namespace {

// Passed to posix_spawn so the child inherits this process's environment, including the
// XDG_RUNTIME_DIR set in SetUp.
extern "C" char** environ;

// Runs the second start as a process of its own while this one, the running copy, turns its
// event loop; answers its exit status.
int SecondStartProcess(const std::string& page)
{
    const std::string program = std::string(AfxGetProgramFolder()) + "/hand_over_send";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(page.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    // WNOHANG makes waitpid answer 0 while the child runs, so this thread keeps handling its
    // listener's messages meanwhile.
    while (waitpid(child, &status, WNOHANG) == 0)
        AfxPumpMessages(20);
    // -1 covers a spawn that failed and a child ended by a signal; hand_over_send itself answers
    // 0, 1 or 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(HandOver, AStartInAnotherProcessHandsItsPageOverAndLearnsTheAnswer)
{
    // Status 1 here is the sender's own answer for a hand-over nobody took.
    EXPECT_EQ(SecondStartProcess("/srv/page.htm"), 1);  // no running copy: it opens the page itself
    ASSERT_TRUE(StartHandOverListener(fTarget));
    EXPECT_EQ(SecondStartProcess("/srv/page.htm"), 0);
    // The quoted name is refused in the sender, so only the first taken page is recorded.
    EXPECT_EQ(SecondStartProcess("/srv/a \"quoted\".htm"), 1);
    EXPECT_EQ(fTarget.done, (std::vector<std::string>{"front", "open /srv/page.htm"}));
}

namespace {

std::vector<std::string> gSiteRequests;

// Stands in for the component registered as "Vandrel": records the command, the CStrings that a
// and b point to, and c, and returns 1.
intptr_t SiteWindow(long command, intptr_t a, intptr_t b, intptr_t c)
{
    gSiteRequests.push_back(std::to_string(command) + " " + reinterpret_cast<const CString*>(a)->GetString() + " [" +
                            reinterpret_cast<const CString*>(b)->GetString() + "] " + std::to_string(c));
    return 1;
}

}  // namespace

TEST_F(HandOver, AFolderOnTheCommandLineOpensAsASiteInTheSiteWindow)
{
    const std::string site = fFolder.Path("site");
    std::filesystem::create_directory(site);
    std::filesystem::create_directory_symlink(site, fFolder.Path("link"));
    ScratchFolder::Put(fFolder.Path("page.htm"), "<p>");
    // Only an open of an existing folder, directly or through a link, counts; a file, a print
    // command or an empty path does not.
    EXPECT_TRUE(IsFolderArgument(kFileOpen, site.c_str()));
    EXPECT_TRUE(IsFolderArgument(kFileOpen, fFolder.Path("link").c_str()));
    EXPECT_FALSE(IsFolderArgument(kFileOpen, fFolder.Path("page.htm").c_str()));
    EXPECT_FALSE(IsFolderArgument(kFilePrint, site.c_str()));
    EXPECT_FALSE(IsFolderArgument(kFileOpen, ""));
    // With no component registered the folder cannot go anywhere and the call answers 0.
    EXPECT_EQ(OpenFolderArgumentAsSite(site.c_str()), 0);  // no site window
    gSiteRequests.clear();
    RegisterComponent("Vandrel", &SiteWindow);
    EXPECT_EQ(OpenFolderArgumentAsSite(fFolder.Path("link").c_str()), 1);
    UnregisterComponent("Vandrel");
    // The link was resolved before the call: the site window receives the canonical folder, an
    // empty second text and -1.
    EXPECT_EQ(gSiteRequests, std::vector<std::string>{"1 " + std::filesystem::canonical(site).string() + " [] -1"});
}
