// Layout of the concatenated Debian reference pages (Latin-1) to a width: the full layout of the
// text view beside Qt's QTextLayout on the same text, font and width; and typing in the middle
// of texts of 10 KB to 10 MB, where each keystroke reflows only the lines it changed.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/editing/layout/edit_text_view.h"
#include "editor/editing/layout/tests/reference_paragraphs.h"
#include "editor/editing/text_element/edit_text_element.h"
#include "editor/editing/text_element/typing_command_action.h"
#include "editor/foundation/text/script_services.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "platform/bench/text_layout_peer.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/styled_text.h"
#include "platform/mfc/window.h"

namespace {

constexpr int32_t kWidth = 600;

const std::string& Text(size_t bytes) {
    static std::map<size_t, std::string> texts;
    std::string& text = texts[bytes];
    if (text.empty())
        text = ReferenceText("en", "ISO-8859-1", bytes);
    return text;
}

TStyledText* NewText(const std::string& bytes) {
    EnsureGuiApplication();
    SetCurrentCharset(kLatinCharset);
    int16_t family = 0;
    TFont* font = GetBaseFont(&family);
    return new TStyledText(bytes.data(), long(bytes.size()), TCharStyle::Find(family, font, nullptr));
}

// The family the platform layer draws the base font with, and its size in pixels at the
// display's 96 dots an inch, as the platform fonts measure.
std::u16string PeerFamily(int* pixelSize) {
    EnsureGuiApplication();
    SetCurrentCharset(kLatinCharset);
    TFont* font = GetBaseFont();
    std::u16string name(reinterpret_cast<const char16_t*>(font->GetFamilyName()));
    if (name == u"Times New Roman" || name == u"Times")
        name = u"Liberation Serif";
    else if (name == u"Arial" || name == u"Helvetica")
        name = u"Liberation Sans";
    else if (name == u"Courier New")
        name = u"Liberation Mono";
    *pixelSize = font->GetPointSize() * 96 / 72;
    return name;
}

void FullLayout(benchmark::State& state) {
    const std::string& bytes = Text(size_t(state.range(0)));
    long lines = 0;
    // Reading the bytes into a styled text is the model's work, as Qt's peer is given its
    // strings ready, so the clock runs over the layout alone.
    for (auto _ : state) {
        state.PauseTiming();
        TStyledText* text = NewText(bytes);
        state.ResumeTiming();
        auto view = std::make_unique<TEditTextView>(TRect(0, 0, kWidth, 30000), TRect(0, 0, 30000, 30000), text,
                                                    1, 0, TPoint(4, 0));
        lines = view->CountLines();
        benchmark::DoNotOptimize(lines);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["lines"] = double(lines);
}

// Qt lays out each paragraph of the same text in the same font to the same width.
void QtTextLayout(benchmark::State& state) {
    const std::string& bytes = Text(size_t(state.range(0)));
    int pixelSize = 0;
    std::u16string family = PeerFamily(&pixelSize);
    const TTextLayoutPeer peer(bytes, family, pixelSize);
    long lines = 0;
    for (auto _ : state) {
        lines = peer.Layout(kWidth - 8);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["lines"] = double(lines);
}

// Typing into the middle of the text view: the characters go in, the lines follow, and only
// the changed lines are laid out again.
void KeystrokeReflow(benchmark::State& state) {
    const std::string& bytes = Text(size_t(state.range(0)));
    TEditTextView view(TRect(0, 0, kWidth, 30000), TRect(0, 0, 30000, 30000), NewText(bytes), 1, 0, TPoint(4, 0));
    TText* text = view.GetText();
    long at = text->GetLength() / 2;
    const char* keys = "the quick brown fox jumps over the lazy dog ";
    size_t next = 0;
    // A freshly read text has no room to spare: the first keystroke grows it once (FirstKeystroke
    // times that), so one key goes in before the clock starts.
    const unsigned short first = ' ';
    text->Replace(at, at, &first, 1);
    view.AdjustForEdit(at, at, 1);
    view.Reflow(at, at + 1);
    ++at;
    for (auto _ : state) {
        const unsigned short c = static_cast<unsigned char>(keys[next++ % 44]);
        text->Replace(at, at, &c, 1);
        view.AdjustForEdit(at, at, 1);
        view.Reflow(at, at + 1);
        ++at;
    }
    state.counters["bytes"] = double(bytes.size());
}

// The same through the text element and its typing action, as keys reach it.
void KeystrokeTyping(benchmark::State& state) {
    const std::string& bytes = Text(size_t(state.range(0)));
    TEditTextElement element(NewText(bytes), 1);
    element.SetBounds(TRect(0, 0, kWidth, 30000));
    TTypingCommandAction typing(&element);
    TRangeSpecifier caret(element.GetLength() / 2, element.GetLength() / 2);
    const char* keys = "the quick brown fox jumps over the lazy dog ";
    size_t next = 0;
    typing.TypeKey(' ', caret);  // the text grows its room once, before the clock starts
    for (auto _ : state)
        typing.TypeKey(static_cast<unsigned char>(keys[next++ % 44]), caret);
    state.counters["bytes"] = double(bytes.size());
}

// The first keystroke into a freshly read text, which must first make room in the text.
void FirstKeystroke(benchmark::State& state) {
    const std::string& bytes = Text(size_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<TEditTextView>(TRect(0, 0, kWidth, 30000), TRect(0, 0, 30000, 30000),
                                                    NewText(bytes), 1, 0, TPoint(4, 0));
        TText* text = view->GetText();
        const long at = text->GetLength() / 2;
        const unsigned short c = 'x';
        state.ResumeTiming();
        text->Replace(at, at, &c, 1);
        view->AdjustForEdit(at, at, 1);
        view->Reflow(at, at + 1);
        state.PauseTiming();
        benchmark::DoNotOptimize(view->CountLines());
        view.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes.size());
}

}  // namespace

BENCHMARK(FullLayout)->Arg(10 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(QtTextLayout)->Arg(10 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(KeystrokeReflow)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Arg(10 << 20)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(KeystrokeTyping)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Arg(10 << 20)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstKeystroke)->Arg(10 << 10)->Arg(1 << 20)->Arg(10 << 20)->Iterations(5)->Unit(benchmark::kMillisecond);
