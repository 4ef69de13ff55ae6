// Reading, laying out and writing a page whose one table has 100, 1,000 and 4,000 rows of five
// cells, two of every ten rows with a cell spanning two rows or two columns. The cost per row
// should stay the same at every size.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "editor/structures/tables/tests/table_test_support.h"

namespace {

std::string TableBenchPage(int64_t rows) {
    std::string page = "<HTML><BODY><TABLE BORDER=1 CELLPADDING=2><CAPTION>Prices</CAPTION>";
    for (int64_t r = 0; r < rows; ++r) {
        page += "<TR>";
        if (r % 10 == 3)
            page += "<TD ROWSPAN=2>span " + std::to_string(r) + "<TD>b<TD>c<TD>d<TD>e";
        else if (r % 10 == 4)
            page += "<TD>b<TD>c<TD>d<TD>e";
        else if (r % 10 == 7)
            page += "<TD COLSPAN=2>wide " + std::to_string(r) + "<TD>c<TD>d<TD>e";
        else
            page += "<TD>row " + std::to_string(r) + "<TD>some words<TD>12.50<TD>more words here<TD>e";
    }
    return page + "</TABLE></BODY></HTML>";
}

const std::string& TableBenchPageOf(int64_t rows) {
    static std::map<int64_t, std::string> pages;
    std::string& page = pages[rows];
    if (page.empty())
        page = TableBenchPage(rows);
    return page;
}

void BM_ReadAndLayOutTable(benchmark::State& state) {
    TTableMakerScope maker;
    const std::string& bytes = TableBenchPageOf(state.range(0));
    for (auto _ : state) {
        TReadPage page(bytes);
        TTable* table = TablesOf(page).front()->GetTable();
        TPoint size(800, 100000);
        table->CalcSize(size);
        benchmark::DoNotOptimize(size);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadAndLayOutTable)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_WriteTable(benchmark::State& state) {
    TTableMakerScope maker;
    TReadPage page(TableBenchPageOf(state.range(0)));
    TTableElement* element = TablesOf(page).front();
    for (auto _ : state)
        benchmark::DoNotOptimize(TableHTML(element).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteTable)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
