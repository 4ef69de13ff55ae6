#pragma once
// Streams: a state word over the top of a buffer chain. Streams never throw; a failure is
// recorded in the state word and every later call is refused until a Seek clears it.

#include <cstdint>

#include "editor/foundation/text/stream_buffer.h"

// State words.
enum {
    kStreamGood = 0,
    kStreamEnd = 1,        // end of input, or a failed Seek
    kStreamNotOpen = 2,    // top buffer not open, or a number without digits
    kStreamError = 3,      // read or write error
    kStreamNoBuffer = 4
};

// Type codes of TOutputStream::Print and TInputStream::Scan.
enum {
    kTypeChar, kTypeUChar, kTypeShort, kTypeUShort, kTypeInt, kTypeUInt, kTypeLong, kTypeULong,
    kTypeFloat, kTypeDouble, kTypeString, kTypeUString
};

class TStream {
public:
    explicit TStream(TStreamBuffer* buffer = nullptr);
    virtual ~TStream();
    virtual int32_t Seek(int32_t offset, int whence);

    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    int PushBuffer(TStreamBuffer* newTop);
    // The caller deletes the answered buffer.
    TStreamBuffer* PopBuffer();
    int32_t GetPosition() const;
    int GetOpenError() const;
    void SetState(int newState) { state = newState; }

    TStreamBuffer* buffer;
    int state;

protected:
    // True when the call may go on; otherwise marks the refusal in the state word.
    bool Accept();
    void StateFromTop();
};

class TOutputStream;

class TInputStream : public TStream {
public:
    TInputStream();
    explicit TInputStream(TStreamBuffer* buffer, TOutputStream* tie = nullptr);

    virtual int GetChar();
    TOutputStream* SetTie(TOutputStream* newTie);
    int PeekChar();
    void UngetChar(int c);
    void SkipWhitespace();
    int Read(char* area, int count);
    int Read(unsigned short* area, int count);
    int GetLine(char* area, int size, int delimiter, int keep);
    uint32_t ReadBigEndian(int count);
    uint32_t ReadBinary(int count);
    void Scan(int type, void* area);

private:
    bool AcceptRead();
    template <typename T>
    int ReadInto(T* area, int count);
    uint32_t ReadValue(int count, bool bigEndian);
    TOutputStream* tie;
};

class TOutputStream : public TStream {
public:
    TOutputStream();
    explicit TOutputStream(TStreamBuffer* buffer);

    int32_t Seek(int32_t offset, int whence) override;

    int PutChar(int c);
    int PutByte(int c);
    int PutString(const char* text);
    int Write(const char* bytes, int count);
    // count 0: the whole zero-terminated rune string.
    int Write(const unsigned short* runes, unsigned long count);
    int WriteBigEndian(uint32_t value, int count);
    int WriteLittleEndian(uint32_t value, int count);
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // value: the character or integer itself, the address of the float or double, or the text.
    void Print(int type, intptr_t value);
    int Flush();
};
