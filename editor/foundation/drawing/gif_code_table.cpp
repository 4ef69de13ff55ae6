#include "editor/foundation/drawing/gif_code_table.h"

void TGifCodeTable::Reset(unsigned char rootSize)
{
    entries.reset();
    copies.reset();
    lastRun = nullptr;
    stack.reset();
    clearCode = -1;
    endCode = -1;
    oldCode = -1;
    // Root size 12 would make the clear code 4096, past the tables.
    if (rootSize > kWidestCode - 1)
        throw kThrownUnsupportedOrOutOfRange;

    rootCodeSize = rootSize;
    clearCode = 1 << rootSize;
    endCode = clearCode + 1;
    nextCode = clearCode + 2;
    // Left uncleared: Decode reads only the entries written since the last reset or clear code.
    entries.reset(new TEntry[kEntries]);
    copies.reset(new const uint8_t*[kEntries]());
    stack.reset(new uint8_t[kEntries]);
    for (int32_t i = 0; i < clearCode; i++) {
        entries[i] = {0, 1, uint8_t(i)};
        copies[i] = &kRootBytes[size_t(i)];
    }
    SetCodeSize(rootCodeSize + 1);
}
