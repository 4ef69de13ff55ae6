/*
 * Exercises the generic input and output streams over in-memory buffers. It covers the states set
 * by refused calls and cleared by Seek, typed scanning, line and endian reads and writes, and
 * formatted printing. It also covers a device that takes fewer bytes than offered, and the
 * growable memory buffer that readers and writers share. Streams are built over a TStreamBuffer
 * reading text held elsewhere, over a TMemoryBuffer that grows as it is written, or over a test
 * device. A stream keeps the buffer it is handed, so a second stream on the same buffer lets go of
 * it first.
 */
#include "editor/foundation/text/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/foundation/text/memory_buffer.h"

namespace {

// A buffer over a text held elsewhere, the way callers parse text in memory.
TInputStream* NewTextStream(const char* text) {
    // The text's length serves both as the buffer size and as the length of data already held, so
    // every byte is ready to read. The caller owns the returned stream.
    return new TInputStream(new TStreamBuffer(static_cast<int>(std::strlen(text)), const_cast<char*>(text),
                                              static_cast<int>(std::strlen(text)), 1));
}

std::string Written(TOutputStream& out) {
    // This is only meaningful for streams over a TMemoryBuffer. Rewind comes first, because
    // written bytes become readable data only after it.
    auto* memory = static_cast<TMemoryBuffer*>(out.buffer);
    memory->Rewind();
    return std::string(memory->GetData(), memory->GetLength());
}

// A device that accepts only a fixed number of bytes.
class TLimitedDevice : public TStreamBuffer {
public:
    // A four-byte buffer makes bytes leave for WriteRaw in blocks of four. room counts what the
    // device will still accept, and data records what it took.
    explicit TLimitedDevice(int room) : TStreamBuffer(4, nullptr, 0, 0), room(room) {}
    int WriteRaw(const char* bytes, int count) override {
        int taken = std::min(room, count);
        data.append(bytes, taken);
        room -= taken;
        return taken;
    }
    int room;
    std::string data;
};

}  // namespace

TEST(StreamState, RefusedCallsSetBitZeroAndSeekClearsTheState) {
    TInputStream bare;
    EXPECT_EQ(bare.state, kStreamNoBuffer);
    EXPECT_EQ(bare.GetChar(), -1);
    // The refused read sets bit zero while keeping the no-buffer state, so the state reads 5.
    EXPECT_EQ(bare.state, 5);

    std::unique_ptr<TInputStream> in(NewTextStream("ab"));
    EXPECT_EQ(in->GetChar(), 'a');
    EXPECT_EQ(in->GetChar(), 'b');
    EXPECT_EQ(in->GetChar(), -1);
    EXPECT_EQ(in->state, kStreamError);
    EXPECT_EQ(in->GetChar(), -1);
    EXPECT_EQ(in->state, kStreamError);
    char area[4];
    EXPECT_EQ(in->Read(area, 1), -1);
    // While in the error state, Read refuses with -1. The Seek clears the state and puts the
    // stream back at the start.
    EXPECT_EQ(in->Seek(0, 0), 0);
    EXPECT_EQ(in->state, kStreamGood);
    EXPECT_EQ(in->GetChar(), 'a');
    EXPECT_EQ(in->GetPosition(), 1);
}

TEST(StreamScan, NumbersStringsAndErrors) {
    std::unique_ptr<TInputStream> in(NewTextStream("  -17x"));
    int32_t value = 0;
    // Leading spaces are skipped and the scan stops at the first non-digit, leaving x unread with
    // the state still good.
    in->Scan(kTypeInt, &value);
    EXPECT_EQ(value, -17);
    EXPECT_EQ(in->state, kStreamGood);
    EXPECT_EQ(in->GetChar(), 'x');

    in.reset(NewTextStream("-17"));
    uint32_t magnitude = 0;
    in->Scan(kTypeUInt, &magnitude);
    EXPECT_EQ(magnitude, 17u);
    // Reaching the end of input while scanning leaves the end state, even though a value was
    // stored.
    EXPECT_EQ(in->state, kStreamEnd);

    in.reset(NewTextStream("abc"));
    in->Scan(kTypeInt, &value);
    // Text with no digits fails the scan, reported with the not-open state value; a lone exponent
    // marker below fails the same way.
    EXPECT_EQ(in->state, kStreamNotOpen);

    in.reset(NewTextStream(" 2.5e3 word rest"));
    double d = 0;
    in->Scan(kTypeDouble, &d);
    EXPECT_DOUBLE_EQ(d, 2500.0);
    char word[16];
    // After the number, the string scan skips the space and takes one word, stopping before the
    // next space. word must hold the word and its terminator.
    in->Scan(kTypeString, word);
    EXPECT_STREQ(word, "word");

    in.reset(NewTextStream("1e"));
    in->Scan(kTypeDouble, &d);
    EXPECT_EQ(in->state, kStreamNotOpen);

    in.reset(NewTextStream("70000"));
    uint16_t shortValue = 0;
    in->Scan(kTypeUShort, &shortValue);
    // 70000 does not fit 16 bits and wraps: 70000 - 65536 = 4464 is stored.
    EXPECT_EQ(shortValue, static_cast<uint16_t>(70000));
}

