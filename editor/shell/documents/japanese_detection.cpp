/*
 * Guesses which of JIS, Shift-JIS or EUC an unlabelled Japanese page uses by reading bytes until
 * one settles it. DetectJapaneseEncoding calls Judge on each byte; Judge may read one or two more
 * bytes through the shared TByteReader and, for a pair that stays ambiguous, hands on to
 * InnerScan. The reader's last byte, turned into 0xFF at the end, is what stops both loops. The
 * stream is always rewound afterwards.
 */
#include "editor/shell/documents/japanese_detection.h"

#include "editor/foundation/text/stream.h"

namespace {

// The end of the stream reads as 0xFF, which ends the detection.
class TByteReader {
public:
    explicit TByteReader(TInputStream* stream) : fStream(stream) {}
    int Next() {
        int c = fStream->GetChar();
        // A negative answer from GetChar marks the end. Other values are masked to 0 through 255.
        fLast = c < 0 ? 0xFF : (c & 0xFF);
        return fLast;
    }
    int Last() const { return fLast; }
    // Forces the last byte to 0xFF so that the outer loop in DetectJapaneseEncoding stops as well.
    void EndAll() { fLast = 0xFF; }

private:
    TInputStream* fStream;
    int fLast = 0;
};

bool In(int c, int low, int high) { return c >= low && c <= high; }
// 0x8E is left out of these ranges because Judge needs the byte after it to decide.
bool ShiftJISLead(int c) { return In(c, 0x81, 0x8D) || In(c, 0x8F, 0x9F); }

// After an EUC-or-Shift-JIS byte pair that decided nothing: the following bytes, d first.
int InnerScan(TByteReader& in, int d) {
    // Starts from d, which has already been read, then reads on. Bytes in no tested range are
    // skipped. For example, d = 0xE5 followed by 0x90 answers Shift-JIS. A byte below 0x28 answers
    // undecided, and the outer loop resumes from there.
    for (int b = d;; b = in.Next()) {
        if (ShiftJISLead(b))
            return kShiftJISCharset;
        if (In(b, 0xFD, 0xFE))
            return kEUCJPCharset;
        if (b < 0x28)
            return kUndecidedCharset;
        if (b == 0xFF && in.Last() == 0xFF) {
            in.EndAll();
            return kUndecidedCharset;
        }
    }
}

int Judge(TByteReader& in, int c) {
    // 0x1B followed by 0x24 and then 0x42 or 0x40, or followed by 0x4B, decides JIS. Any other
    // follower answers undecided, with those bytes consumed.
    if (c == 0x1B) {
        int d = in.Next();
        if (d == 0x24) {
            int e = in.Next();
            if (e == 0x42 || e == 0x40)
                return kJISCharset;
        } else if (d == 0x4B) {
            return kJISCharset;
        }
        return kUndecidedCharset;
    }
    if (ShiftJISLead(c))
        return kShiftJISCharset;
    if (c == 0x8E) {
        int d = in.Next();
        if (In(d, 0x28, 0x7E) || In(d, 0x80, 0xA0) || In(d, 0xE0, 0xFC))
            return kShiftJISCharset;
        return kUndecidedCharset;
    }
    if (In(c, 0xA1, 0xDF)) {
        // For the pair (0xB0, 0xF2) the answer is EUC, and for (0xC8, 0x50) it is Shift-JIS. For
        // (0xA4, 0xA2) nothing is decided and the next pair is judged.
        int d = in.Next();
        if (In(d, 0xF0, 0xFE))
            return kEUCJPCharset;
        if (In(d, 0xA1, 0xDF))
            return kUndecidedCharset;
        if (In(d, 0xE0, 0xEF))
            return InnerScan(in, d);
        if (d <= 0x9F)
            return kShiftJISCharset;
        return kUndecidedCharset;
    }
    if (In(c, 0xF0, 0xFE))
        return kEUCJPCharset;
    // When the second byte is none of these, the method falls through to undecided, and that byte
    // has been consumed.
    if (In(c, 0xE0, 0xEF)) {
        int d = in.Next();
        if (In(d, 0x40, 0x7E) || In(d, 0x80, 0xA0))
            return kShiftJISCharset;
        if (In(d, 0xFD, 0xFE))
            return kEUCJPCharset;
    }
    return kUndecidedCharset;
}

}  // namespace

int DetectJapaneseEncoding(TInputStream* stream) {
    TByteReader in(stream);
    int verdict = kUndecidedCharset;
    // Last starts at 0, so the loop runs at least once. On an empty stream Next gives 0xFF, Judge
    // answers undecided and the loop ends.
    while (verdict == kUndecidedCharset && in.Last() != 0xFF)
        verdict = Judge(in, in.Next());
    // The stream is rewound whatever the verdict, so the page is read from its first byte.
    stream->Seek(0, 0);
    return verdict;
}
