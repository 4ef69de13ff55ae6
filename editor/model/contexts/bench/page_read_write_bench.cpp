// Opening and saving whole pages: reading into the file context and a body, and writing the
// page back, for the Debian Reference pages of each language (installed by scripts/setup; the
// Japanese pages also in the three Japanese code pages) and for a generated 10 MB page; and
// generated pages of 2 to 32 MB opened and saved twice, for growth and peak memory.
// libxml2 reading (htmlReadMemory) and serialising (htmlDocDumpMemory) the same bytes runs
// beside it in the same run; compare the bytes per second of the same argument.

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/text/file_stream.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/model/contexts/bench/heap_peak.h"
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

// Large pages, args: the kind of page and its size in MB. A page file is opened, saved to a
// file, and the saved file opened and saved again, as a user does; bytes per second stays level
// as the page grows when reading and writing are linear. peakPerByte: the most heap the work
// holds at once over the page's size, after a small page of the kind was opened and saved once.
// Kind 0: the generated page (Latin-1), dense with links, rules and comments; kind 1: the
// bodies of the English Debian Reference pages, one after the other (UTF-8).
struct TLargePageKind {
    const char* name;
    const char* codePage;
    std::string (*make)(size_t bytes);
};

// The bodies of the English reference pages, repeated until the page holds about bytes.
std::string ReferenceBookHTML(size_t bytes) {
    std::string html =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<HTML><HEAD>"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\"><TITLE>Book</TITLE></HEAD><BODY>\n";
    std::vector<std::string> bodies;
    for (const std::string& page : DebianReferencePages("en")) {
        size_t open = page.find("<body");
        size_t start = open == std::string::npos ? open : page.find('>', open);
        size_t end = page.rfind("</body>");
        if (start != std::string::npos && end != std::string::npos && end > start)
            bodies.push_back(page.substr(start + 1, end - start - 1));
    }
    for (size_t i = 0; !bodies.empty() && html.size() < bytes; ++i)
        html += bodies[i % bodies.size()];
    html += "</BODY></HTML>\n";
    return html;
}

const TLargePageKind kLargePageKinds[] = {{"generated", "ISO-8859-1", GeneratedHTML},
                                          {"reference book", "UTF-8", ReferenceBookHTML}};

void LargePages(benchmark::internal::Benchmark* benchmark) {
    for (int64_t kind = 0; kind < int64_t(std::size(kLargePageKinds)); ++kind)
        for (int64_t mb : {2, 8, 32})
            benchmark->Args({kind, mb});
}

// A page of the kind of about bytes, written once to a file of the run's own folder.
struct TLargePageFile {
    TLargePageFile(const TLargePageKind& kind, size_t bytes) {
        folder = std::filesystem::temp_directory_path() / ("tessary-large-pages-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / ("page-" + std::to_string(bytes) + ".html")).string();
        std::string page = kind.make(bytes);
        size = int64_t(page.size());
        std::ofstream(path, std::ios::binary) << page;
    }
    ~TLargePageFile() { std::filesystem::remove_all(folder); }
    std::string Saved(int which) const {
        return (folder / ("saved-" + std::to_string(which) + "-" + std::filesystem::path(path).filename().string()))
            .string();
    }

    std::filesystem::path folder;
    std::string path;
    int64_t size;
};

// The page file read into its file context and body, and saved to path in the code page it was
// read in; answers what failed, or an empty text.
std::string OpenAndSavePageFile(const std::string& from, const std::string& to, const char*) {
    TFileContext file(TURLHandle(("file://" + from).c_str(), nullptr));
    SetCurrentCharset(kLatinCharset);
    std::unique_ptr<TBodyElement> body;
    {
        TFileInputStream stream(from.c_str(), 0);
        TPageParser parser;
        body = std::make_unique<TBodyElement>(static_cast<TStructureText*>(parser.Parse(&stream, file.GetURL(), &file)));
    }
    std::unique_ptr<TAttributeBundle> bundle(file.TakeBodyAttributes());
    int error = file.SaveDocument(to.c_str(), GetCurrentCharset(), kLineEndLF, body.get(), bundle.get());
    return error ? "saving " + to + " failed: " + strerror(error) : "";
}

std::string LibxmlOpenAndSaveFile(const std::string& from, const std::string& to, const char* codePage) {
    htmlDocPtr doc = htmlReadFile(from.c_str(), codePage, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    int written = doc ? htmlSaveFileFormat(to.c_str(), doc, codePage, 0) : -1;
    xmlFreeDoc(doc);
    return written < 0 ? "libxml2 could not save " + to : "";
}

// The page of the arguments opened and saved, then the saved file opened and saved again.
void OpenAndSaveTwice(benchmark::State& state,
                      std::string (*openAndSave)(const std::string&, const std::string&, const char*)) {
    const TLargePageKind& kind = kLargePageKinds[state.range(0)];
    state.SetLabel(kind.name);
    if (kind.make == ReferenceBookHTML && DebianReferencePages("en").empty()) {
        state.SkipWithError("the Debian Reference pages are not installed (scripts/setup)");
        return;
    }
    // What the program makes once, at its first page (fonts, tables), is made before measuring.
    {
        TLargePageFile small(kind, 64 << 10);
        openAndSave(small.path, small.Saved(1), kind.codePage);
    }
    TLargePageFile page(kind, size_t(state.range(1)) << 20);
    int64_t peak = 0;
    for (auto _ : state) {
        THeapPeak memory;
        std::string failed = openAndSave(page.path, page.Saved(1), kind.codePage);
        if (failed.empty())
            failed = openAndSave(page.Saved(1), page.Saved(2), kind.codePage);
        if (!failed.empty()) {
            state.SkipWithError(failed.c_str());
            return;
        }
        peak = std::max(peak, memory.Peak());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * page.size);
    if (HeapIsCounted())
        state.counters["peakPerByte"] = double(peak) / double(page.size);
}

void BM_OpenAndSaveTwiceLargePage(benchmark::State& state) {
    NeedPageServices();
    OpenAndSaveTwice(state, OpenAndSavePageFile);
}
BENCHMARK(BM_OpenAndSaveTwiceLargePage)->Apply(LargePages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LibxmlOpenAndSaveTwiceLargePage(benchmark::State& state) { OpenAndSaveTwice(state, LibxmlOpenAndSaveFile); }
BENCHMARK(BM_LibxmlOpenAndSaveTwiceLargePage)->Apply(LargePages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
