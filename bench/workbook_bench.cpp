// The readers' speed on ordinary workbooks of other programs (50,000 rows of numbers, texts,
// dates and truth values: openpyxl's .xlsx, xlwt's .xls) and on a sheet of 8.3 million
// numbers; each open reads every sheet whole, as the transfer's sheet source does.
//   workbook_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/office/workbook.h"
#include "support/temp_database.h"

namespace {

std::string g_folder;

void openWorkbook(benchmark::State& state, const char* name) {
    const std::string path = g_folder + "/" + name;
    for (auto _ : state) {
        office::Workbook book = office::Workbook::open(path);
        benchmark::DoNotOptimize(book.activeSheet().usedRange());
    }
}

BENCHMARK_CAPTURE(openWorkbook, ordinary_xlsx, "ordinary.xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openWorkbook, ordinary_xls, "ordinary.xls")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openWorkbook, numbers_xlsx, "numbers.xlsx")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_folder = testing_support::runDirectory() + "/workbook-bench";
    std::filesystem::create_directories(g_folder);
    const std::string command = std::string("/usr/bin/python3 ") + VELMORA_SOURCE_DIR +
                                "/tests/platform/office/make_hostile_workbooks.py '" + g_folder +
                                "' --small --numbers --ordinary";
    if (std::system(command.c_str()) != 0) return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
