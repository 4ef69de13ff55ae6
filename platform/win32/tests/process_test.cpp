/*
 * Tests StartDetachedProcess, FindProgramPath and IsExecutableFile using real files in a scratch
 * folder. A detached child cannot be waited for, so the tests start a shell script that writes
 * what it received to a file and poll until that file appears. The script writes to a ".part" file
 * and renames it, so the poll never reads half a record.
 */
#include "platform/win32/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/scratch_folder.h"

namespace {

// A program that writes its working directory and its arguments, one a line, to the file
// given as its first argument, then renames it into place so a reader never sees it half done.
std::string RecordingScript(const ScratchFolder& folder) {
    // The script takes the output path as its first argument and shifts it away, so only the
    // remaining arguments are recorded, after the working directory.
    std::string script = folder.Path("record.sh");
    ScratchFolder::Put(script, "#!/bin/sh\nout=\"$1\"; shift\n{ pwd; for a in \"$@\"; do printf '%s\\n' "
                               "\"$a\"; done; } > \"$out.part\"\n"
                               "mv \"$out.part\" \"$out\"\n");
    // Mode 0755 lets the script be started directly through its "#!" line.
    chmod(script.c_str(), 0755);
    return script;
}

std::string WaitForFile(const std::string& path) {
    // Polls up to 500 times at 10 ms, about five seconds, before reading whatever is there.
    for (int i = 0; i < 500 && access(path.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ScratchFolder::Contents(path);
}

}  // namespace

TEST(Process, TheProgramGetsItsArgumentsAsTheyStand) {
    ScratchFolder folder;
    std::string script = RecordingScript(folder), out = folder.Path("out.txt");
    // argv[0] is only a name and is not recorded. The later arguments hold a space, a command
    // substitution, backquotes and both kinds of quote, and each must arrive as one unchanged
    // argument.
    const char* argv[] = {"record", out.c_str(), "a b", "$(touch hacked); `x` 'q' \"d\"", nullptr};
    ASSERT_TRUE(StartDetachedProcess(script.c_str(), argv, folder.Path().c_str()));
    std::string recorded = WaitForFile(out);
    // The working directory printed by the child is compared in canonical form with the folder
    // passed as the start directory.
    std::string expected =
        std::filesystem::canonical(folder.Path()).string() + "\na b\n$(touch hacked); `x` 'q' \"d\"\n";
    EXPECT_EQ(recorded, expected);
    // The "hacked" file must not exist, which shows the text in the argument was never run as a
    // command.
    EXPECT_NE(access(folder.Path("hacked").c_str(), F_OK), 0);
}

TEST(Process, AProgramThatCannotStartIsReported) {
    ScratchFolder folder;
    std::string plain = folder.Path("plain.txt");
    ScratchFolder::Put(plain, "text");
    const char* argv[] = {"x", nullptr};
    // A missing program, a plain text file, and a valid script with a working directory that does
    // not exist must all be reported as a failed start.
    EXPECT_FALSE(StartDetachedProcess(folder.Path("missing").c_str(), argv, nullptr));
    EXPECT_FALSE(StartDetachedProcess(plain.c_str(), argv, nullptr));
    std::string script = RecordingScript(folder);
    EXPECT_FALSE(StartDetachedProcess(script.c_str(), argv, folder.Path("no-such-folder").c_str()));
}

TEST(Process, ProgramsAreFoundOnThePath) {
    // A bare name is found on the PATH and returned as an absolute path. An unknown name or a
    // missing absolute path gives an empty result, and an existing absolute path comes back
    // unchanged.
    EXPECT_EQ(std::string(FindProgramPath("sh")).empty(), false);
    EXPECT_EQ(std::string(FindProgramPath("sh")).front(), '/');
    EXPECT_TRUE(FindProgramPath("no-such-program-here").IsEmpty());
    EXPECT_TRUE(FindProgramPath("/no/such/program").IsEmpty());
    EXPECT_EQ(std::string(FindProgramPath("/bin/sh")), "/bin/sh");
}

TEST(Process, ExecutableFilesAreKnownByModeAndStart) {
    ScratchFolder folder;
    struct Case {
        const char* name;
        const char* bytes;
        mode_t mode;
        BOOL executable;
    } cases[] = {
        {"doc.pdf", "%PDF-1.4", 0644, FALSE},
        {"run.pdf", "%PDF-1.4", 0755, TRUE},
        {"script.txt", "#!/bin/sh\n", 0644, TRUE},
        {"program.txt",
         "\x7f"
         "ELF....",
         0644, TRUE},
        {"setup.txt", "MZ\x90", 0644, TRUE},
        {"notes.txt", "hello", 0600, FALSE},
        {"launcher.desktop", "[Desktop Entry]\nType=Application\nExec=touch hacked\n", 0644, TRUE},
        {"named.txt", "[Desktop Entry]\nType=Application\nExec=touch hacked\n", 0644, FALSE},
        {"tool.jar", "PK\x03\x04", 0644, TRUE},
        {"archive.zip", "PK\x03\x04", 0644, FALSE},
    };
    // The cases show that an execute bit alone is enough ("run.pdf"), and that some leading bytes
    // are enough without one. The same desktop-entry text counts only under a ".desktop" name, and
    // the same leading bytes count under ".jar" but not ".zip".
    for (const Case& c : cases) {
        std::string path = folder.Path(c.name);
        ScratchFolder::Put(path, c.bytes);
        chmod(path.c_str(), c.mode);
        EXPECT_EQ(IsExecutableFile(path.c_str()), c.executable) << c.name;
    }
    EXPECT_FALSE(IsExecutableFile(folder.Path("missing").c_str()));
}
