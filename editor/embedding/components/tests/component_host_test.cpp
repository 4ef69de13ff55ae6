// The host loads component libraries by their full path, keeps what registers, and stops at
// its border whatever a library or a component does wrong: the program goes on.
#include "editor/embedding/components/component.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/embedding/components/tests/host_window.h"
#include "platform/win32/log.h"
#include "platform/win32/resources.h"
#include "testing/scratch_folder.h"

namespace {

std::vector<std::string> gWarnings;
void KeepWarning(const char* text) { gWarnings.push_back(text); }

std::string ModulePath(const char* name) {
    return std::string(AfxGetProgramFolder()) + "/test_components/" + name + ".so";
}

// Records what the libraries ask of the editor: each command with its first argument.
class TEditorStandIn : public CVorrelsComponent {
public:
    TEditorStandIn() : CVorrelsComponent("Tessary") {}
    intptr_t Dispatch(const char* sender, int command, intptr_t a1, intptr_t, intptr_t) override {
        commands.push_back(command);
        senders.push_back(sender);
        if (command == 6) {
            // The site core's notice record: its code and its URL texts.
            struct TNotice {
                int32_t code;
                CString first, second, text;
            };
            const auto* notice = reinterpret_cast<const TNotice*>(a1);
            notices.push_back(std::string(notice->first) + "|" + static_cast<const char*>(notice->second));
            return 1;
        }
        return command == 26 ? 1 : command + 1000;
    }
    std::vector<int> commands;
    std::vector<std::string> senders;
    std::vector<std::string> notices;
};

class ComponentHostTest : public testing::Test {
protected:
    void SetUp() override {
        gWarnings.clear();
        AfxSetLogSink(KeepWarning);
    }
    void TearDown() override { AfxSetLogSink(nullptr); }

