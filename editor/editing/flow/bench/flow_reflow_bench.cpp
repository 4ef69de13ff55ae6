// A real documentation page (a chapter of the Debian reference, in Latin-1) read from its source
// into a text flow with a hundred embedded pictures per page, laid out again after a change of
// width: the whole flow reflows, so the time grows with the page. And a keystroke in a paragraph
// of the same flow, which reflows only that paragraph's lines whatever the page's size.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor/editing/flow/embedded_flow.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/elements/tests/square_icons.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/text/embedding_text.h"
#include "platform/win32/device_context.h"
#include "testing/reference_pages.h"

namespace {

constexpr int kPicturesPerPage = 100;

// A picture of a fixed size, as an image of the page stands in its line.
class TBenchPicture : public TGraphicElement {
public:
    TBenchPicture() : TGraphicElement(0) { SetBounds(TRect(0, 0, 64, 48)); }
    THTMLElement* Clone() const override { return new TBenchPicture(*this); }
    void GetMinimumSize(TPoint& size) override { GetBoundsSize(size); }
    void CalcSize(TPoint& size) override { GetBoundsSize(size); }
    void WriteTagStart(THTMLWriter& writer) override { writer.Write("<IMG SRC=\"fig.png\" WIDTH=64 HEIGHT=48", -1, 0); }
};

// Raw page source, as the source view holds it.
class TBenchSource : public TEditTextElement {
public:
    explicit TBenchSource(const std::string& source) : TEditTextElement(0) {
        std::vector<unsigned short> runes(source.begin(), source.end());
        TRangeSpecifier all(0, 0);
        ReplaceWithRunes(runes.data(), long(runes.size()), all);
    }
    THTMLElement* Clone() const override { return new TBenchSource(*this); }
    TElementKind GetKind() const override { return ElementKind("hsrc"); }
};

// The largest English chapter in Latin-1, repeated copies times.
std::string ChapterSource(int copies) {
    const std::vector<std::string>& pages = DebianReferencePages("en");
    const std::string* largest = nullptr;
    for (const std::string& page : pages)
        if (!largest || page.size() > largest->size())
            largest = &page;
    if (!largest)
        return std::string();
    std::string latin = InCodePage(*largest, "ISO-8859-1");
    const size_t open = latin.find("<body"), close = latin.rfind("</body>");
    const std::string body = latin.substr(open, close - open);
    std::string page = "<HTML><BODY>";
    for (int i = 0; i < copies; ++i)
        page += body.substr(body.find('>') + 1);
    return page + "</BODY></HTML>";
}

// The flow of the chapter with its pictures spread evenly over the text.
std::unique_ptr<TEditEmbeddedTextElement> ChapterFlow(int copies) {
    EnsureGuiApplication();
    SetCurrentCharset(kLatinCharset);
    // The page's comments and unknown tags show as icons.
    static TSixteenSquareIcons icons;
    TIconBitmapSource::Install(&icons);
    TBenchSource source(ChapterSource(copies));
    std::string error;
    std::unique_ptr<TEditEmbeddedTextElement> flow(
        static_cast<TEditEmbeddedTextElement*>(MakeWYSIWYGBody(&source, TURLHandle(), &error)));
    if (!flow) {
        fprintf(stderr, "the chapter was not read: %s\n", error.c_str());
        return flow;
    }
    flow->SetBounds(TRect(0, 0, 600, 30000));
    const int pictures = kPicturesPerPage * copies;
    const long step = flow->GetLength() / (pictures + 1);
    for (int i = pictures; i >= 1; --i)
        flow->InsertElement(new TBenchPicture, TRangeSpecifier(int32_t(i * step), int32_t(i * step)));
    return flow;
}

void BM_FlowReflowAfterWidthChange(benchmark::State& state) {
    const int copies = int(state.range(0));
    std::unique_ptr<TEditEmbeddedTextElement> flow = ChapterFlow(copies);
    if (!flow) {
        state.SkipWithError("the Debian reference pages are not installed (scripts/setup)");
        return;
    }
    int32_t width = 600;
    for (auto _ : state) {
        width = width == 600 ? 560 : 600;
        flow->SetBounds(TRect(0, 0, width, 30000));
        benchmark::DoNotOptimize(flow->GetView().CountLines());
    }
    state.counters["bytes"] = double(flow->GetLength());
    state.counters["pictures"] = double(kPicturesPerPage * copies);
    state.counters["lines"] = double(flow->GetView().CountLines());
    state.SetComplexityN(flow->GetLength());
}
BENCHMARK(BM_FlowReflowAfterWidthChange)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity();

// A character typed into (and taken out of) a paragraph in the middle of the flow.
void BM_FlowKeystrokeInAParagraph(benchmark::State& state) {
    const int copies = int(state.range(0));
    std::unique_ptr<TEditEmbeddedTextElement> flow = ChapterFlow(copies);
    if (!flow) {
        state.SkipWithError("the Debian reference pages are not installed (scripts/setup)");
        return;
    }
    const int32_t at = flow->GetLength() / 2;
    const unsigned short key = 'x';
    for (auto _ : state) {
        TRangeSpecifier caret(at, at);
        delete flow->ReplaceWithRunes(&key, 1, caret);
        TRangeSpecifier typed(at, at + 1);
        delete flow->ReplaceText(nullptr, typed);
    }
    state.counters["bytes"] = double(flow->GetLength());
    // Every embedded element of the page (the pictures, and the icons of its comments and
    // unknown tags) has a mark that each edit moves.
    state.counters["marks"] = double(flow->GetText()->CountMarks());
}
BENCHMARK(BM_FlowKeystrokeInAParagraph)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
