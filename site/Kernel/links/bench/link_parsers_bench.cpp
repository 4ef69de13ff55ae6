// The link parsers beside libxml2's HTML parser on the same real pages (the Debian Reference,
// installed by scripts/setup), in the same run: reading every link of the pages, and copying
// the pages with every link moved. Compare the bytes per second.

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/model/fonts/script_system.h"
#include "site/Kernel/links/collect_url_parser.h"
#include "site/Kernel/links/feedthrough_parser.h"
#include "testing/reference_pages.h"

namespace {

// The size of the whole page set, so that each benchmark reports bytes per second over one pass of
// every page.
int64_t CorpusBytes() {
    int64_t bytes = 0;
    for (const std::string& page : DebianReferencePages())
        bytes += int64_t(page.size());
    return bytes;
}

// Counts FoundURL calls only; names, ids and titles are not counted.
class TLinkCounter : public TCollectURLParser {
public:
    void FoundURL(const char*, int) override { ++links; }
    long links = 0;
};

class TMovingCopy : public TFeedthroughParser {
public:
    // Every link becomes "moved/" plus the link. The answer lives in a member so the pointer stays
    // valid after the return, until the next call.
    const char* FilterURL(char* value, const char*, int) override {
        fAnswer.assign("moved/").append(value);
        return fAnswer.c_str();
    }
    void Write(const char* bytes, size_t length) override { out.append(bytes, length); }
    std::string out;

private:
    std::string fAnswer;
};

void BM_CollectLinks(benchmark::State& state) {
    // The charset is set before the measured loop, so it costs nothing in the timing.
    SetCurrentCharset(kLatinCharset);
    for (auto _ : state) {
        // One parser reads every page of an iteration, so links accumulates over the whole set.
        TLinkCounter parser;
        for (const std::string& page : DebianReferencePages())
            parser.ParseBytes(page.data(), int32_t(page.size()));
        benchmark::DoNotOptimize(parser.links);
    }
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_CollectLinks)->Unit(benchmark::kMillisecond);

void BM_CopyMovingEveryLink(benchmark::State& state) {
    SetCurrentCharset(kLatinCharset);
    for (auto _ : state) {
        for (const std::string& page : DebianReferencePages()) {
            // A fresh copy for each page. Reserving twice the page's size keeps most appends from
            // reallocating during the timing.
            TMovingCopy copy;
            copy.out.reserve(page.size() * 2);
            copy.CopyBytes(page.data(), int32_t(page.size()));
            benchmark::DoNotOptimize(copy.out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_CopyMovingEveryLink)->Unit(benchmark::kMillisecond);

// libxml2's SAX reading, which hands over every element with its attributes, counting the
// same attributes.
void CountLinks(void* counter, const xmlChar*, const xmlChar** attributes) {
    // libxml2 hands attributes as a NULL-terminated array of name and value pairs, hence the step
    // of two. The array is NULL for a tag without attributes.
    for (const xmlChar** a = attributes; a && a[0]; a += 2) {
        const char* name = reinterpret_cast<const char*>(a[0]);
        if (!strcmp(name, "href") || !strcmp(name, "src"))
            ++*static_cast<long*>(counter);
    }
}

void BM_Libxml2SAXLinks(benchmark::State& state) {
    htmlSAXHandler handler{};
    handler.startElement = CountLinks;
    for (auto _ : state) {
        long links = 0;
        for (const std::string& page : DebianReferencePages()) {
            htmlParserCtxtPtr context = htmlCreateMemoryParserCtxt(page.data(), int(page.size()));
            // Overwrites the context's SAX table, so only startElement fires, with userData as the
            // counter CountLinks receives.
            memcpy(context->sax, &handler, sizeof handler);
            context->userData = &links;
            htmlCtxtUseOptions(context, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
            htmlParseDocument(context);
            // A tree built while parsing is freed each page, so memory does not grow across
            // iterations.
            if (context->myDoc)
                xmlFreeDoc(context->myDoc);
            htmlFreeParserCtxt(context);
        }
        benchmark::DoNotOptimize(links);
    }
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_Libxml2SAXLinks)->Unit(benchmark::kMillisecond);

}  // namespace
