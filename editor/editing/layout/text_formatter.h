#pragma once
// The formatters that break the styled text of a view into lines: TSimpleFormatter ends lines
// at line breaks only, TFoldingFormatter also wraps them to the width. A run lays lines out into
// the shared line-mark cache from the first line an edit can change and stops once the new
// lines coincide with the old ones past the changed stretch.

#include <cstdint>

#include "editor/editing/layout/line_mark.h"
#include "editor/foundation/objects/object.h"

class TEditTextView;
class TLineMarkCache;
class TText;
class TTextPainter;

// What a run tells the view.
struct TFormatResult {
    long firstChanged = 0;   // the first line that differs
    long lastConsumed = -1;  // the last old line the run took
    long trailingMatched = 0;
    long newCount = 0;       // new lines in the cache
    int32_t heightChange = 0;
    TLineMarkCache* cache = nullptr;  // the view releases it
};

class TTextFormatter : public TObject {
public:
    TTextFormatter() = default;

    // Lays out lines from start to the end of the text, stopping early past change end once
    // the painter reports that the new lines match the old ones.
    virtual void Format(TText* text, TTextPainter& painter, long start, long changeStart, long changeEnd) = 0;
    // The first line an edit at the offset can change.
    virtual long FirstAffectedLine(TEditTextView& view, long offset) = 0;

    // The incremental run of the view's Reflow.
    TFormatResult FormatRange(TEditTextView& view, TTextPainter& painter, long changeStart, long changeEnd);

    void SetAutowidth(int on) { fAutowidth = on; }
    int IsAutowidth() const { return fAutowidth; }
    virtual void SetWrap(int) {}
    int32_t GetWidest() const { return fWidest; }

protected:
    // Closes the line start .. end with the metrics and x reached; the metrics are reset.
    void EmitLine(TText* text, TTextPainter& painter, long start, long end, TLineMetrics& metrics, int32_t x);
    // Whether the run may stop after a line that started at lineStart.
    bool MayStop(TTextPainter& painter, long lineStart, long changeEnd) const;

    TLineMarkCache* fCache = nullptr;
    long fLineCount = 0;
    long fLeadingDropped = 0;
    int32_t fAvailable = 0;
    int fAutowidth = 1;
    int32_t fWidest = 0;
    int fRealign = 0;
    bool fStopped = false;
};

class TSimpleFormatter : public TTextFormatter {
public:
    void Format(TText* text, TTextPainter& painter, long start, long changeStart, long changeEnd) override;
    long FirstAffectedLine(TEditTextView& view, long offset) override;
};

class TFoldingFormatter : public TTextFormatter {
public:
    void Format(TText* text, TTextPainter& painter, long start, long changeStart, long changeEnd) override;
    long FirstAffectedLine(TEditTextView& view, long offset) override;
    void SetWrap(int wrap) override { fWrap = wrap; }
    int GetWrap() const { return fWrap; }

private:
    int fWrap = 1;
};

// Lines of a double-byte script that do not wrap are cut past this width.
constexpr int32_t kDoubleByteLineLimit = 4608;