    bool Warned(const std::string& part) const {
        for (const std::string& warning : gWarnings)
            if (warning.find(part) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(ComponentHostTest, ALoadedLibrarysComponentAnswersAndIsGoneWhenFreed) {
    TComponentHost host;
    TEditorStandIn editor;
    ASSERT_TRUE(host.LoadComponentLibrary(ModulePath("echo").c_str())) << (gWarnings.empty() ? "" : gWarnings[0]);
    EXPECT_TRUE(host.HasComponent("Echo"));
    EXPECT_EQ(CallComponent("Echo", 3, 4), 34);
    // The library's own copy of the protocol reaches this host: its call comes back here.
    EXPECT_EQ(CallComponent("Echo", 9, 24), 1024);
    EXPECT_EQ(editor.commands, std::vector<int>{24});
    host.FreeComponentLibraries();
    EXPECT_FALSE(host.HasComponent("Echo"));
    EXPECT_EQ(host.GetLibraryCount(), 0u);
    EXPECT_EQ(CallComponent("Echo", 3, 4), 0);
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(ComponentHostTest, LibrariesThatFailAreSkippedWithAWarningAndTheRestLoad) {
    ScratchFolder folder;
    for (const char* name : {"echo", "entry_thrower", "no_entry", "unregistered", "thrower"})
        std::filesystem::copy_file(ModulePath(name), folder.Path(std::string(name) + ".so"));
    ScratchFolder::Put(folder.Path("broken.so"), "not a library at all\n");
    ScratchFolder::Put(folder.Path("notes.txt"), "not looked at\n");
    std::filesystem::create_directory(folder.Path("folder.so"));
    const std::filesystem::path before = std::filesystem::current_path();
    TComponentHost host;
    EXPECT_EQ(host.LoadComponentLibraries(folder.Path().c_str()), 2);
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_TRUE(host.HasComponent("Thrower"));
    EXPECT_EQ(host.GetLibraryCount(), 2u);
    for (const char* name : {"broken.so", "entry_thrower.so", "no_entry.so", "unregistered.so"})
        EXPECT_TRUE(Warned(name)) << name;
    EXPECT_FALSE(Warned("/echo.so"));
    EXPECT_FALSE(Warned("/thrower.so"));
    EXPECT_TRUE(Warned("the entry's failure"));
    EXPECT_TRUE(Warned("has no component entry"));
    EXPECT_TRUE(Warned("did not register"));
    // The library that refused has taken its component back with it.
    EXPECT_EQ(CallComponent("Echo", 3, 4), 34);
    EXPECT_EQ(host.GetComponentCount(), 2u);
}

TEST_F(ComponentHostTest, OnlyFullPathsLoadAndAMissingFolderLoadsNothing) {
    TComponentHost host;
    EXPECT_EQ(host.LoadComponentLibraries("/srv/office/no-such-folder"), 0);
    const std::string cwd = std::filesystem::current_path();
    ASSERT_EQ(chdir((std::string(AfxGetProgramFolder()) + "/test_components").c_str()), 0);
    EXPECT_FALSE(host.LoadComponentLibrary("echo.so"));
    EXPECT_FALSE(host.LoadComponentLibrary("./echo.so"));
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    EXPECT_EQ(host.GetLibraryCount(), 0u);
    EXPECT_TRUE(Warned("not an absolute path"));
}

TEST_F(ComponentHostTest, AComponentThatThrowsAnswersAFailedRequestThroughTheMainWindow) {
    TComponentHost host;
    CHostWindow main;
    ASSERT_TRUE(main.Create(nullptr, "main", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
    AfxSetMainWnd(&main);
    ASSERT_TRUE(host.LoadComponentLibrary(ModulePath("thrower").c_str()));
    // Both kinds of throw stop at the host: the window procedure returns and the answer is 0.
    EXPECT_EQ(CallComponent("Thrower", 1), 0);
    EXPECT_EQ(CallComponent("Thrower", 2), 0);
    PostComponent("Thrower", 1);
    AfxPumpMessages();
    EXPECT_EQ(gWarnings.size(), 3u);
    EXPECT_TRUE(Warned("the thrower's failure"));
    EXPECT_TRUE(Warned("error 20001"));
    EXPECT_EQ(main.kinds.size(), 4u);  // register, two calls, the post
    host.FreeComponentLibraries();
    main.DestroyWindow();
    AfxSetMainWnd(nullptr);
}

TEST_F(ComponentHostTest, TheSiteCoreLoadedAsAComponentReachesTheHostAndItsMainWindow) {
    TComponentHost host;
    CHostWindow main;
    ASSERT_TRUE(main.Create(nullptr, "main", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
    AfxSetMainWnd(&main);
    TEditorStandIn editor;
    const std::string path = std::string(AfxGetProgramFolder()) + "/libbrevane.so";
    ASSERT_TRUE(host.LoadComponentLibrary(path.c_str())) << (gWarnings.empty() ? "" : gWarnings[0]);
    // Its component registered with this host through this main window, and asked the editor
    // for its script as it was made.
    EXPECT_TRUE(host.HasComponent("Brevane"));
    ASSERT_FALSE(editor.commands.empty());
    EXPECT_EQ(editor.commands[0], 24);
    EXPECT_EQ(main.kinds[1], WPARAM(kComponentRegister));
    // A site notice of the site core arrives with its texts.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    using TSendUpdate = int (*)(int, const char*, void*, const char*);
    auto send = reinterpret_cast<TSendUpdate>(
        dlsym(library, "_ZN7brevane10SVQMessage10SendUpdateENS0_10EVQMessageEPKcPNS_4TURLES3_"));
    dlclose(library);
    ASSERT_NE(send, nullptr);
    const size_t sent = main.kinds.size();
    EXPECT_EQ(send('fsMF', "file:///srv/office/a.html", nullptr, nullptr), 1);
    EXPECT_EQ(editor.notices, std::vector<std::string>{"file:///srv/office/a.html|"});
    EXPECT_EQ(main.kinds.size(), sent + 1);
    EXPECT_EQ(main.kinds.back(), WPARAM(kComponentSend));
    host.FreeComponentLibraries();
    main.DestroyWindow();
    AfxSetMainWnd(nullptr);
}

}  // namespace