TEST(StreamInput, GetLineAndBinaryValues) {
    for (int keep : {0, 1}) {
        std::unique_ptr<TInputStream> in(NewTextStream("ab\ncd"));
        char line[10];
        // GetLine answers the characters consumed, delimiter included, whether or not keep copies
        // the delimiter into line. Either way the next read starts after it.
        EXPECT_EQ(in->GetLine(line, 10, '\n', keep), 3);
        EXPECT_STREQ(line, keep ? "ab\n" : "ab");
        EXPECT_EQ(in->GetChar(), 'c');
    }
    std::unique_ptr<TInputStream> in(NewTextStream("abcdefgh"));
    char small[4];
    // With a size of 4, three characters and the terminator fit, and the rest stays unread. A size
    // of 1 leaves room only for the terminator, so nothing is read.
    EXPECT_EQ(in->GetLine(small, 4, '\n', 0), 3);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(in->GetLine(small, 1, '\n', 0), 0);

    in.reset(NewTextStream("\x01\x02\x03\x04\x05"));
    // A count above four is refused without consuming anything, since the next read still starts
    // at 0x01.
    EXPECT_EQ(in->ReadBigEndian(5), 0u);
    EXPECT_EQ(in->ReadBigEndian(2), 0x0102u);
    // ReadBinary is little-endian: bytes 03 04 give 0x0403. Only one byte is left for the last
    // read, which answers 0 and sets the error state.
    EXPECT_EQ(in->ReadBinary(2), 0x0403u);
    EXPECT_EQ(in->ReadBinary(2), 0u);
    EXPECT_EQ(in->state, kStreamError);
}

