// Decodes the input as text of a code page (the first byte picks it), encodes what came out
// back into it, and decodes each double-byte character code of the input as the width calls do.

#include <QString>

#include <iterator>

#include "platform/win32/src/code_page.h"
#include "testing/fuzz_entry.h"

namespace code_page_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const int kCodePages[] = {1252, 932, 936, 949, 950, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 874};
    const int codePage = kCodePages[data[0] % std::size(kCodePages)];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t count = static_cast<int32_t>(size - 1);

    QString decoded;
    int32_t covered = 0;
    for (const DecodedChar& c : DecodeText(codePage, text, count)) {
        // Every character stands for bytes of the input, in order and none twice.
        if (c.start != covered || c.length < 1 || c.start + c.length > count)
            __builtin_trap();
        covered = c.start + c.length;
        decoded += QString::fromUcs4(&c.code, 1);
    }
    if (covered != count)
        __builtin_trap();
    (void)EncodeText(codePage, decoded);
    for (int32_t i = 0; i + 1 < count; i += 2)
        (void)DecodeCharCode(codePage, UINT(uint8_t(text[i])) << 8 | uint8_t(text[i + 1]));
    return 0;
}

FUZZ_ENTRY("code_page");

}  // namespace code_page_fuzz
