/*
 * Holds its characters in one contiguous block, so GetBuffer hands out the storage itself. Every
 * edit goes through Replace, which InsertChar also uses for a single character.
 */
#pragma once
// TCheapText: a plain growable array of 16-bit characters for small, short-lived texts (parse
// buffers, attribute values, labels). Callers pass valid ranges.

#include "editor/model/text/text.h"

class TCheapText : public TText {
public:
    explicit TCheapText(long capacity);
    TCheapText(const char* s, long n);
    TCheapText(const unsigned short* s, long n);
    ~TCheapText() override;
    TCheapText(const TCheapText&) = delete;
    TCheapText& operator=(const TCheapText&) = delete;

    long GetClassID() const override { return 4; }
    // Points into the storage, so any later edit may move the block and leave this pointer stale.
    const unsigned short* GetBuffer() override { return fChars; }
    void InsertChar(long offset, unsigned short ch) override { Replace(offset, offset, &ch, 1); }
    long GetLength() const override { return fLength; }
    TTextIter* NewIterator(long start, long end) override;
    unsigned short GetChar(long offset) const override { return offset < 0 || offset >= fLength ? 0 : fChars[offset]; }
    // A new empty text of the same kind; a capacity of 0 gives 6 slots.
    TText* NewText(long capacity) const override { return new TCheapText(capacity); }
    void CopyChars(unsigned short* dst, long start, long end) const override;
    void Replace(long start, long end, const unsigned short* src, long count) override;
    void ReplaceFromText(long start, long end, const TText* src, long from, long to) override;

    long GetCapacity() const { return fCapacity; }

private:
    void Init(const unsigned short* s, long n, long capacity);

    // The char constructor counts the zero it writes after the characters, so "ab" gets a length
    // of 3.
    long fLength = 0;
    long fCapacity = 0;
    unsigned short* fChars = nullptr;
};
