// The tokenizer beside libxml2's HTML parser on the same real pages (the Debian Reference,
// installed by scripts/setup), in the same run. Compare the bytes per second.

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/contexts/context.h"
#include "editor/model/html/html_parser.h"
#include "editor/model/html/page_parser.h"
#include "testing/reference_pages.h"

namespace {

int64_t CorpusBytes() {
    int64_t bytes = 0;
    for (const std::string& page : DebianReferencePages()) bytes += int64_t(page.size());
    return bytes;
}

// Reads as the page reader does and splits every tag's attributes into pairs.
class TPairCounter : public THTMLParser {
public:
    TPairCounter() {
        SetCollapseWhitespace(1);
        SetDecodeEntities(1);
        SetEmitText(1);
        SetJoinLineEnds(1);
    }
    long pairs = 0;
    void Tag(int16_t, int, const char*) override { pairs += GetAttributeCount(); }
    void UnknownTag(int, const char*, const char*) override { pairs += GetAttributeCount(); }
};

// The outermost context of a page read: every tag's attributes typed into a bundle.
class TBundleContext : public TContext {
public:
    TPageParser* parser = nullptr;
    long attributes = 0;
    void SetParser(TPageParser* p) override { parser = p; }
    int StartTag(int16_t code) override {
        if (code == kCommentTag) return 1;
        TAttributeBundle bundle;
        parser->GetAttributes(&bundle);
        attributes += bundle.GetCount();
        return 1;
    }
};

void BM_TokenizerPairs(benchmark::State& state) {
    SetCurrentCharset(kLatinCharset);
    for (auto _ : state) {
        TPairCounter parser;
        for (const std::string& page : DebianReferencePages()) parser.ParseBytes(page.data(), int32_t(page.size()));
        benchmark::DoNotOptimize(parser.pairs);
    }
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_TokenizerPairs)->Unit(benchmark::kMillisecond);

void BM_PageParserBundles(benchmark::State& state) {
    SetCurrentCharset(kLatinCharset);
    for (auto _ : state) {
        TBundleContext context;
        for (const std::string& page : DebianReferencePages()) {
            TPageParser parser;
            TInputStream stream(new TStreamBuffer(int(page.size()), const_cast<char*>(page.data()), int(page.size()), 1));
            parser.Parse(&stream, TURLHandle::kEmpty, &context);
        }
        benchmark::DoNotOptimize(context.attributes);
    }
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_PageParserBundles)->Unit(benchmark::kMillisecond);

void BM_Libxml2HTMLReadMemory(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& page : DebianReferencePages()) {
            htmlDocPtr doc = htmlReadMemory(page.data(), int(page.size()), nullptr, nullptr,
                                            HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
            benchmark::DoNotOptimize(doc);
            xmlFreeDoc(doc);
        }
    }
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_Libxml2HTMLReadMemory)->Unit(benchmark::kMillisecond);

}  // namespace
