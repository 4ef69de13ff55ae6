#pragma once
// A link of a stream's buffer chain. The bottom buffer talks to a device; buffers above it are
// filters (character mode) that see every character on its way.

#include <cstdint>

class TStreamBuffer {
public:
    TStreamBuffer();
    // With storage: SetStorage of the same values; without: only records the size.
    TStreamBuffer(int size, char* storage, int readLength, int external);
    // Frees its own storage (unless external) and deletes the rest of the chain.
    virtual ~TStreamBuffer();

    TStreamBuffer(const TStreamBuffer&) = delete;
    TStreamBuffer& operator=(const TStreamBuffer&) = delete;

    virtual void PutBack(int c);
    virtual int Underflow();
    virtual int Overflow(int c);
    virtual void Sync();
    virtual int IsOpen();
    virtual int DoGetChar();
    virtual int DoAdvanceAndPeek();
    virtual int DoPeekChar();
    virtual int DoPutChar(int c);
    virtual int ReadRaw(char* area, int count);
    virtual int WriteRaw(const char* bytes, int count);
    virtual void SyncDevice();
    virtual int32_t SeekRaw(int32_t offset, int whence);
    // Writes what a filter still owes its next buffer; called before it leaves the chain.
    virtual void FinishOutput();

    void SetStorage(int size, char* storage, int readLength, int external);
    int GetChar();
    int PeekChar();
    int AdvanceAndPeek();
    int PutChar(int value);
    int Read(char* area, int count);
    int Read(unsigned short* area, int count);
    int Write(const char* bytes, int count);
    int Write(const unsigned short* runes, int count);
    // A memory buffer moves over all it holds.
    virtual int32_t Seek(int32_t offset, int whence);
    // Stream offset of the current byte; a filter answers its device's.
    int32_t GetOffset() const;

    void SetNext(TStreamBuffer* buffer);
    TStreamBuffer* TakeNext();
    TStreamBuffer* GetNext() const { return next; }

protected:
    void AllocateIfNeeded();
    void EmptyStorage() { readLimit = position = start; }

    TStreamBuffer* next;
    char* start;
    char* readLimit;
    char* storageEnd;
    char* position;
    int32_t baseOffset;
    int externalStorage;

public:
    int openError;

protected:
    int size;
    int characterMode;
};
