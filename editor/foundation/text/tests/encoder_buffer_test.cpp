/*
 * Tests TEncoderBuffer, a filter pushed onto an input or output stream that turns bytes of a
 * charset into the editor's runes and back. ReadAll writes bytes into a TMemoryBuffer, rewinds it
 * and reads through the encoder until -1. WriteAll puts runes through the encoder and reads the
 * memory after the encoder is popped and deleted. Expected runes follow Shift_JIS pairing as
 * ShiftJISRunes builds it, and the file round trip compares with output of the iconv tool run
 * through posix_spawnp.
 */
#include "editor/foundation/text/encoder_buffer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "editor/foundation/text/file_stream.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/tests/script_stand_in.h"
#include "testing/scratch_folder.h"

// Passed to posix_spawnp so iconv runs with the test's environment.
extern char** environ;

namespace {

// With peeking, each character is peeked, read, put back and read again, as the parser may.
std::vector<int> ReadAll(const std::string& bytes, int charset, bool peeking = false) {
    TInputStream in(new TMemoryBuffer(static_cast<int>(bytes.size()) + 2, nullptr, 0));
    auto* memory = static_cast<TMemoryBuffer*>(in.buffer);
    memory->Write(bytes.data(), static_cast<int>(bytes.size()));
    // Rewinding makes reads start at the first byte written.
    memory->Rewind();
    in.PushBuffer(new TEncoderBuffer(charset));
    std::vector<int> runes;
    for (int c; (c = peeking ? in.PeekChar() : in.GetChar()) != -1;) {
        // The peeked character must be what GetChar answers, and again after UngetChar. Any
        // mismatch is recorded as -2 so the failure shows where it happened.
        if (peeking && (in.GetChar() != c || (in.UngetChar(c), in.GetChar()) != c))
            c = -2;
        runes.push_back(c);
    }
    // Only the encoder is popped and deleted; the memory buffer stays with the stream.
    delete in.PopBuffer();
    return runes;
}

std::string WriteAll(const std::vector<int>& runes, int charset) {
    TStandInCharset current(charset);
    TOutputStream out(new TMemoryBuffer(64));
    auto* memory = static_cast<TMemoryBuffer*>(out.buffer);
    out.PushBuffer(new TEncoderBuffer(charset));
    for (int rune : runes)
        out.PutChar(rune);
    delete out.PopBuffer();
    memory->Rewind();
    return std::string(memory->GetData(), memory->GetLength());
}

// iconv, run without a shell, converting a file of ours.
bool Iconv(const std::string& from, const std::string& to, const std::string& input, std::string* output) {
    ScratchFolder scratch;
    std::string path = scratch.Path("input");
    ScratchFolder::Put(path, input);
    int pipes[2];
    if (pipe(pipes) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and its copy of the read end is
    // closed. The parent closes its own write end so read sees end of file once iconv exits.
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    std::string fromArg = "-f" + from, toArg = "-t" + to;
    char* argv[] = {const_cast<char*>("iconv"), fromArg.data(), toArg.data(), path.data(), nullptr};
    pid_t pid;
    int spawned = posix_spawnp(&pid, "iconv", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipes[1]);
    output->clear();
    char chunk[4096];
    for (ssize_t n; spawned == 0 && (n = read(pipes[0], chunk, sizeof chunk)) > 0;)
        output->append(chunk, n);
    close(pipes[0]);
    int status = 1;
    if (spawned == 0)
        waitpid(pid, &status, 0);
    // Success needs the spawn, a normal exit and status 0; the output is whatever arrived.
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Checks that the tool exists and can encode to Shift_JIS.
bool HaveIconv() {
    std::string out;
    return Iconv("UTF-8", "SHIFT_JIS", "a", &out) && out == "a";
}

// Shift_JIS bytes as the editor's runes.
std::vector<int> ShiftJISRunes(const std::string& bytes) {
    std::vector<int> runes;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = bytes[i];
        // A byte in these ranges joins the next into lead << 8 | trail, so 0x88 0x9F becomes
        // 0x889F; a lead that is the last byte stays single.
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && i + 1 < bytes.size()) {
            runes.push_back(b << 8 | static_cast<unsigned char>(bytes[++i]));
        } else {
            runes.push_back(b);
        }
    }
    return runes;
}

}  // namespace

