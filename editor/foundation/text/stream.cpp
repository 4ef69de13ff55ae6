/*
 * Streams sit over a chain of buffers whose top is `buffer`. Reads and writes go to the top,
 * PushBuffer stacks a filter over it, and PopBuffer takes it off. Each call passes through Accept,
 * which refuses it unless the state word is good, and a -1 from the buffer sets an end or error
 * state. Seek, PushBuffer, PopBuffer and SetState set the state afresh. An input stream flushes
 * its tied output stream before each read.
 */
#include "editor/foundation/text/stream.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/foundation/text/string_utils.h"

// ---- TStream

TStream::TStream(TStreamBuffer* newTop) : buffer(nullptr), state(kStreamNoBuffer) { PushBuffer(newTop); }

TStream::~TStream() {
    if (buffer) {
        buffer->Sync();
        delete buffer;
    }
}

bool TStream::Accept() {
    if (state == kStreamGood)
        return true;
    // A not-open state 2 becomes the error state 3 and the no-buffer state 4 becomes 5, while the
    // end state 1 stays as it is.
    state |= 1;
    return false;
}

// The state is replaced, not merged, so a push or pop forgets any earlier failure.
void TStream::StateFromTop() {
    if (!buffer)
        state = kStreamNoBuffer;
    else
        state = buffer->IsOpen() ? kStreamGood : kStreamNotOpen;
}

int TStream::PushBuffer(TStreamBuffer* newTop) {
    if (!newTop)
        return 0;
    TStreamBuffer* old = buffer;
    buffer = newTop;
    // A first buffer keeps what it holds (a text wrapped for reading); a filter over an old top
    // starts empty at the old top's offset.
    if (old)
        newTop->SetNext(old);
    StateFromTop();
    return 1;
}

TStreamBuffer* TStream::PopBuffer() {
    if (!buffer)
        return nullptr;
    // FinishOutput runs while the top still has its next buffer, so a filter's closing bytes, such
    // as the encoder's escape, reach the buffer below.
    TStreamBuffer* top = buffer;
    top->FinishOutput();
    buffer = top->TakeNext();
    top->Sync();
    StateFromTop();
    return top;
}

int32_t TStream::Seek(int32_t offset, int whence) {
    if (state == kStreamNoBuffer)
        return -1;
    if (!buffer) {
        state = kStreamEnd;
        return -1;
    }
    // A successful seek resets the state to good, which is how a failed stream is brought back
    // into use.
    int32_t answer = buffer->Seek(offset, whence);
    state = answer == -1 ? kStreamEnd : kStreamGood;
    return answer;
}

int32_t TStream::GetPosition() const { return buffer ? buffer->GetOffset() : -1; }

int TStream::GetOpenError() const { return buffer ? buffer->openError : 0; }

// ---- TInputStream

TInputStream::TInputStream() : TStream(nullptr), tie(nullptr) {}

TInputStream::TInputStream(TStreamBuffer* newTop, TOutputStream* newTie) : TStream(newTop), tie(newTie) {}

TOutputStream* TInputStream::SetTie(TOutputStream* newTie) {
    TOutputStream* old = tie;
    tie = newTie;
    return old;
}

// The tie is flushed so that output written to it reaches its buffer before this stream waits on
// input.
bool TInputStream::AcceptRead() {
    if (!Accept())
        return false;
    if (tie)
        tie->Flush();
    return true;
}

int TInputStream::GetChar() {
    if (!AcceptRead())
        return -1;
    int c = buffer->GetChar();
    // An end of input sets the error state here, while SkipWhitespace, GetLine and a finished Scan
    // set the end state.
    if (c == -1)
        state = kStreamError;
    return c;
}

int TInputStream::PeekChar() {
    if (!AcceptRead())
        return -1;
    int c = buffer->PeekChar();
    if (c == -1)
        state = kStreamError;
    return c;
}

void TInputStream::UngetChar(int c) {
    if (Accept())
        buffer->PutBack(c);
}

void TInputStream::SkipWhitespace() {
    if (!AcceptRead())
        return;
    int c = buffer->PeekChar();
    // Runes above 255 stop the skip, because isspace takes only unsigned char values and EOF.
    while (c != -1 && c < 256 && std::isspace(c))
        c = buffer->AdvanceAndPeek();
    if (c == -1)
        state = kStreamEnd;
}

template <typename T>
int TInputStream::ReadInto(T* area, int count) {
    if (!AcceptRead())
        return -1;
    int got = buffer->Read(area, count);
    // A short read still answers the count it got, but it marks the error.
    if (got < count)
        state = kStreamError;
    return got;
}

int TInputStream::Read(char* area, int count) { return ReadInto(area, count); }

