/*
 * Checks the stream layer's text output (printf directives, literal and hex strings, names) and
 * its PDF lexer. Output goes through a procedure stream whose callback appends every byte to a
 * std::string, so each case compares one string. Tokens turns a text into its tokens, each as kind
 * number and text, joined by spaces. It appends the low 16 bits of any raised code after "!", so
 * lexing errors are compared the same way. Also covered are the raise on a short write and
 * QKMemFind's first and last matches.
 */
#include <string.h>

#include <string>

#include "doclib/support/objects/lexer.h"
#include "doclib/support/io/stream.h"
#include "doclib/tests/object_layer_fixture.h"
#include "doclib/support/io/text_output.h"
#include "qk_atoms.h"

namespace {

// Write callback for QKProcStmWrOpen that appends to the std::string passed as out and reports
// every byte as taken. A smaller return makes writes raise, as ShortWriteRaises shows.
int32_t collect(const void* bytes, int32_t count, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), count);
  return count;
}

// Runs write on a fresh collecting stream and returns the collected text, which is read only after
// the stream is closed.
template <class Write>
std::string Written(Write&& write) {
  std::string out;
  QKStm* s = QKProcStmWrOpen(collect, &out);
  write(s);
  QKStmClose(s);
  return out;
}

using TextOutputTest = ObjectLayerTest;

TEST_F(TextOutputTest, PrintfDirectives) {
  // A newline in the format is written as CR LF. An unknown directive such as %x makes QKStmPrintf
  // return -1 and stop, so only the text before it appears.
  EXPECT_EQ(Written([](QKStm* s) { EXPECT_EQ(QKStmPrintf(s, "a%db\n", 12), 0); }), "a12b\r\n");
  EXPECT_EQ(Written([](QKStm* s) { EXPECT_EQ(QKStmPrintf(s, "x%xy", 5), -1); }), "x");
  EXPECT_EQ(Written([](QKStm* s) {
              // %S writes a literal string with its parentheses escaped, %a the text of an atom,
              // and %u an unsigned value above INT32_MAX. %f prints a 16.16 fixed value: 0x18000
              // is 98304, and 98304 / 65536 gives 1.5.
              QKStmPrintf(s, "%s %S %a %u %f%%", "t", "(p)", static_cast<int>(QKAtomFromString("Type")), 4000000000u,
                          0x18000);
            }),
            "t (\\(p\\)) Type 4000000000 1.5%");
}

TEST_F(TextOutputTest, StringsAndNames) {
  struct Case {
    std::string bytes;
    bool raw;
    int32_t limit;
    std::string expected;
  } cases[] = {
      {"a(b)\\c", false, 255, "(a\\(b\\)\\\\c)"},
      {"\xE9", false, 255, "(\\351)"},
      {"\xE9", true, 255, "(\xE9)"},
      {"abcdef", false, 4, "(abcd\\\ref)"},
      {"\r\n\t\x01", false, 255, "(\\r\\n\\t\\001)"},
  };
  // Bytes outside the plain range come out as three-digit octal unless raw is set. With limit 4,
  // abcdef is split after four bytes by a backslash and CR, which a PDF reader drops as a line
  // continuation.
  for (const Case& c : cases)
    EXPECT_EQ(Written([&](QKStm* s) {
                QKStmPutLiteralString(s, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.raw, c.limit);
              }),
              c.expected)
        << c.bytes;
  EXPECT_EQ(Written([](QKStm* s) { QKStmPutName(s, QKAtomFromString("Type"), false, false); }), "/Type ");
  // A name that cannot be written as /name is built in PostScript syntax with cvn and cvlit
  // instead.
  EXPECT_EQ(Written([](QKStm* s) { QKStmPutName(s, QKAtomFromString("a b"), false, false); }), "(a b) cvn cvlit ");
  // The escaped form writes # and space as #23 and #20, their hexadecimal codes.
  EXPECT_EQ(Written([](QKStm* s) { QKStmPutEscapedName(s, QKAtomFromString("a#b")); }), "a#23b");
  EXPECT_EQ(Written([](QKStm* s) { QKStmPutEscapedName(s, QKAtomFromString("a b")); }), "a#20b");
  EXPECT_EQ(Written([](QKStm* s) { QKStmPutHexString(s, "\x01\xAB", 2); }), "<01ab>");
}

TEST_F(TextOutputTest, ShortWriteRaises) {
  // The callback accepts half of each chunk, so the 3000-byte write comes up short and raises
  // obxErrWriteError.
  QKStm* s = QKProcStmWrOpen([](const void*, int32_t n, void*) { return n / 2; }, nullptr);
  std::string big(3000, 'x');
  EXPECT_EQ(CodeRaisedBy([&] { QKStmPutBytes(s, big.data(), static_cast<int32_t>(big.size())); }), obxErrWriteError);
  QKStmClose(s);
}