TEST(EncoderBuffer, ReadsJISAndEUCIntoShiftJIS) {
    // As the cases show, in JIS a line break ends a double-byte run: the same two bytes read as
    // one rune before it and as two after. EUC-JP pairs become Shift_JIS runes, while EUC-KR pairs
    // stay as read.
    struct Case { const char* bytes; int charset; std::vector<int> runes; } cases[] = {
        {"\x1B$B\x30\x21\x1B(BA", kJISCharset, {0x889F, 'A'}},
        {"\x1B$B\x30\x21\n\x30\x21", kJISCharset, {0x889F, '\n', 0x30, 0x21}},
        {"\x1B(I\x31\x1B(Bx", kJISCharset, {0xB1, 'x'}},
        {"a\x0E\x31\x0F" "b", kJISCharset, {'a', 0xB1, 'b'}},
        {"\x1B(Zq\x1B$", kJISCharset, {'Z', 'q'}},
        {"\xB0\xA1", kEUCJPCharset, {0x889F}},
        {"\x8E\xB1z", kEUCJPCharset, {0xB1, 'z'}},
        {"\x88\x9F", kShiftJISCharset, {0x889F}},
        {"a\x88", kShiftJISCharset, {'a', 0x88}},
        {"\xB0\xA1", kEUCKRCharset, {0xB0A1}},
        {"\xE9", kLatinCharset, {0xE9}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAll(c.bytes, c.charset), c.runes) << c.bytes;
}

// Two multibyte EUC-JP characters must each be peeked and then read as one rune, leaving the
// cursor on the next character's first byte.
TEST(EncoderBuffer, PeekingStepsBackOverWholeCharacters) {
    TInputStream in(new TMemoryBuffer(16, nullptr, 0));
    auto* memory = static_cast<TMemoryBuffer*>(in.buffer);
    const char bytes[] = "\x8E\xB1\xB0\xA1" "a";
    memory->Write(bytes, 5);
    memory->Rewind();
    in.PushBuffer(new TEncoderBuffer(kEUCJPCharset));
    for (int expected : {0xB1, 0x889F, int('a')}) {
        EXPECT_EQ(in.PeekChar(), expected);
        EXPECT_EQ(in.GetChar(), expected);
    }
    EXPECT_EQ(in.GetChar(), -1);
    delete in.PopBuffer();
}

TEST(EncoderBuffer, WritesEscapesOnlyWhenTheSetChanges) {
    TScriptServices::Get().SetCurrentScript(kRomanScript);
    EXPECT_EQ(WriteAll({'A', 0x889F, 'B'}, kJISCharset), "A\x1B$B\x30\x21\x1B(BB");
    // Output that ends in another set goes back to ASCII.
    EXPECT_EQ(WriteAll({'A', 0x889F}, kJISCharset), "A\x1B$B\x30\x21\x1B(B");
    EXPECT_EQ(WriteAll({0xB1}, kJISCharset), "\x1B(I\x31\x1B(B");
    EXPECT_EQ(WriteAll({0xB1, 0x889F}, kEUCJPCharset), "\x8E\xB1\xB0\xA1");
    EXPECT_EQ(WriteAll({0xB1, 0x889F}, kShiftJISCharset), "\xB1\x88\x9F");

    // With raw double-byte on, JIS output and input pass Shift_JIS pairs unchanged, as the
    // expected bytes show; it is switched off again for later tests.
    TStandInCharset jis(kJISCharset);
    ScriptStandIn().SetRawDoubleByte(1);
    EXPECT_EQ(WriteAll({0x889F, 'a'}, kJISCharset), "\x88\x9F" "a");
    EXPECT_EQ(ReadAll("\x88\x9F", kJISCharset), std::vector<int>{0x889F});
    ScriptStandIn().SetRawDoubleByte(0);
}

TEST(EncoderBuffer, JapaneseFilesRoundTripAsIconvConvertsThem) {
    ASSERT_TRUE(HaveIconv()) << "iconv cannot convert to Shift_JIS (libc-bin, which scripts/setup installs)";
    const std::string common = "<p>日本語のテキスト、漢字。</p>\n"
                               "カタカナとひらがな ABC 123 「引用」\n"
                               "最後の行";
    const std::string halfWidth = "\nｱｲｳｴｵ ﾃｽﾄ";
    // Only the Shift_JIS and EUC-JP cases include the half-width line.
    struct Case { const char* name; int charset; std::string text; } cases[] = {
        {"ISO-2022-JP", kJISCharset, common},
        {"SHIFT_JIS", kShiftJISCharset, common + halfWidth},
        {"EUC-JP", kEUCJPCharset, common + halfWidth},
    };
    ScratchFolder temp;
    const std::string& folder = temp.Path();
    // Each text is encoded by iconv into the file and separately into Shift_JIS as the reference.
    // Reading the file must give the reference's runes, and writing those runes back must
    // reproduce iconv's bytes exactly.
    for (const Case& c : cases) {
        std::string encoded, shiftJIS;
        ASSERT_TRUE(Iconv("UTF-8", c.name, c.text, &encoded)) << c.name;
        ASSERT_TRUE(Iconv("UTF-8", "SHIFT_JIS", c.text, &shiftJIS));
        std::string source = folder + "/in.htm", copy = folder + "/out.htm";
        std::ofstream(source, std::ios::binary) << encoded;

        std::vector<int> runes;
        {
            TFileInputStream in(source.c_str(), 0);
            in.PushBuffer(new TEncoderBuffer(c.charset));
            for (int ch; (ch = in.GetChar()) != -1;)
                runes.push_back(ch);
            delete in.PopBuffer();
        }
        EXPECT_EQ(runes, ShiftJISRunes(shiftJIS)) << c.name;
        {
            TStandInCharset current(c.charset);
            TFileOutputStream out(copy.c_str(), 0);
            out.PushBuffer(new TEncoderBuffer(c.charset));
            for (int rune : runes)
                out.PutChar(rune);
            delete out.PopBuffer();
            EXPECT_EQ(out.state, kStreamGood);
        }
        EXPECT_EQ(ScratchFolder::Contents(copy), encoded) << c.name;
    }
}

TEST(EncoderBuffer, UTF8ReadsLatinRunesAndReferencesToTheRest) {
    // Turns expected text into one rune per byte.
    auto runes = [](const std::string& text) { return std::vector<int>(text.begin(), text.end()); };
    struct {
        std::string bytes;
        std::vector<int> read;
    } cases[] = {
        {"a\xC2\xB6\xC3\xA9", {'a', 0xB6, 0xE9}},
        // The rest as the reader's mark of a character (a reference with a leading zero).
        {"\xE2\x80\x9Cx\xE2\x80\x9D", runes("&#08220;x&#08221;")},
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80", runes("&#020013;&#0128512;")},
        // Bytes that are no UTF-8 read as their Latin-1 runes and the reading goes on after them.
        {"\xC2", {0xC2}},
        {"\xE2\x80x", {0xE2, 0x80, 'x'}},
        {"\xC0\xAF\xED\xA0\x80", {0xC0, 0xAF, 0xED, 0xA0, 0x80}},
        {"\xF4\x90\x80\x80\xFF", {0xF4, 0x90, 0x80, 0x80, 0xFF}},
    };
    // Every case runs plain and in peeking mode, and both must give the same runes.
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAll(c.bytes, kUTF8Charset), c.read) << c.bytes;
        EXPECT_EQ(ReadAll(c.bytes, kUTF8Charset, true), c.read) << c.bytes;
    }
}

TEST(EncoderBuffer, UTF8WritesLatinRunesAsUTF8) {
    // Runes such as 0xB6 and 0xFF become two UTF-8 bytes, while ASCII stays one byte.
    EXPECT_EQ(WriteAll({'a', 0xB6, 0xA0, 0xFF, '&'}, kUTF8Charset), "a\xC2\xB6\xC2\xA0\xC3\xBF&");
}