int TInputStream::Read(unsigned short* area, int count) { return ReadInto(area, count); }

// At most size - 1 characters are consumed, and the delimiter counts among them. Example: with
// size 4, input "ab\ncd", delimiter '\n' and keep 0, the area gets "ab", 3 is answered and "cd" is
// left unread. Runes keep only their low byte.
int TInputStream::GetLine(char* area, int size, int delimiter, int keep) {
    if (area && size > 0)
        area[0] = 0;
    if (!AcceptRead() || !area || size < 2)
        return 0;
    int stored = 0;
    int consumed = 0;
    while (consumed < size - 1) {
        int c = buffer->GetChar();
        if (c == -1) {
            state = kStreamEnd;
            break;
        }
        ++consumed;
        if (c == delimiter) {
            if (keep)
                area[stored++] = static_cast<char>(c);
            break;
        }
        area[stored++] = static_cast<char>(c);
    }
    area[stored] = 0;
    return consumed;
}

uint32_t TInputStream::ReadValue(int count, bool bigEndian) {
    // A count outside 1 to 4 answers 0 and leaves the state alone.
    if (!AcceptRead() || count < 1 || count > 4)
        return 0;
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        int c = buffer->GetChar();
        if (c == -1) {
            state = kStreamError;
            return 0;
        }
        uint32_t byte = static_cast<uint32_t>(c & 0xFF);
        // Example: the bytes 12 34 give 0x1234 big-endian and 0x3412 little-endian.
        value = bigEndian ? (value << 8) | byte : value | byte << (8 * i);
    }
    return value;
}

uint32_t TInputStream::ReadBigEndian(int count) { return ReadValue(count, true); }

uint32_t TInputStream::ReadBinary(int count) { return ReadValue(count, false); }

namespace {
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
}

// Skips whitespace, then parses one value starting at the peeked character, leaving the first
// character after it unread.
void TInputStream::Scan(int type, void* area) {
    SkipWhitespace();
    if (!Accept())
        return;
    int c = buffer->PeekChar();
    if (c == -1) {
        state = kStreamError;
        return;
    }
    switch (type) {
    case kTypeChar:
    case kTypeUChar:
        *static_cast<char*>(area) = static_cast<char>(c);
        c = buffer->AdvanceAndPeek();
        break;
    case kTypeShort: case kTypeUShort: case kTypeInt: case kTypeUInt: case kTypeLong: case kTypeULong: {
        bool negative = false;
        if (c == '+' || c == '-') {
            negative = c == '-';
            c = buffer->AdvanceAndPeek();
        }
        // A sign with no digit after it is consumed, yet it still fails as a number without
        // digits.
        if (!IsDigit(c)) {
            state = kStreamNotOpen;
            return;
        }
        uint32_t magnitude = 0;
        while (IsDigit(c)) {
            // The magnitude wraps modulo 2^32 on overflow.
            magnitude = magnitude * 10 + static_cast<uint32_t>(c - '0');
            c = buffer->AdvanceAndPeek();
        }
        bool isSigned = type == kTypeShort || type == kTypeInt || type == kTypeLong;
        // The sign is ignored for unsigned types, so "-5" stores 5. For kTypeShort, "-12" gives
        // 0xFFFFFFF4, which is stored as 0xFFF4.
        uint32_t value = isSigned && negative ? 0u - magnitude : magnitude;
        if (type == kTypeShort || type == kTypeUShort)
            *static_cast<uint16_t*>(area) = static_cast<uint16_t>(value);
        else
            *static_cast<uint32_t*>(area) = value;
        break;
    }
    case kTypeFloat:
    case kTypeDouble: {
        char text[512];
        int length = 0;
        // Characters beyond 511 are consumed but not kept, so the text always stays terminated
        // within the area.
        auto take = [&]() {
            if (length < 511)
                text[length++] = static_cast<char>(c);
            c = buffer->AdvanceAndPeek();
        };
        if (c == '+' || c == '-')
            take();
        while (IsDigit(c))
            take();
        if (c == '.') {
            take();
            while (IsDigit(c))
                take();
        }
        if (c == 'e' || c == 'E') {
            take();
            // An exponent mark at the end of input fails the value, while a mark followed by no
            // digits is passed on to atof.
            if (c == -1) {
                state = kStreamNotOpen;
                return;
            }
            if (c == '+' || c == '-')
                take();
            while (IsDigit(c))
                take();
        }
        text[length] = 0;
        if (type == kTypeFloat)
            *static_cast<float*>(area) = static_cast<float>(std::atof(text));
        else
            *static_cast<double*>(area) = std::atof(text);
        break;
    }
    case kTypeString:
    case kTypeUString: {
        char* out = static_cast<char*>(area);
        while (c != -1 && !(c < 256 && std::isspace(c))) {
            *out++ = static_cast<char>(c);
            c = buffer->AdvanceAndPeek();
        }
        *out = 0;
        break;
    }
    default:
        return;
    }
    // Reaching the end of input right after a value still stores the value, but it sets the end
    // state, so the next call is refused.
    if (c == -1)
        state = kStreamEnd;
}

