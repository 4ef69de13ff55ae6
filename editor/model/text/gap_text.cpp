/*
 * Stores a text's characters in a gap buffer: the characters sit at both ends of one block, with
 * the unused slots between them at fGapStart, so edits near the last edit move few characters.
 * MoveGap shifts the gap to an edit before characters are written into it. Reallocate resizes the
 * block when the gap is too small, using the heap below kMappedBytes and a page mapping above it.
 * Readers reach the characters through CopyChars and GetCharPointer, which step over the gap, or
 * through GetBuffer, which first closes the gap at the end.
 */
#include "editor/model/text/text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "editor/foundation/text/string_utils.h"

namespace {

// The characters of a text of this many bytes or more live in a mapping of their own, which the
// system grows in place or moves without copying and whose untouched end takes no memory: a
// long text never holds its old block and a new one at once while it grows.
constexpr size_t kMappedBytes = size_t(1) << 20;

size_t MappedSize(size_t bytes) {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes map 8192.
    return (bytes + page - 1) / page * page;
}

}  // namespace

TGapText::TGapText(long capacity) { Init(nullptr, 0, std::max(capacity, 64L)); }

TGapText::TGapText(const unsigned short* s, long n) {
    if (s == nullptr)
        n = 0;
    else if (n < 0)
        n = SStringUtils::Strlen(s);
    Init(s, n, std::max(64L, n + 2));
}

TGapText::TGapText(const char* s, long n) {
    if (s == nullptr)
        n = 0;
    else if (n < 0)
        n = static_cast<long>(strlen(s));
    unsigned short* runes = n ? SStringUtils::Strdup(s, n, 0) : nullptr;
    long count = runes ? SStringUtils::Strlen(runes) : 0;
    Init(runes, count, std::max(64L, n + 2));
    delete[] runes;
}

TGapText::~TGapText() {
    if (fMapped)
        munmap(fChars, MappedSize(size_t(fCapacity) * sizeof(unsigned short)));
    else
        free(fChars);
}

void TGapText::Init(const unsigned short* s, long n, long capacity) {
    fCapacity = capacity;
    fChars = NewTerminatedChars(s, n, fCapacity, fLength);
    fGapStart = fLength;
    fGapSize = fCapacity - fLength;
}

void TGapText::MoveGap(long to) {
    // With the gap at 5 and of size 10, moving it to 2 carries the characters at 2 to 4 up to
    // slots 12 to 14.
    if (to < fGapStart)
        memmove(fChars + to + fGapSize, fChars + to, (fGapStart - to) * sizeof(unsigned short));
    else if (to > fGapStart)
        memmove(fChars + fGapStart, fChars + fGapStart + fGapSize, (to - fGapStart) * sizeof(unsigned short));
    fGapStart = to;
}

