// The code pages of the character sets, decoded with iconv: text reaches the layer as bytes and
// is drawn as Unicode.

#include "platform/win32/src/code_page.h"

#include <QList>

#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// Each CodePage handles one code page number. It opens an iconv converter to UTF-32LE once and
// fills a 256-entry table for single bytes at construction. It converts byte pairs only when they
// are first asked for, then keeps them in fCache.
class CodePage {
public:
    explicit CodePage(int number) : fNumber(number) {
        char name[16];
        // The iconv name is "CP" followed by the number, e.g. "CP932". When iconv_open fails it
        // returns iconv_t(-1), which Convert and the destructor both test for.
        std::snprintf(name, sizeof name, "CP%d", number);
        fConverter = iconv_open("UTF-32LE", name);
        for (int b = 0; b < 256; ++b) {
            unsigned char byte = static_cast<unsigned char>(b);
            // A lead byte alone is not a character, so its table entry is U+FFFD. DecodeText reads
            // that entry only for a lead byte that is the last byte of the text.
            fSingle[b] = IsLead(byte) ? 0xFFFD : Convert(&byte, 1);
        }
    }
    ~CodePage() {
        if (fConverter != iconv_t(-1))
            iconv_close(fConverter);
    }

    bool IsDoubleByte() const { return fNumber == 932 || fNumber == 936 || fNumber == 949 || fNumber == 950; }

    bool IsLead(unsigned char b) const {
        // In code page 932 the lead bytes are 0x81–0x9F and 0xE0–0xFC. The other double-byte pages
        // use 0x81–0xFE, and the single-byte pages have none.
        if (fNumber == 932)
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        return IsDoubleByte() && b >= 0x81 && b <= 0xFE;
    }

    char32_t Single(unsigned char b) const { return fSingle[b]; }

    char32_t Double(unsigned char lead, unsigned char trail) {
        // Lead and trail form one key, e.g. lead 0x82 and trail 0xA0 give 0x82A0.
        uint16_t key = uint16_t(lead << 8 | trail);
        auto found = fCache.find(key);
        if (found != fCache.end())
            return found->second;
        unsigned char bytes[2] = {lead, trail};
        char32_t code = Convert(bytes, 2);
        fCache.emplace(key, code);
        return code;
    }

private:
    char32_t Convert(const unsigned char* bytes, size_t count) {
        if (fConverter == iconv_t(-1))
            return count == 1 && bytes[0] < 0x80 ? bytes[0] : 0xFFFD;
        char in[2];
        std::memcpy(in, bytes, count);
        char out[8];
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = count, outLeft = sizeof out;
        // This resets the converter's shift state, so a pair that failed before cannot change how
        // the next one converts.
        iconv(fConverter, nullptr, nullptr, nullptr, nullptr);
        // A single character fills 4 of the 8 output bytes, which leaves outLeft at 4. Any other
        // amount of output, or a failed or incomplete conversion, goes to the fallback.
        if (iconv(fConverter, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || outLeft != 4) {
            // Bytes the code page leaves undefined stand for the control characters of their
            // value in the single-byte pages, as the original platform maps them.
            return count == 1 && !IsDoubleByte() ? char32_t(bytes[0]) : char32_t(0xFFFD);
        }
        uint32_t code;
        std::memcpy(&code, out, 4);
        return char32_t(code);
    }

    int fNumber;
    iconv_t fConverter;
    char32_t fSingle[256];
    std::unordered_map<uint16_t, char32_t> fCache;
};

// Pages are created on first use and then kept in a function-local map for the life of the
// process.
CodePage& PageOf(int number) {
    static std::unordered_map<int, std::unique_ptr<CodePage>> pages;
    std::unique_ptr<CodePage>& page = pages[number];
    if (!page)
        page = std::make_unique<CodePage>(number);
    return *page;
}

}  // namespace

// Character sets not listed here, the ANSI set included, fall back to 1252.
int CodePageOf(BYTE charSet) {
    switch (charSet) {
    case SHIFTJIS_CHARSET: return 932;
    case HANGUL_CHARSET: return 949;
    case GB2312_CHARSET: return 936;
    case CHINESEBIG5_CHARSET: return 950;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case BALTIC_CHARSET: return 1257;
    case RUSSIAN_CHARSET: return 1251;
    case EASTEUROPE_CHARSET: return 1250;
    case OEM_CHARSET: return 437;
    default: return 1252;
    }
}

std::vector<DecodedChar> DecodeText(int codePage, const char* text, int32_t count) {
    std::vector<DecodedChar> chars;
    if (!text || count <= 0)
        return chars;
    CodePage& page = PageOf(codePage);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    chars.reserve(size_t(count));
    for (int32_t i = 0; i < count;) {
        // A lead byte needs a following byte to form a pair; at the last position it is decoded
        // alone.
        if (page.IsLead(bytes[i]) && i + 1 < count) {
            chars.push_back(DecodedChar{page.Double(bytes[i], bytes[i + 1]), i, 2});
            i += 2;
        } else {
            chars.push_back(DecodedChar{page.Single(bytes[i]), i, 1});
            i += 1;
        }
    }
    return chars;
}

char32_t DecodeCharCode(int codePage, UINT code) {
    CodePage& page = PageOf(codePage);
    if (code < 256)
        return page.Single(static_cast<unsigned char>(code));
    // A code above 0xFFFF, or one whose high byte is not a lead, gives U+FFFD. For example, in 932
    // the code 0x82A0 has lead 0x82, so it becomes Double(0x82, 0xA0).
    if (code > 0xFFFF || !page.IsLead(static_cast<unsigned char>(code >> 8)))
        return 0xFFFD;
    return page.Double(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code));
}

std::string EncodeText(int codePage, const QString& text) {
    char name[16];
    std::snprintf(name, sizeof name, "CP%d", codePage);
    // The converter is opened for this call only and closed before returning.
    iconv_t converter = iconv_open(name, "UTF-32LE");
    std::string bytes;
    for (char32_t code : text.toUcs4()) {
        char in[4];
        std::memcpy(in, &code, 4);
        char out[8];
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = 4, outLeft = sizeof out;
        // A character that cannot be converted, or any character when iconv_open failed, becomes
        // its own byte if it is ASCII and "?" otherwise.
        if (converter == iconv_t(-1) || iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
            bytes += code < 0x80 ? char(code) : '?';
        else
            bytes.append(out, sizeof out - outLeft);
    }
    if (converter != iconv_t(-1))
        iconv_close(converter);
    return bytes;
}