TEST(StreamOutput, EndianValuesPrintAndPrintf) {
    TOutputStream out(new TMemoryBuffer(16));
    out.WriteBigEndian(0x01020304, 2);
    out.WriteLittleEndian(0x01020304, 3);
    out.WriteBigEndian(0x01020304, 5);
    // Each write takes the low count bytes. Big-endian 2 writes 03 04, little-endian 3 writes 04
    // 03 02, and a count of 5 writes nothing.
    EXPECT_EQ(Written(out), std::string("\x03\x04\x04\x03\x02"));

    TOutputStream printed(new TMemoryBuffer(16));
    double d = 1.5;
    float f = 0.25f;
    printed.Print(kTypeInt, -5);
    // Print takes every value as an intptr_t, so -1 printed unsigned is 4294967295. Doubles,
    // floats and strings are passed by address, and a null string prints nothing.
    printed.Print(kTypeUInt, -1);
    printed.Print(kTypeChar, ' ');
    printed.Print(kTypeDouble, reinterpret_cast<intptr_t>(&d));
    printed.Print(kTypeFloat, reinterpret_cast<intptr_t>(&f));
    printed.Print(kTypeString, reinterpret_cast<intptr_t>("s"));
    printed.Print(kTypeString, 0);
    testing::internal::CaptureStdout();
    // An unknown type writes a message to stdout and nothing to the stream, leaving its state
    // good.
    printed.Print(12, 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TOutputStream::Print: unknown type 12\n");
    EXPECT_EQ(printed.state, kStreamGood);
    std::string longText(600, 'x');
    // The 600-character result answers 0 and adds nothing, as the written text below shows.
    EXPECT_EQ(printed.Printf("%s", longText.c_str()), 0);
    EXPECT_EQ(Written(printed), "-54294967295 1.50.25s");
}

TEST(StreamOutput, ShortWriteSetsErrorAndRefusesLaterWrites) {
    auto* device = new TLimitedDevice(6);
    TOutputStream out(device);
    // Blocks of four leave the buffer; the second fails half way.
    EXPECT_EQ(out.Write("abcdefghij", 10), 8);
    EXPECT_EQ(out.state, kStreamError);
    // Once the stream is in error, Write takes nothing and Flush answers -1.
    EXPECT_EQ(out.Write("k", 1), 0);
    EXPECT_EQ(out.Flush(), -1);
    EXPECT_EQ(device->data, "abcdef");
}

TEST(MemoryBuffer, GrowsByHalfAndRewindsForReading) {
    auto* memory = new TMemoryBuffer(512);
    TOutputStream out(memory);
    std::string text;
    for (int i = 0; i < 600; ++i)
        text += static_cast<char>('a' + i % 26);
    // 600 bytes overflow the 512-byte start size, so the block grows. Flush still answers 0, and
    // all 600 bytes stay in order.
    EXPECT_EQ(out.Write(text.data(), 600), 600);
    EXPECT_EQ(out.Flush(), 0);
    EXPECT_EQ(out.state, kStreamGood);
    memory->Rewind();
    EXPECT_EQ(memory->GetLength(), 600u);
    EXPECT_EQ(std::string(memory->GetData(), 600), text);

    const char* outside = "xyz-not-this";
    // This buffer sees only the first three bytes of the longer text. Asking for 8 answers the 3
    // it holds and sets the error state.
    TInputStream in(new TStreamBuffer(3, const_cast<char*>(outside), 3, 1));
    char area[8];
    EXPECT_EQ(in.Read(area, 8), 3);
    EXPECT_EQ(std::string(area, 3), "xyz");
    EXPECT_EQ(in.state, kStreamError);
}

TEST(MemoryBuffer, ReadingBeforeRewindFindsTheEndAndKeepsTheWrittenBytes) {
    auto* memory = new TMemoryBuffer(16);
    TOutputStream out(memory);
    EXPECT_EQ(out.Write("abc", 3), 3);
    // Written bytes are no read data until Rewind: the end, every time, and nothing moves.
    for (int i = 0; i < 3; ++i) {
        // Repeated reads before Rewind keep answering end of data and consume nothing, so the
        // position stays at 3.
        EXPECT_EQ(memory->GetChar(), -1) << i;
        EXPECT_EQ(memory->PeekChar(), -1) << i;
    }
    char area[4];
    EXPECT_EQ(memory->Read(area, 4), 0);
    EXPECT_EQ(out.GetPosition(), 3);
    EXPECT_EQ(Written(out), "abc");
}

// What a memory stream holds after writes and moves: bytes written after a move back replace
// the ones there and keep those after them, wherever the block grows.
TEST(MemoryBuffer, KeepsAllItWasGivenAndSeeksBothWays) {
    struct Step {
        int32_t seek;  // -1: no move
        int whence;
        int32_t answer;
        const char* write;
    };
    struct Case {
        const char* name;
        int size;
        std::vector<Step> steps;
        const char* held;
    };
    const std::string longer(40, 'L');
    const std::vector<Case> cases = {
        {"BackThenForwardToTheEnd", 64, {{-1, 0, 0, "abcdefgh"}, {2, 0, 2, "XY"}, {8, 0, 8, "ij"}}, "abXYefghij"},
        {"FromTheCurrentPlace", 64, {{-1, 0, 0, "abcdefgh"}, {-6, 1, 2, "X"}, {3, 1, 6, "Y"}}, "abXdefYh"},
        {"FromTheEnd", 64, {{-1, 0, 0, "abcdefgh"}, {-3, 2, 5, "X"}, {0, 2, 8, "Z"}}, "abcdeXghZ"},
        {"PastTheEndIsRefused", 64, {{-1, 0, 0, "abc"}, {4, 0, -1, ""}, {-1, 0, -1, "d"}}, "abcd"},
        {"BeforeTheStartIsRefused", 64, {{-1, 0, 0, "abc"}, {-4, 1, -1, "d"}}, "abcd"},
        {"OverTheEndGrowsTheBlock", 4, {{-1, 0, 0, "abcdefghij"}, {1, 0, 1, longer.c_str()}}, nullptr},
        {"MovesInAGrownBlock", 4, {{-1, 0, 0, "abcdefghij"}, {8, 0, 8, ""}, {2, 0, 2, "XY"}},
         "abXYefghij"},
    };
    // Example, FromTheCurrentPlace: after abcdefgh the place is 8, and -6 from there is 2, so X
    // replaces c. The place is then 3, +3 reaches 6, and Y replaces g, giving abXdefYh. A refused
    // seek leaves the place where it was, so d lands at 3.
    for (const Case& c : cases) {
        auto* memory = new TMemoryBuffer(c.size);
        TOutputStream out(memory);
        for (const Step& step : c.steps) {
            if (step.seek != -1 || step.whence != 0) {
                EXPECT_EQ(out.Seek(step.seek, step.whence), step.answer) << c.name << " " << step.seek;
            }
            // The state is reset before each write, so the outcome of the seek, refused or not,
            // cannot block the write.
            out.SetState(kStreamGood);
            const int length = static_cast<int>(std::strlen(step.write));
            EXPECT_EQ(out.Write(step.write, length), length) << c.name;
        }
        const std::string held = c.held ? c.held : "a" + longer;
        // GetLength is read before Written rewinds, so it covers bytes written without any rewind.
        EXPECT_EQ(memory->GetLength(), held.size()) << c.name;
        EXPECT_EQ(Written(out), held) << c.name;
    }
}

TEST(MemoryBuffer, ReadsWhatItHoldsAfterAMove) {
    auto* memory = new TMemoryBuffer(8);
    TOutputStream out(memory);
    TInputStream in(memory);
    ASSERT_EQ(out.Write("hello world", 11), 11);
    EXPECT_EQ(in.Seek(6, 0), 6);
    char area[16] = {};
    EXPECT_EQ(in.Read(area, 16), 5);
    EXPECT_EQ(std::string(area, 5), "world");
    in.SetState(kStreamGood);
    EXPECT_EQ(in.Seek(0, 0), 0);
    // Both streams share one buffer and so one place. After in seeks to 0, J replaces h, and in
    // then reads ello from place 1.
    EXPECT_EQ(out.Write("J", 1), 1);
    EXPECT_EQ(in.Read(area, 4), 4);
    EXPECT_EQ(std::string(area, 4), "ello");
    // Seek from the end answers 11, because overwriting with J did not change the length.
    EXPECT_EQ(in.Seek(0, 2), 11);
    in.buffer = nullptr;  // the output stream owns the buffer

    // A given block: its read length is the data, which a write over the end extends.
    char* given = new char[6];
    std::memcpy(given, "xyz???", 6);
    // The block is six bytes, but only three count as data, so the end is at 3 and the other three
    // bytes are not held.
    auto* wrapped = new TMemoryBuffer(6, given, 3);
    TOutputStream more(wrapped);
    EXPECT_EQ(wrapped->GetLength(), 3u);
    EXPECT_EQ(more.Seek(0, 2), 3);
    // Ten bytes from place 3 run past the six-byte block, so it grows to hold all 13.
    EXPECT_EQ(more.Write("0123456789", 10), 10);
    EXPECT_EQ(Written(more), "xyz0123456789");
}

TEST(StreamChain, PushAndPopFilterKeepsTheDevice) {
    TOutputStream out(new TMemoryBuffer(8));
    out.PutString("ab");
    TStreamBuffer* filter = new TStreamBuffer(0, nullptr, 0, 0);
    // Pushing answers 1 when a buffer is added, and 0 for null, which adds nothing.
    EXPECT_EQ(out.PushBuffer(filter), 1);
    EXPECT_EQ(out.PushBuffer(nullptr), 0);
    out.PutString("cd");
    EXPECT_EQ(out.PopBuffer(), filter);
    // PopBuffer leaves the popped filter to the caller to delete. The device beneath stays in
    // place and takes e.
    delete filter;
    out.PutString("e");
    EXPECT_EQ(Written(out), "abcde");
}