// ---- TOutputStream

TOutputStream::TOutputStream() : TStream(nullptr) {}

TOutputStream::TOutputStream(TStreamBuffer* newTop) : TStream(newTop) {}

int32_t TOutputStream::Seek(int32_t offset, int whence) {
    // Pending output is flushed first so that it lands at the old position.
    Flush();
    return TStream::Seek(offset, whence);
}

int TOutputStream::PutChar(int c) {
    if (!Accept())
        return -1;
    // The buffer's answer is passed on, and a -1 here leaves the state unchanged.
    return buffer->PutChar(c);
}

int TOutputStream::PutByte(int c) {
    if (!Accept())
        return 0;
    // Only the low byte is written. The call answers 1 on success and 0 on failure.
    return buffer->PutChar(c & 0xFF) == -1 ? 0 : 1;
}

int TOutputStream::PutString(const char* text) {
    return text ? Write(text, static_cast<int>(std::strlen(text))) : 0;
}

int TOutputStream::Write(const char* bytes, int count) {
    if (!Accept())
        return 0;
    int written = buffer->Write(bytes, count);
    if (written < count)
        state = kStreamError;
    return written < 0 ? 0 : written;
}

int TOutputStream::Write(const unsigned short* runes, unsigned long count) {
    // This form writes even after an earlier failure; only a missing chain refuses it.
    if (!buffer) {
        state |= 1;
        return 0;
    }
    if (count == 0)
        count = SStringUtils::Strlen(runes);
    int written = buffer->Write(runes, static_cast<int>(count));
    if (written < static_cast<int>(count))
        state = kStreamError;
    return written < 0 ? 0 : written;
}

int TOutputStream::WriteBigEndian(uint32_t value, int count) {
    if (!Accept() || count < 1 || count > 4)
        return 0;
    char bytes[4];
    // Example: the value 0x0A0B0C with count 2 writes 0B 0C, and bytes beyond the count are
    // dropped.
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(value >> (8 * (count - 1 - i)));
    return Write(bytes, count);
}

int TOutputStream::WriteLittleEndian(uint32_t value, int count) {
    if (!Accept() || count < 1 || count > 4)
        return 0;
    char bytes[4];
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return Write(bytes, count);
}

int TOutputStream::Printf(const char* format, ...) {
    char area[512];
    va_list args;
    va_start(args, format);
    // vsnprintf answers the full length it wanted, so a length above 511 means the 512-byte area
    // was cut.
    int length = std::vsnprintf(area, sizeof area, format, args);
    va_end(args);
    // A result that does not fit is dropped whole rather than cut.
    if (length < 0 || length > 511)
        return 0;
    return Write(area, length);
}

void TOutputStream::Print(int type, intptr_t value) {
    // Integers are cut to 32 bits before printing, so kTypeLong and kTypeULong print only the low
    // word.
    int32_t word = static_cast<int32_t>(value);
    switch (type) {
    case kTypeChar:
    case kTypeUChar:
        if (!Accept())
            return;
        if (buffer->PutChar(word) == -1)
            state = kStreamError;
        break;
    case kTypeShort: case kTypeInt: Printf("%d", word); break;
    case kTypeUShort: case kTypeUInt: Printf("%u", static_cast<uint32_t>(word)); break;
    case kTypeLong: Printf("%ld", static_cast<long>(word)); break;
    case kTypeULong: Printf("%lu", static_cast<unsigned long>(static_cast<uint32_t>(word))); break;
    case kTypeFloat: Printf("%lg", static_cast<double>(*reinterpret_cast<const float*>(value))); break;
    case kTypeDouble: Printf("%lg", *reinterpret_cast<const double*>(value)); break;
    case kTypeString:
    case kTypeUString: {
        const char* text = reinterpret_cast<const char*>(value);
        if (text && *text)
            PutString(text);
        break;
    }
    default:
        // An unknown type is reported on standard output, and the stream is left untouched.
        std::printf("TOutputStream::Print: unknown type %d\n", type);
        break;
    }
}

int TOutputStream::Flush() {
    if (!Accept())
        return -1;
    // Overflow(-1) asks the top buffer to flush, and a -1 answer marks the error state.
    int answer = buffer->Overflow(-1);
    if (answer == -1)
        state = kStreamError;
    return answer;
}