TEST(MemFindTest, FirstAndLast) {
  const char text[] = "abcabc";
  EXPECT_EQ(QKMemFind(text, 6, "bc", 2), reinterpret_cast<const uint8_t*>(text + 1));
  EXPECT_EQ(QKMemFindLast(text, 6, "bc", 2), reinterpret_cast<const uint8_t*>(text + 4));
  EXPECT_EQ(QKMemFind(text, 6, "x", 1), nullptr);
  // An empty pattern matches at the start.
  EXPECT_EQ(QKMemFind(text, 6, "", 0), reinterpret_cast<const uint8_t*>(text));
}

class LexerTest : public ObjectLayerTest {
 protected:
  // Every token of the text, each as kind:text (strings as their bytes).
  std::string Tokens(const std::string& text, ObxDoc* doc = nullptr) {
    QKStm* s = QKMemStmRdOpen(text.data(), static_cast<int32_t>(text.size()));
    std::string out;
    ObxToken t;
    QKErrorCode code = CodeRaisedBy([&] {
      for (;;) {
        // A string body too long for t.text arrives in t.accumulated. It is copied before
        // ObxTokenFreeString releases it.
        ObxReadToken(doc, s, true, &t, nullptr);
        if (t.kind == kTokenEnd) break;
        std::string body = t.kind == kTokenString && t.accumulated
                               ? std::string(reinterpret_cast<char*>(t.accumulated->bytes), t.accumulated->length)
                               : std::string(t.text, t.length);
        ObxTokenFreeString(doc, &t);
        out += (out.empty() ? "" : " ") + std::to_string(t.kind) + ":" + body;
      }
    });
    QKStmClose(s);
    // Only the low 16 bits of the raised code are kept, matching the numbers after "!" in the
    // cases.
    if (code) out += " !" + std::to_string(code & 0xFFFF);
    return out;
  }
};

TEST_F(LexerTest, TokensOfTheObjectSyntax) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"(a\\\r\nb)", "5:ab"},
      {"(\\0053)", std::string("5:\x05") + "3"},
      {"<41 42 4>", "5:AB@"},
      {"/A#20B /A#2 x", "4:/A B 4:/A#2 4:x"},
      {"(a(b)c) (x\r\ny)", "5:a(b)c 5:x\ny"},
      {"12 -3 + 1.5 1.2.3 1e5", "1:12 1:-3 1:+ 2:1.5 2:1.2.3 4:1e5"},
      {"[/] <<>> {}) >", "4:[ 4:/ 4:] 4:<< 4:>> 4:{ 4:} 4:) 4:>"},
      {"% a comment\nobj", "4:obj"},
      {"(open", " !14"},                      // unterminated string
      {"<4G>", " !17"},                       // bad character in a hexadecimal string
      {"/a#00", " !29"},                      // a zero byte in a name
      {std::string(600, 'k'), " !16"},        // token too long
  };
  // The cases drop a backslash-CRLF, and \0053 reads three octal digits, leaving '3'. An odd final
  // hex digit is padded with 0, so 4 gives 0x40 '@'. #20 is decoded, but an incomplete #2 is kept.
  // Nested parentheses balance, and CR LF inside a string reads as one newline.
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.expected) << c.text;
}

TEST_F(LexerTest, IntegersSaturateAndCommentsCountAsSkipped) {
  const std::string text = "%c\n 99999999999 -99999999999";
  QKStm* s = QKMemStmRdOpen(text.data(), static_cast<int32_t>(text.size()));
  ObxToken t;
  // With true, comments are skipped. The return of 4 matches the four bytes "%c\n " passed over
  // before the first number, comment included.
  EXPECT_EQ(ObxReadToken(nullptr, s, true, &t, nullptr), 4);
  // Integers past the int32 range saturate to INT32_MAX and INT32_MIN.
  EXPECT_EQ(t.value, 2147483647);
  ObxReadToken(nullptr, s, true, &t, nullptr);
  EXPECT_EQ(t.value, INT32_MIN);
  QKStmClose(s);
  const std::string eof = "%%EOF\n";
  s = QKMemStmRdOpen(eof.data(), static_cast<int32_t>(eof.size()));
  // With false, the comment is not skipped and "%%EOF" comes back as the token's text.
  ObxReadToken(nullptr, s, false, &t, nullptr);
  EXPECT_STREQ(t.text, "%%EOF");
  QKStmClose(s);
}

TEST_F(LexerTest, LongStringsGatherInTheDocument) {
  ObxDoc* doc = ObxDocCreate(0);
  std::string body(600, 'z');
  body[0] = 'a';
  body[599] = 'b';
  // With a document, a 600-byte string body is gathered whole. Its distinct first and last bytes
  // show that both ends are kept.
  EXPECT_EQ(Tokens("(" + body + ")", doc), "5:" + body);
  EXPECT_EQ(Tokens("(" + std::string(70000, 'y') + ")", doc), " !15");  // string too long
  ObxDocClose(doc);
}

}  // namespace
