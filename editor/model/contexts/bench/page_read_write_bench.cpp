// Opening and saving whole pages: reading into the file context and a body, and writing the
// page back, for the Debian Reference pages of each language (installed by scripts/setup; the
// Japanese pages also in the three Japanese code pages) and for a generated 10 MB page; and
// generated pages of 2 to 32 MB opened and saved twice, for growth and peak memory.
// libxml2 reading (htmlReadMemory) and serialising (htmlDocDumpMemory) the same bytes runs
// beside it in the same run; compare the bytes per second of the same argument.

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/elements/tests/square_icons.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/text/structure_text.h"
#include "testing/reference_pages.h"

namespace {

// About size bytes of paragraphs with styles, links, rules, comments, lists and headings.
std::string GeneratedHTML(size_t size) {
    std::string html = "<HTML><HEAD><TITLE>Generated</TITLE></HEAD><BODY>\n";
    for (long i = 0; html.size() < size; ++i) {
        if (i % 50 == 0)
            html += "<H2>Section " + std::to_string(i) + "</H2>\n";
        if (i % 7 == 0)
            html += "<UL><LI>an item<LI>another <I>item</I></UL>\n";
        html += "<P>Plain words of a paragraph &amp; <B>bold</B> <A HREF=\"next.html#p" + std::to_string(i) +
                "\">a link that <I>spans</I> runs</A>, caf&eacute; &lt;text&gt; <FONT COLOR=teal>teal</FONT>";
        html += i % 2 ? "<HR>\n" : "<!-- a note -->\n";
        html += "<TT>and some code.</TT></P>\n";
    }
    html += "</BODY></HTML>\n";
    return html;
}

const std::vector<std::string>& GeneratedPage() {
    static const std::vector<std::string> page{GeneratedHTML(10000000)};
    return page;
}

// The pages each benchmark argument names, and the code page they are written in.
struct TPageSet {
    const char* name;
    const char* language;
    const char* codePage;
};
constexpr TPageSet kPageSets[] = {
    {"en", "en", "UTF-8"},       {"de", "de", "UTF-8"},        {"fr", "fr", "UTF-8"},
    {"es", "es", "UTF-8"},       {"it", "it", "UTF-8"},        {"zh-cn", "zh-cn", "UTF-8"},
    {"zh-tw", "zh-tw", "UTF-8"}, {"ja", "ja", "UTF-8"},        {"ja Shift_JIS", "ja", "SHIFT_JIS"},
    {"ja EUC-JP", "ja", "EUC-JP"}, {"ja ISO-2022-JP", "ja", "ISO-2022-JP"}, {"generated", nullptr, "ISO-8859-1"},
};

const std::vector<std::string>& Pages(int64_t which) {
    static std::vector<std::string> converted[std::size(kPageSets)];
    const TPageSet& set = kPageSets[which];
    if (!set.language)
        return GeneratedPage();
    const std::vector<std::string>& pages = DebianReferencePages(set.language);
    if (std::string(set.codePage) == "UTF-8")
        return pages;
    if (converted[which].empty())
        for (const std::string& page : pages)
            converted[which].push_back(InCodePage(page, set.codePage));
    return converted[which];
}

void PageSets(benchmark::internal::Benchmark* benchmark) {
    for (size_t i = 0; i < std::size(kPageSets); ++i)
        benchmark->Arg(int64_t(i));
}

int64_t Bytes(const std::vector<std::string>& pages) {
    int64_t bytes = 0;
    for (const std::string& page : pages)
        bytes += int64_t(page.size());
    return bytes;
}

void NeedPageServices() {
    static TSixteenSquareIcons icons;
    EnsureGuiApplication();
    TIconBitmapSource::Install(&icons);
}

// One page open: its file context and its body.
struct TOpenPage {
    explicit TOpenPage(const std::string& bytes) : file(TURLHandle("file:///tmp/page.html", nullptr)) {
        SetCurrentCharset(kLatinCharset);
        TInputStream stream(
            new TStreamBuffer(int(bytes.size()), const_cast<char*>(bytes.data()), int(bytes.size()), 1));
        TPageParser parser;
        body = std::make_unique<TBodyElement>(
            static_cast<TStructureText*>(parser.Parse(&stream, file.GetURL(), &file)));
        bundle.reset(file.TakeBodyAttributes());
    }
    size_t Save() { return Saved().size(); }
    std::string Saved() {
        TOutputStream stream(new TMemoryBuffer(1 << 20));
        {
            THTMLWriter writer(&stream);
            writer.SetLineEnd(kLineEndLF);
            file.WriteDocument(writer, body.get(), bundle.get());
        }
        auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
        memory->Rewind();
        return std::string(memory->GetData(), size_t(memory->GetLength()));
    }
    TFileContext file;
    std::unique_ptr<TBodyElement> body;
    std::unique_ptr<TAttributeBundle> bundle;
};

// Arg 0: the reference pages; 1: the generated page.
void BM_OpenPages(benchmark::State& state) {
    NeedPageServices();
    const std::vector<std::string>& pages = Pages(state.range(0));
    state.SetLabel(kPageSets[state.range(0)].name);
    for (auto _ : state)
        for (const std::string& page : pages) {
            TOpenPage open(page);
            benchmark::DoNotOptimize(open.body.get());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * Bytes(pages));
}
BENCHMARK(BM_OpenPages)->Apply(PageSets)->Unit(benchmark::kMillisecond);

void BM_SavePages(benchmark::State& state) {
    NeedPageServices();
    std::vector<std::unique_ptr<TOpenPage>> open;
    state.SetLabel(kPageSets[state.range(0)].name);
    for (const std::string& page : Pages(state.range(0)))
        open.push_back(std::make_unique<TOpenPage>(page));
    int64_t written = 0;
    for (auto _ : state)
        for (auto& page : open)
            written += int64_t(page->Save());
    state.SetBytesProcessed(written);
}
BENCHMARK(BM_SavePages)->Apply(PageSets)->Unit(benchmark::kMillisecond);

htmlDocPtr LibxmlRead(const std::string& page, int64_t which) {
    return htmlReadMemory(page.data(), int(page.size()), nullptr, kPageSets[which].codePage,
                          HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
}

// The peers on the same bytes.
void BM_LibxmlReadPages(benchmark::State& state) {
    const std::vector<std::string>& pages = Pages(state.range(0));
    state.SetLabel(kPageSets[state.range(0)].name);
    for (auto _ : state)
        for (const std::string& page : pages)
            xmlFreeDoc(LibxmlRead(page, state.range(0)));
    state.SetBytesProcessed(int64_t(state.iterations()) * Bytes(pages));
}
BENCHMARK(BM_LibxmlReadPages)->Apply(PageSets)->Unit(benchmark::kMillisecond);

void BM_LibxmlSerialisePages(benchmark::State& state) {
    std::vector<htmlDocPtr> docs;
    state.SetLabel(kPageSets[state.range(0)].name);
    for (const std::string& page : Pages(state.range(0)))
        docs.push_back(LibxmlRead(page, state.range(0)));
    int64_t written = 0;
    for (auto _ : state)
        for (htmlDocPtr doc : docs) {
            xmlChar* out = nullptr;
            int size = 0;
            htmlDocDumpMemory(doc, &out, &size);
            written += size;
            xmlFree(out);
        }
    for (htmlDocPtr doc : docs)
        xmlFreeDoc(doc);
    state.SetBytesProcessed(written);
}
BENCHMARK(BM_LibxmlSerialisePages)->Apply(PageSets)->Unit(benchmark::kMillisecond);

// The process's peak resident memory so far, in bytes (VmHWM).
int64_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

// Large pages, arg in MB, smallest first: opened, saved, the saved page opened and saved again,
// as a user does; bytes per second stays level as the page grows when reading and writing are
// linear. peakPerByte: the process's peak memory over the page's size (smaller pages ran first).
void LargePages(benchmark::internal::Benchmark* benchmark) {
    for (int64_t mb : {2, 8, 32})
        benchmark->Arg(mb);
}

const std::string& LargePage(int64_t mb) {
    static std::string pages[64];
    std::string& page = pages[mb];
    if (page.empty())
        page = GeneratedHTML(size_t(mb) << 20);
    return page;
}

void BM_OpenAndSaveTwiceLargePage(benchmark::State& state) {
    NeedPageServices();
    const std::string& page = LargePage(state.range(0));
    for (auto _ : state) {
        std::string saved = TOpenPage(page).Saved();
        benchmark::DoNotOptimize(TOpenPage(saved).Save());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
    state.counters["peakPerByte"] = double(PeakResidentBytes()) / double(page.size());
}
BENCHMARK(BM_OpenAndSaveTwiceLargePage)->Apply(LargePages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LibxmlOpenAndSaveTwiceLargePage(benchmark::State& state) {
    const std::string& page = LargePage(state.range(0));
    auto openAndSave = [](const std::string& bytes) {
        htmlDocPtr doc = htmlReadMemory(bytes.data(), int(bytes.size()), nullptr, "ISO-8859-1",
                                        HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        xmlChar* out = nullptr;
        int size = 0;
        htmlDocDumpMemory(doc, &out, &size);
        std::string saved(reinterpret_cast<const char*>(out), size_t(size));
        xmlFree(out);
        xmlFreeDoc(doc);
        return saved;
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(openAndSave(openAndSave(page)).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_LibxmlOpenAndSaveTwiceLargePage)->Apply(LargePages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
