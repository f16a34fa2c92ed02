// Extraction time per recorded page (annotations to page result text, no OCR): one benchmark
// per bundled sample (or parser fixture when no samples are bundled), and one with the debug
// summary written. Target: under 1 ms per page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dxa_parser/page.hpp"
#include "dxa_parser/recorded_ocr.hpp"

namespace fs = std::filesystem;

namespace {

struct recorded_page {
  std::string name;
  std::vector<dxa::ocr_line> lines;
};

std::vector<recorded_page> load_pages() {
  std::vector<recorded_page> pages;
  for (const auto& dir : {fs::path(DXA_SOURCE_DIR) / "samples", fs::path(DXA_SOURCE_DIR) / "tests/parser/fixtures"}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (!name.ends_with(".ocr.json")) continue;
      pages.push_back({name.substr(0, name.size() - std::string(".ocr.json").size()),
                       dxa::read_recorded_ocr(e.path())});
    }
    if (!pages.empty()) break;
  }
  std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return pages;
}

const std::vector<recorded_page>& pages() {
  static const std::vector<recorded_page> all = load_pages();
  return all;
}

void bm_page(benchmark::State& state, const recorded_page* page) {
  for (auto _ : state) benchmark::DoNotOptimize(dxa::process_dxa_lines(page->lines, std::nullopt));
  state.counters["lines"] = static_cast<double>(page->lines.size());
}

// Every page once per iteration; the per-page mean is the figure to read.
void bm_all_pages(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& p : pages()) benchmark::DoNotOptimize(dxa::process_dxa_lines(p.lines, std::nullopt));
  state.counters["per_page"] = benchmark::Counter(
      static_cast<double>(state.iterations() * pages().size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// With the trace: the summary file of every page is written.
void bm_all_pages_traced(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "kelvora-bench-extract-trace";
  fs::remove_all(dir);
  for (auto _ : state)
    for (const auto& p : pages()) benchmark::DoNotOptimize(dxa::process_dxa_lines(p.lines, dir));
  state.counters["per_page"] = benchmark::Counter(
      static_cast<double>(state.iterations() * pages().size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  for (const auto& p : pages())
    benchmark::RegisterBenchmark(("extract/" + p.name).c_str(), bm_page, &p)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("extract/all_pages", bm_all_pages)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("extract/all_pages_traced", bm_all_pages_traced)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
