#pragma once
// The character set pages are read and written in, and its switch by a META CONTENT-TYPE.

#include <cstdint>

#include "site/Kernel/brevane_api.h"

class TInputStream;

inline namespace brevane {

// The code the editor's current character set gives pages (asked of "Tessary"): Japanese 4,
// Korean 7, traditional Chinese 8, simplified Chinese 10, any other 1. It becomes current.
BREVANE_API int32_t BeginPageCharset();

// What a META CONTENT-TYPE asks of the decoding: the new code is current when it answers.
struct TCharsetSwitch {
    int endDecoding;    // the old code was a double-byte one
    int beginDecoding;  // a decoding for the new code follows
    int32_t code;
};
BREVANE_API TCharsetSwitch SwitchCharset(const char* content);

// The decoders put on a page's input: only those are taken off again, so a page that ends a
// decoding it never began keeps its file buffer.
class BREVANE_API TPageDecoding {
public:
    TPageDecoding() = default;
    TPageDecoding(const TPageDecoding&) = delete;
    TPageDecoding& operator=(const TPageDecoding&) = delete;
    ~TPageDecoding() { EndAll(); }

    void Begin(TInputStream* input, int32_t code);
    void End();
    void EndAll();

private:
    TInputStream* fInput = nullptr;
    int fDepth = 0;
};

}  // namespace brevane
