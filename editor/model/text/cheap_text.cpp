/*
 * Keeps the characters in one malloc block, with the text at its front. Each Replace shifts the
 * tail with memmove. It grows the block before an edit that would bring the length up to the
 * capacity, and halves the block once it is under a fifth full.
 */
#include "editor/model/text/cheap_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor/foundation/text/string_utils.h"

TCheapText::TCheapText(long capacity) { Init(nullptr, 0, capacity ? capacity : 6); }

TCheapText::TCheapText(const char* s, long n) {
    if (s == nullptr)
        n = 0;
    else if (n < 0)
        n = static_cast<long>(strlen(s));
    // Converted straight into the text's own storage; a zero among the bytes ends the text.
    fCapacity = std::max(n / 5 * 6 + 6, n + 2);
    fChars = static_cast<unsigned short*>(malloc(fCapacity * sizeof(unsigned short)));
    long count = 0;
    if (n) {
        SStringUtils::Strdup(fChars, s, n, 0);
        count = SStringUtils::Strlen(fChars);
    }
    fChars[count] = 0;
    fLength = count + 1;
}

TCheapText::TCheapText(const unsigned short* s, long n) {
    if (s == nullptr)
        n = 0;
    else if (n < 0)
        n = SStringUtils::Strlen(s);
    Init(s, n, std::max(n / 5 * 6 + 6, n + 2));
}

TCheapText::~TCheapText() { free(fChars); }

void TCheapText::Init(const unsigned short* s, long n, long capacity) {
    fCapacity = capacity;
    fChars = NewTerminatedChars(s, n, fCapacity, fLength);
}

void TCheapText::CopyChars(unsigned short* dst, long start, long end) const {
    if (end > start)
        memcpy(dst, fChars + start, (end - start) * sizeof(unsigned short));
}

void TCheapText::Replace(long start, long end, const unsigned short* src, long count) {
    if (count < 0)
        count = src ? SStringUtils::Strlen(src) : 0;
    long delta = count - (end - start);
    if (fChars == nullptr || fLength + delta >= fCapacity) {
        fCapacity = GrowCapacity(fCapacity + delta);
        fChars = static_cast<unsigned short*>(realloc(fChars, fCapacity * sizeof(unsigned short)));
    }
    // The tail from end moves, in place, to just past where the new characters go, before they are
    // written. This works for edits that grow and for edits that shrink.
    memmove(fChars + start + count, fChars + end, (fLength - end) * sizeof(unsigned short));
    if (count)
        memcpy(fChars + start, src, count * sizeof(unsigned short));
    fLength += delta;
    // A capacity of 100 with 15 left becomes 50; it never drops below the length.
    if (fLength < fCapacity / 5) {
        fCapacity = std::max(fCapacity / 2, fLength);
        fChars = static_cast<unsigned short*>(realloc(fChars, fCapacity * sizeof(unsigned short)));
    }
}

void TCheapText::ReplaceFromText(long start, long end, const TText* src, long from, long to) {
    // The range goes through a copy first, so src may be this very text even though Replace moves
    // its characters. A reversed range gives an empty copy and only deletes.
    std::vector<unsigned short> chars(std::max(to - from, 0L));
    if (!chars.empty())
        src->CopyChars(chars.data(), from, to);
    Replace(start, end, chars.data(), static_cast<long>(chars.size()));
}
