/*
 * Drives the file-backed input and output streams against real files in a scratch folder. It
 * covers open failures and the 1024-byte write block that reaches disk only when it fills or is
 * flushed. It also covers seeking and reading back, text-mode line-end joining, and a write error
 * from a full device. Each test opens its own streams on fresh paths, and output streams are
 * closed by scope before the file is checked.
 */
#include "editor/foundation/text/file_stream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>

#include "testing/scratch_folder.h"

namespace {

class FileStreamTest : public testing::Test {
protected:
    std::string Path(const char* name) const { return folder.Path(name); }
    static std::string Contents(const std::string& path) { return ScratchFolder::Contents(path); }
    static void Put(const std::string& path, const std::string& bytes) { ScratchFolder::Put(path, bytes); }

    ScratchFolder folder;
};

}  // namespace

TEST_F(FileStreamTest, MissingAndDeniedFilesAreNotOpen) {
    // The second argument 0 opens in binary mode. The failed open keeps errno as the open error,
    // and the first read then moves the state from not open to error.
    TFileInputStream missing(Path("none.htm").c_str(), 0);
    EXPECT_EQ(missing.state, kStreamNotOpen);
    EXPECT_EQ(missing.GetOpenError(), ENOENT);
    EXPECT_EQ(missing.GetChar(), -1);
    EXPECT_EQ(missing.state, kStreamError);

    TFileOutputStream noFolder(Path("no/such/folder.htm").c_str(), 0);
    EXPECT_EQ(noFolder.state, kStreamNotOpen);
    EXPECT_EQ(noFolder.Write("x", 1), 0);
}

TEST_F(FileStreamTest, BlocksReachTheDiskWhenTheBufferFills) {
    std::string path = Path("out.bin");
    std::string bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += static_cast<char>(i * 7);
    {
        TFileOutputStream out(path.c_str(), 0);
        ASSERT_EQ(out.state, kStreamGood);
        EXPECT_EQ(out.Write(bytes.data(), 2000), 2000);
        // Writing 2000 bytes sends one full 1024-byte block to the file and keeps the other 976
        // buffered until Flush.
        EXPECT_EQ(Contents(path), bytes.substr(0, 1024));
        EXPECT_EQ(out.Flush(), 0);
        EXPECT_EQ(Contents(path), bytes);
        // Nothing flushes this tail explicitly; closing the stream at the end of the scope writes
        // it.
        out.PutString("tail");
    }
    EXPECT_EQ(Contents(path), bytes + "tail");

    TFileInputStream in(path.c_str(), 0);
    std::string back(2004, 0);
    EXPECT_EQ(in.Read(back.data(), 2004), 2004);
    EXPECT_EQ(back, bytes + "tail");
    // Seek with whence 0 is absolute and answers the new position, both forward and back to 10.
    EXPECT_EQ(in.Seek(1500, 0), 1500);
    EXPECT_EQ(in.GetChar(), static_cast<unsigned char>(bytes[1500]));
    EXPECT_EQ(in.Seek(10, 0), 10);
    EXPECT_EQ(in.GetChar(), static_cast<unsigned char>(bytes[10]));
    EXPECT_EQ(in.GetPosition(), 11);
}

TEST_F(FileStreamTest, AReadOnAWrittenFileLosesNoPendingBytes) {
    {
        TFileOutputStream out(Path("w.htm").c_str(), 0);
        EXPECT_EQ(out.Write("abc", 3), 3);
        // A read through the output buffer answers end of data and drops none of the three pending
        // bytes, which the next write then follows.
        EXPECT_EQ(out.buffer->GetChar(), -1);
        EXPECT_EQ(out.Write("de", 2), 2);
        EXPECT_EQ(out.GetPosition(), 5);
    }
    EXPECT_EQ(Contents(Path("w.htm")), "abcde");
}

TEST_F(FileStreamTest, TextModeJoinsLineEndsAndBinaryModeKeepsThem) {
    std::string path = Path("lines.txt");
    // The CR LF across the first 1024-byte block is joined too.
    std::string text = std::string(1023, 'x') + "\r\na\r\nb\rc\r";
    // The carriage return at index 1023 is the last byte of the first block, and its line feed is
    // the first byte of the next.
    Put(path, text);
    TFileInputStream binary(path.c_str(), 0);
    std::string raw(text.size(), 0);
    EXPECT_EQ(binary.Read(raw.data(), static_cast<int>(raw.size())), static_cast<int>(text.size()));
    EXPECT_EQ(raw, text);

    // Mode 1 turns each CR LF into LF but keeps a lone CR, as the one between b and c and the
    // trailing one show.
    TFileInputStream textMode(path.c_str(), 1);
    std::string joined;
    for (int c; (c = textMode.GetChar()) != -1;)
        joined += static_cast<char>(c);
    EXPECT_EQ(joined, std::string(1023, 'x') + "\na\nb\rc\r");
}

TEST_F(FileStreamTest, FullDiskSurfacesAsWriteError) {
    ASSERT_EQ(access("/dev/full", W_OK), 0) << "/dev/full, the full disk of every Linux system, is missing";
    TFileOutputStream out("/dev/full", 0);
    ASSERT_EQ(out.state, kStreamGood);
    // The byte only fills the buffer, so the full-device error appears at Flush, which answers -1
    // and leaves ENOSPC as the open error.
    out.PutString("x");
    EXPECT_EQ(out.Flush(), -1);
    EXPECT_EQ(out.state, kStreamError);
    EXPECT_EQ(out.GetOpenError(), ENOSPC);
}
