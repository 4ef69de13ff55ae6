// Reads the input through the charset encoder into runes and writes them back through it; the
// first byte picks the charset (low 4 bits) and raw double-byte output (bit 4).

#include <vector>

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/tests/script_stand_in.h"
#include "testing/fuzz_entry.h"

namespace encoder_buffer_fuzz {

// Every charset the encoder knows, the old Shift_JIS code 2 and two it does not.
constexpr int kCharsets[16] = {kLatinCharset,
                               kJISCharset,
                               kShiftJISCharset,
                               kEUCJPCharset,
                               kEUCKRCharset,
                               kBig5Charset,
                               kTradChineseCharset,
                               kGB2312Charset,
                               2,
                               kNoCharset,
                               0,
                               kJISCharset,
                               kEUCJPCharset,
                               kUTF8Charset,
                               kShiftJISCharset,
                               kEUCJPCharset};

// The runes of the bytes; `peek` looks at each one first, as the tokenizer does.
std::vector<int> Read(const uint8_t* bytes, size_t count, int charset, bool peek) {
    TInputStream in(new TMemoryBuffer(static_cast<int>(count) + 2, nullptr, 0));
    auto* memory = static_cast<TMemoryBuffer*>(in.buffer);
    memory->Write(reinterpret_cast<const char*>(bytes), static_cast<int>(count));
    memory->Rewind();
    in.PushBuffer(new TEncoderBuffer(charset));
    std::vector<int> runes;
    for (;;) {
        if (peek)
            in.PeekChar();
        int c = in.GetChar();
        if (c == -1)
            break;
        runes.push_back(c);
    }
    delete in.PopBuffer();
    return runes;
}

void Write(const std::vector<int>& runes, int charset) {
    TOutputStream out(new TMemoryBuffer(64));
    out.PushBuffer(new TEncoderBuffer(charset));
    for (int rune : runes)
        out.PutChar(rune);
    delete out.PopBuffer();
}

int FuzzOne(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int charset = kCharsets[data[0] & 15];
    const int raw = ScriptStandIn().GetRawDoubleByte();
    TStandInCharset current(charset);
    ScriptStandIn().SetRawDoubleByte((data[0] >> 4) & 1);
    Read(data + 1, size - 1, charset, true);
    Write(Read(data + 1, size - 1, charset, false), charset);
    ScriptStandIn().SetRawDoubleByte(raw);
    return 0;
}

FUZZ_ENTRY("encoder_buffer");

}  // namespace encoder_buffer_fuzz