void TGapText::Reallocate(long capacity, long gapStart) {
    // The characters close up at the front, so that the block can change size in place.
    MoveGap(fLength);
    size_t bytes = size_t(capacity) * sizeof(unsigned short);
    size_t used = size_t(fLength) * sizeof(unsigned short);
    bool mapped = bytes >= kMappedBytes;
    void* chars = nullptr;
    // Each failure throws before fChars or any field changes, so the text keeps its old block.
    if (mapped && fMapped) {
        chars = mremap(fChars, MappedSize(size_t(fCapacity) * sizeof(unsigned short)), MappedSize(bytes), MREMAP_MAYMOVE);
        if (chars == MAP_FAILED)
            throw std::bad_alloc();
    } else if (mapped) {
        chars = mmap(nullptr, MappedSize(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (chars == MAP_FAILED)
            throw std::bad_alloc();
        if (fChars)
            memcpy(chars, fChars, used);
        free(fChars);
    } else if (fMapped) {
        chars = malloc(bytes);
        if (!chars)
            throw std::bad_alloc();
        memcpy(chars, fChars, used);
        munmap(fChars, MappedSize(size_t(fCapacity) * sizeof(unsigned short)));
    } else {
        chars = realloc(fChars, bytes);
        if (!chars)
            throw std::bad_alloc();
    }
    fChars = static_cast<unsigned short*>(chars);
    fMapped = mapped;
    fCapacity = capacity;
    fGapSize = capacity - fLength;
    // The gap first reopens after every character, then moves to gapStart, capped at the length.
    MoveGap(std::min(gapStart, fLength));
}

void TGapText::ShrinkIfSparse() {
    // A capacity of 1000 holding 150 shrinks to 501.
    if (fLength < fCapacity / 5)
        Reallocate(std::max(fCapacity / 2 + 1, fLength), fGapStart);
}

void TGapText::CopyChars(unsigned short* dst, long start, long end) const {
    // The part before the gap is read in place and the rest from past it. With the gap at 5 and of
    // size 10, offsets 3 to 8 take 3 and 4 directly and take 5 to 7 from slots 15 to 17.
    long before = std::clamp(fGapStart - start, 0L, end - start);
    if (before > 0)
        memcpy(dst, fChars + start, before * sizeof(unsigned short));
    if (end - start > before)
        memcpy(dst + before, fChars + start + before + fGapSize, (end - start - before) * sizeof(unsigned short));
}

bool TGapText::SettleReplace(long& start, long& end, const unsigned short* src, long& count) const {
    if (end > fLength || start < 0 || end < start)
        return false;
    // The last slot is never replaced. With a length of 6, an end of 6 becomes 5, and a start of 6
    // is then refused.
    if (end == fLength)
        --end;
    if (end < start)
        return false;
    if (count < 0)
        count = src ? SStringUtils::Strlen(src) : 0;
    return count != 0 || start != end;
}

void TGapText::Replace(long start, long end, const unsigned short* src, long count) {
    if (!SettleReplace(start, end, src, count))
        return;
    long delta = count - (end - start);
    // The strict less-than keeps at least one slot of gap after the edit.
    if (fChars && delta < fGapSize) {
        MoveGap(start);
    } else {
        Reallocate(GrowCapacity(fCapacity + delta), start);
    }
    // The removed characters join the gap.
    fGapSize += end - start;
    fLength -= end - start;
    if (count && src)
        memcpy(fChars + start, src, count * sizeof(unsigned short));
    else if (count)
        std::fill(fChars + start, fChars + start + count, 0);
    fGapStart = start + count;
    fGapSize -= count;
    fLength += count;
    ShrinkIfSparse();
}

void TGapText::ReplaceFromText(long start, long end, const TText* src, long from, long to) {
    from = std::max(from, 0L);
    if (to >= src->GetLength())
        to = src->GetLength() - 1;
    if (end > fLength || start < 0 || end < start || (start == end && from >= to))
        return;
    std::vector<unsigned short> chars(std::max(to - from, 0L));
    if (!chars.empty())
        src->CopyChars(chars.data(), from, to);
    TGapText::Replace(start, end, chars.data(), static_cast<long>(chars.size()));
}

void TGapText::InsertChar(long offset, unsigned short ch) {
    // Unlike Replace, an offset equal to the length is accepted here.
    if (offset < 0 || offset > fLength)
        return;
    // The block grows while at most one gap slot is left, so one slot still remains after the
    // insertion.
    if (fChars == nullptr || fGapSize <= 1)
        Reallocate(GrowCapacity(fCapacity + 1), std::max(fLength - 1, 0L));
    MoveGap(offset);
    fChars[offset] = ch;
    ++fGapStart;
    --fGapSize;
    ++fLength;
}

const unsigned short* TGapText::GetBuffer() {
    // Closes the gap at the end so that the characters are contiguous; a later edit may move the
    // gap or the block again.
    MoveGap(fLength);
    return fChars;
}

const unsigned short* TGapText::GetCharPointer(unsigned short** block, long start, long end) {
    if (end > fLength || start < 0 || end < start)
        return nullptr;
    if (end <= fGapStart)
        return fChars + start;
    if (start > fGapStart)
        return fChars + start + fGapSize;
    // A range that crosses the gap is copied into a new *block, and the block *block held before
    // is freed.
    free(*block);
    *block = static_cast<unsigned short*>(malloc((end - start) * 2 + 40));
    CopyChars(*block, start, end);
    return *block;
}

long TGapText::FindParaBreakBefore(long offset) const {
    for (long i = std::min(offset, fLength) - 1; i >= 0; --i)
        if (IsParaSeparator(GetChar(i)))
            return i;
    return -1;
}

long TGapText::FindParaBreakAfter(long offset) const {
    for (long i = std::max(offset, 0L); i < fLength; ++i)
        if (IsParaSeparator(GetChar(i)))
            return i;
    return fLength;
}

void TGapText::ConvertLineEnds() {
    // A CR loses an LF right after it. A CR at the start, or after another CR, becomes LF, and a
    // CR still before it is removed: "a\r\rb" ends as "a\nb" and "a\r\nb" as "a\rb". The last two
    // slots are not examined.
    bool afterLineEnd = true;
    for (long i = 0; i <= fLength - 3; ++i) {
        unsigned short c = GetChar(i);
        if (c != 13) {
            afterLineEnd = false;
            continue;
        }
        if (GetChar(i + 1) == 10)
            Replace(i + 1, i + 2, nullptr, 0);
        if (afterLineEnd) {
            unsigned short lf = 10;
            Replace(i, i + 1, &lf, 1);
            if (i > 0 && GetChar(i - 1) == 13) {
                Replace(i - 1, i, nullptr, 0);
                --i;
            }
        }
        afterLineEnd = true;
    }
}
