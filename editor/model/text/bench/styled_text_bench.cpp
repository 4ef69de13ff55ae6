// Typing into the middle of a structure text and changing styles over it, at three text
// lengths: with the gap buffer and the run arrays the cost per operation stays flat as the text
// grows. Typing into a std::u16string runs beside it as the contiguous-array peer.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "editor/model/text/structure_text.h"
#include "platform/win32/device_context.h"

namespace {

std::u16string Filler(long length) {
    std::u16string text;
    text.reserve(length);
    for (long i = 0; i < length; ++i)
        text += i % 61 == 60 ? u'\n' : static_cast<char16_t>('a' + i % 26);
    return text;
}

void TypeIntoTheMiddle(benchmark::State& state) {
    EnsureGuiApplication();
    std::u16string filler = Filler(state.range(0));
    TStructureText text(3, reinterpret_cast<const unsigned short*>(filler.c_str()), static_cast<long>(filler.size()));
    long caret = text.GetLength() / 2;
    unsigned short c = 'x';
    for (auto _ : state) {
        text.Replace(caret, caret, &c, 1);
        ++caret;
    }
    state.counters["length"] = static_cast<double>(text.GetLength());
    state.SetItemsProcessed(state.iterations());
}

void TypeIntoAU16String(benchmark::State& state) {
    std::u16string text = Filler(state.range(0));
    size_t caret = text.size() / 2;
    for (auto _ : state) {
        text.insert(caret, 1, u'x');
        ++caret;
    }
    state.SetItemsProcessed(state.iterations());
}

void ChangeStyles(benchmark::State& state) {
    EnsureGuiApplication();
    std::u16string filler = Filler(state.range(0));
    TStructureText text(3, reinterpret_cast<const unsigned short*>(filler.c_str()), static_cast<long>(filler.size()));
    std::mt19937 random(7);
    TFontSpec bold;
    bold.fBits = kBoldStyle;
    bold.fMode = kToggleMode;
    for (auto _ : state) {
        long start = random() % (text.GetLength() - 40);
        text.ApplyCharStyleChange(kStyleBitsChange, start, start + 1 + random() % 30, bold, nullptr);
    }
    state.counters["runs"] = static_cast<double>(text.GetCharRuns()->GetRunCount());
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(TypeIntoTheMiddle)->Arg(1 << 16)->Arg(1 << 18)->Arg(1 << 20)->Iterations(1000000);
BENCHMARK(TypeIntoAU16String)->Arg(1 << 16)->Arg(1 << 18)->Arg(1 << 20)->Iterations(1000000);
BENCHMARK(ChangeStyles)->Arg(1 << 16)->Arg(1 << 18)->Arg(1 << 20)->Iterations(10000);
