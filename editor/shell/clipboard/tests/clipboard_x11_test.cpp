// The clipboard on a real X display, read and written by xclip (Debian xclip) and by a second
// process of the program's clipboard side.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win32/resources.h"
#include "testing/child_process.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

std::string Peer() { return std::string(AfxGetProgramFolder()) + "/clipboard_peer"; }

TEST(ClipboardOnX, OtherProgramsReadTheCopyAndTheProgramReadsTheirs) {
    TOwnDisplay x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb (Debian xvfb) must be installed";
    const std::string env = "env DISPLAY=" + x.Display() + " QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY= ";
    const std::string xclip = env + "xclip -selection clipboard ";

    TChild copy({Peer(), "copy"}, {{"DISPLAY", x.Display()}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", ""}});
    ASSERT_TRUE(copy.Started());
    std::string targets;
    for (int i = 0; i < 100 && targets.find("text/html") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        targets = Capture(xclip + "-o -t TARGETS 2>/dev/null");
    }
    EXPECT_NE(targets.find("text/html"), std::string::npos) << targets;
    EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
    EXPECT_NE(targets.find("application/x-tessary-tessary-local%20html"), std::string::npos) << targets;

    // The HTML is HTML tidy reads without errors, and the text is the page's.
    ScratchFolder folder;
    std::string copied = Capture(xclip + "-o -t text/html");
    EXPECT_NE(copied.find("<B>two</B>"), std::string::npos) << copied;
    std::ofstream(folder.Path("copy.htm")) << "<!DOCTYPE html><html><head><title>c</title></head><body>" << copied
                                           << "</body></html>";
    int status = -1;
    std::string report = Capture("tidy -q -e " + Quote(folder.Path("copy.htm")) + " 2>&1", &status);
    EXPECT_LT(status, 2) << report;
    EXPECT_EQ(Capture(xclip + "-o -t UTF8_STRING"), "one two three");

    // A second copy of the program finds data of another process: its HTML is read again.
    EXPECT_EQ(Capture(env + Quote(Peer()) + " paste"), "foreign\none two three\none <B>two</B> three\n");

    // Another program's HTML pastes as styled text, its characters kept.
    Capture("printf '<p>caf\\303\\251 <i>x</i></p>' | " + xclip + "-i -t text/html >/dev/null 2>&1");
    std::string html = Capture(env + Quote(Peer()) + " paste");
    EXPECT_NE(html.find("\ncaf&eacute; <I>x</I>"), std::string::npos) << html;

    // Tab-separated text of another program pastes with its tabs and lines.
    Capture("printf 'a\\tb\\nc' | " + xclip + "-i >/dev/null 2>&1");
    EXPECT_EQ(Capture(env + Quote(Peer()) + " paste").substr(0, 14), "foreign\na\tb\nc\n");
}

}  // namespace
