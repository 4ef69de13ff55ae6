#pragma once
// TStyledText: a gap-buffer text with character-style runs (style and link bundle) and
// paragraph-style runs (style and paragraph bundle) that both cover its characters and
// terminator; it decides which style new characters take and applies style changes to ranges
// and to the caret.

#include <cstdint>
#include <functional>

#include "editor/model/text/run_array.h"
#include "editor/model/text/text.h"

class TCharStyle;
class TColorEntry;
class TParaStyle;
class TURLHandle;

// Command status of a range: which bits hold everywhere and nowhere, the colour, size and face.
struct TCharStyleInfo {
    int32_t bitsEverywhere = -1;
    int32_t bitsNowhere = -1;
    long word = -1;
    TColorEntry* colour = nullptr;
    int mixedColours = 0;
    int relativeSize = 0;
    int mixedSizes = 0;
    unsigned short* faceName = nullptr;  // new[], the caller deletes it
    int mixedFaces = 0;
};

class TStyledText : public TGapText {
public:
    TStyledText(long capacity, TCharStyle* style);
    TStyledText(const char* s, long n, TCharStyle* style);
    TStyledText(const unsigned short* s, long n, TCharStyle* style);
    ~TStyledText() override;

    long GetClassID() const override { return 6; }
    int IsClass(long id) const override { return id == 3 || id == 5 || id == 6; }
    void Dump(TOutputStream& out) const override;
    int DeleteRange(long start, long end) override;
    void SetText(const char* s, long n) override;
    long GetCharStyleAt(long offset, TStyleRefPair& out) const override;
    long GetParaStyleAt(long offset, TStyleRefPair& out) const override;
    long GetParaKindRun(long offset, int& kind) const override;
    void ClearStyleToUse() override;
    int GetStyleToUse(TStyleRefPair& out, long& offset) const override;
    int GetAlignment(long start, long end, int& alignment) const override;
    void ApplyCharStyleChange(int32_t kind, long start, long end, const TFontSpec& spec,
                              const TAttributeChange* change) override;
    void ApplyParaStyleChange(int32_t mask, long start, long end, const TParaStyleValues& values,
                              const TAttributeChange* change) override;
    TText* NewText(long capacity) const override;
    void Replace(long start, long end, const unsigned short* src, long count) override;
    void ReplaceFromText(long start, long end, const TText* src, long from, long to) override;

    virtual void GetCharStyleInfo(long start, long end, TCharStyleInfo& info) const;

    TLinkRunArray* GetCharRuns() const { return fCharStyles; }
    TRunArray* GetParaRuns() const { return fParaStyles; }
    // Install another run array; the caller owns the old one.
    TLinkRunArray* SetCharRuns(TLinkRunArray* runs);
    TRunArray* SetParaRuns(TRunArray* runs);
    void ReplaceCharRuns(const TRunArray* runs, long start, long end) { fCharStyles->ReplaceWithRuns(runs, start, end); }
    void ReplaceParaRuns(const TRunArray* runs, long start, long end) { fParaStyles->ReplaceWithRuns(runs, start, end); }
    TCharStyle* GetCharStyle(long offset) const;
    TParaStyle* GetParaStyle(long offset) const;

    void SetStyleToUse(long offset, TCharStyle* style, TAttributeBundle* bundle);
    int HasStyleBits(long start, long end, int32_t bits) const;
    int HasSameCharStyles(long offset, const TStyledText& other) const;
    int IsPlainRange(long start, long end) const;
    int IsPlain() const { return IsPlainRange(0, GetLength() - 1); }
    // Links: the URLs of the link bundles of character runs. Invalid handles change nothing.
    // URLs equal to from are re-pointed at to; when both are pages, anchors into from become
    // the same anchors of to.
    void ReplaceLinkURL(const TURLHandle& from, const TURLHandle& to);
    // The same for the run that starts at start alone.
    void ReplaceLinkURL(const TURLHandle& from, const TURLHandle& to, long start);
    // The first run starting at or after from whose HREF is url.
    int FindLink(const TURLHandle& url, long from, long& start, long& end) const;
    // The HREF of the run starting exactly at offset, else the empty URL.
    void GetLinkAt(TURLHandle& out, long offset) const;
    // The first run from from on whose HREF is the URL of text or whose URL text holds text
    // (without exact, also ignoring case); 0 for texts of 2048 characters or more.
    int FindLinkText(int exact, const char* text, long from, long& start, long& end) const;

    // Prints a "!!!" line for each broken invariant; changes nothing.
    void CheckInvariant() const;

protected:
    // The first offset of the paragraph holding offset, and one past its separator.
    long ParagraphStart(long offset) const;
    long ParagraphEnd(long offset) const;
    // The caret's source style: the style before start, or at start after a separator.
    void GetCaretStyle(long start, TStyleRefPair& out) const;
    // Each paragraph run of start .. end, cut to it, goes through change with its range; the
    // changed runs are put back, equal neighbours merged.
    void ChangeParaRuns(long start, long end, const std::function<void(TStyleRefPair&, long, long)>& change) {
        ChangeRuns(fParaStyles, start, end, change);
    }
    void ChangeCharRuns(long start, long end, const std::function<void(TStyleRefPair&, long, long)>& change) {
        ChangeRuns(fCharStyles, start, end, change);
    }

private:
    void Init(TCharStyle* style);
    static void ChangeRuns(TRunArray* runs, long start, long end,
                           const std::function<void(TStyleRefPair&, long, long)>& change);
    void ReplaceLinks(const TURLHandle& from, const TURLHandle& to, long only);
    // The first character run starting at or after from whose valid HREF satisfies match.
    int FindRunWithLink(long from, long& start, long& end,
                        const std::function<bool(const TURLHandle&)>& match) const;
    // The style pair of the run holding offset; answers the run's end.
    long PairAt(const TRunArray* runs, long offset, TStyleRefPair& out) const;
    // Brings the runs up to date after start .. end was replaced by count characters.
    void UpdateRuns(long start, long end, long count, bool sep);
    // Gives start .. the end of its paragraph the style at the paragraph's start.
    void ExtendParagraphStyle(long from, long start);

    TLinkRunArray* fCharStyles;
    TRunArray* fParaStyles;
    TStyleRefPair fStyleToUse;
    int fStyleToUseValid = 0;
    long fStyleToUseOffset = 0;
};
