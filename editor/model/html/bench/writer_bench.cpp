// Writing a page body through the writer, at 1, 2, 5 and 10 MB of text: paragraphs of styled
// runs, links, headings and list items, each with one embedded element (a rule, a break, a
// comment or an anchor), so that the 10 MB page holds more than 100,000 elements. Writing
// should cost the same per byte at every size. libxml2 serialising the same page, read from the
// writer's own output, runs beside it.

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <map>
#include <memory>
#include <string>

#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/elements/anchor_element.h"
#include "editor/model/elements/break_field_element.h"
#include "editor/model/elements/capsule_element.h"
#include "editor/model/elements/horizontal_rule_element.h"
#include "editor/model/elements/tests/square_icons.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/tests/page_builder.h"
#include "editor/model/text/cheap_text.h"

namespace {

struct TBuiltPage {
    std::unique_ptr<test_pages::TPageBuilder> builder;
    TStructureText* text = nullptr;
    long elements = 0;
};

TCheapText* CommentText() {
    static const char16_t text[] = u" a note ";
    return new TCheapText(reinterpret_cast<const unsigned short*>(text), -1);
}

// 86 characters a paragraph, one of them an element: the 10 MB page holds 116,000 elements.
TBuiltPage& Page(long megabytes) {
    static TSixteenSquareIcons icons;
    static std::map<long, TBuiltPage> pages;
    TBuiltPage& page = pages[megabytes];
    if (page.text)
        return page;
    EnsureGuiApplication();
    SetCurrentCharset(kLatinCharset);
    TIconBitmapSource::Install(&icons);
    static TCountedRef link(test_pages::LinkTo("http://example.com/pages/next.html"));
    auto* href = static_cast<TAttributeBundle*>(link.Get());
    TColorEntry* teal = TColorTable::FindOrAddColor(TRGBColor(0, 128, 128));
    page.builder = std::make_unique<test_pages::TPageBuilder>();
    test_pages::TPageBuilder& b = *page.builder;
    const long paragraphs = megabytes * 1000000 / 86;
    for (long i = 0; i < paragraphs; ++i) {
        int32_t kind = i % 50 == 0 ? kHeading1Kind + 1 : i % 7 < 2 ? kListItemKind : kParagraphKind;
        b.Paragraph(kind, kind == kListItemKind ? 0x0101 : 0);
        b.Run(0, "Plain words of a paragraph & ");
        b.Run(kBoldStyle, "bold ");
        b.Run(kItalicStyle, "a link that ", 0, nullptr, href);
        b.Run(kBoldStyle | kItalicStyle, "spans runs", 4, teal, href);
        b.Run(0, ", caf\xe9 <text> ");
        switch (i % 4) {
        case 0: b.Element(new THorizontalRuleElement); break;
        case 1: b.Element(new TBreakFieldElement); break;
        case 2: {
            auto* comment = new TCommentElement;
            comment->SetContent(CommentText());
            b.Element(comment);
            break;
        }
        default: b.Element(new TAnchorElement("a")); break;
        }
        ++page.elements;
        b.Run(kCodeStyle, "and some code.");
    }
    page.text = b.Finish();
    return page;
}

// The bytes written, and a copy of them when out is given.
size_t WritePage(TStructureText& text, std::string* out = nullptr) {
    TOutputStream stream(new TMemoryBuffer(1 << 20));
    {
        THTMLWriter writer(&stream);
        writer.SetLineEnd(kLineEndLF);
        writer.WriteStyledText(&text, nullptr);
    }
    auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
    memory->Rewind();
    if (out)
        out->assign(memory->GetData(), size_t(memory->GetLength()));
    return size_t(memory->GetLength());
}

void BM_WritePage(benchmark::State& state) {
    TBuiltPage& page = Page(state.range(0));
    size_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = WritePage(*page.text));
    state.counters["elements"] = double(page.elements);
    state.counters["text_MB"] = double(page.text->GetLength()) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_WritePage)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: libxml2's HTML serialiser writing the same page, parsed from the writer's output.
void BM_LibxmlSerialisePage(benchmark::State& state) {
    TBuiltPage& page = Page(state.range(0));
    std::string written;
    WritePage(*page.text, &written);
    std::string html = "<HTML><BODY>" + written + "</BODY></HTML>";
    htmlDocPtr doc = htmlReadMemory(html.data(), int(html.size()), nullptr, "ISO-8859-1",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    int size = 0;
    for (auto _ : state) {
        xmlChar* out = nullptr;
        htmlDocDumpMemory(doc, &out, &size);
        benchmark::DoNotOptimize(out);
        xmlFree(out);
    }
    xmlFreeDoc(doc);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_LibxmlSerialisePage)
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
