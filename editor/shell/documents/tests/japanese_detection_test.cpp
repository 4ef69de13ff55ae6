// Japanese pages without a charset label, read with the Japanese default still to be detected:
// the code found is the one uchardet or nkf finds, and the saved page holds the same text.

#include <iconv.h>
#include <stdio.h>

#include <memory>
#include <regex>

#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/shell/documents/japanese_detection.h"
#include "editor/shell/documents/page_doc.h"
#include "editor/shell/documents/tests/document_test_support.h"
#include "testing/reference_pages.h"

namespace fs = std::filesystem;

namespace {

// Runs a shell command and collects its whole standard output in 256-byte pieces. If popen fails,
// the pointer is null, the loop never runs and the answer is empty.
std::string Output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char chunk[256];
    while (pipe && fgets(chunk, sizeof chunk, pipe.get()))
        out += chunk;
    return out;
}

// The outside tools' verdicts as charset codes.
int32_t CodeOfName(std::string name) {
    // The name is upper-cased first, so shift_jis and Shift_JIS both match; a name that matches
    // none of the three answers 0.
    for (char& c : name)
        c = char(toupper(static_cast<unsigned char>(c)));
    if (name.find("SHIFT_JIS") != std::string::npos || name.find("CP932") != std::string::npos ||
        name.find("WINDOWS-31J") != std::string::npos)
        return kShiftJISCharset;
    if (name.find("EUC-JP") != std::string::npos)
        return kEUCJPCharset;
    if (name.find("ISO-2022-JP") != std::string::npos)
        return kJISCharset;
    return 0;
}

// Converts from the named code to UTF-8 into a buffer of three bytes per input byte plus 16. Any
// iconv failure, including a sequence cut short at the end, answers an empty string, which the
// test reads as "not in its code".
std::string ToUTF8(const std::string& bytes, const char* code) {
    iconv_t converter = iconv_open("UTF-8", code);
    std::string out(bytes.size() * 3 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* at = out.data();
    size_t outLeft = out.size();
    size_t done = iconv(converter, &in, &inLeft, &at, &outLeft);
    iconv_close(converter);
    return done == size_t(-1) ? std::string() : out.substr(0, out.size() - outLeft);
}

class JapaneseDetectionTest : public DocumentTest {
protected:
    JapaneseDetectionTest() : DocumentTest("japanese") {}
    // Sets the charset preference to 2 for each test and puts the saved value back before the base
    // TearDown runs.
    void SetUp() override {
        DocumentTest::SetUp();
        savedCharset = gPreferences.charset;
        gPreferences.charset = 2;
    }
    void TearDown() override {
        gPreferences.charset = savedCharset;
        DocumentTest::TearDown();
    }
    int32_t savedCharset = 0;
};

// Each case checks the verdict for a short byte string, then checks that detection left the stream
// at its start, since ParsePage goes on to parse from that same stream.
TEST_F(JapaneseDetectionTest, DecisiveBytes) {
    struct {
        const char* bytes;
        int32_t verdict;
    } cases[] = {
        {"plain ascii", kUndecidedCharset}, {"\x1B$B", kJISCharset},        {"ab\x85" "a", kShiftJISCharset},
        {"\xA4\xF2", kEUCJPCharset},        {"\x1B$@", kJISCharset},        {"\x1BK", kJISCharset},
        {"\xF0\xA1", kEUCJPCharset},        {"\xE0\x50", kShiftJISCharset}, {"\xA4\xA2\xA4\xA4", kUndecidedCharset},
    };
    for (const auto& test : cases) {
        std::string bytes = test.bytes;
        TInputStream stream(new TStreamBuffer(int(bytes.size()), bytes.data(), int(bytes.size()), 1));
        EXPECT_EQ(DetectJapaneseEncoding(&stream), test.verdict) << bytes;
        EXPECT_EQ(stream.GetChar(), static_cast<unsigned char>(bytes[0])) << "back at the start";
    }
}

// Charset labels are stripped, so the document can learn the code only from the bytes. A read
// passes when its charset equals either tool's verdict.
TEST_F(JapaneseDetectionTest, UnlabelledPagesAgreeWithTheOutsideTools) {
    const std::regex label("<meta[^>]*charset[^>]*>|<\\?xml[^>]*\\?>", std::regex::icase);
    const std::regex title("<title>([^<]*)</title>", std::regex::icase);
    int checked = 0;
    for (const char* code : {"SHIFT_JIS", "EUC-JP", "ISO-2022-JP"})
        for (const std::string& page : DebianReferencePages("ja")) {
            const std::string bytes = std::regex_replace(InCodePage(page, code), label, "");
            fs::path path = folder / (std::string("page.") + code + ".html");
            { std::ofstream(path, std::ios::binary) << bytes; }
            // The braces on the line above close the file, so the tools and the document both read
            // the complete bytes.
            const int32_t uchardet = CodeOfName(Output("uchardet " + path.string()));
            const int32_t nkf = CodeOfName(Output("nkf --guess " + path.string()));
            // Each read starts from the same current charset, whatever the previous page left set.
            SetCurrentCharset(kShiftJISCharset);
            CPageDoc document;
            ASSERT_TRUE(document.OnOpenDocument(path.c_str()));
            EXPECT_TRUE(document.GetCharset() == uchardet || document.GetCharset() == nkf)
                << code << ": read as " << document.GetCharset() << ", uchardet " << uchardet << ", nkf " << nkf;
            // After the save, the title taken from the original bytes must still be found in the
            // saved file, with both converted back from the same code.
            ASSERT_TRUE(document.DoSave(nullptr, false));
            std::smatch original;
            const std::string text = ToUTF8(bytes, code);
            ASSERT_TRUE(std::regex_search(text, original, title)) << code;
            const std::string saved = ToUTF8(ReadFile(path), code);
            ASSERT_FALSE(saved.empty()) << code << ": the saved page is not in its code";
            EXPECT_NE(saved.find(original[1].str()), std::string::npos) << code << ": " << original[1];
            ++checked;
        }
    // Three codes times the reference pages, so the count holds only when the Japanese set yields
    // fifteen pages.
    EXPECT_EQ(checked, 45);
}

}  // namespace
