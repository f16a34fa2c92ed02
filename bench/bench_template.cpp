// Report template engine: compile + render of the built-in text, of a 10 MB template, and of
// 10,000 nested blocks. Each figure is one whole render_report_template call.
#include <benchmark/benchmark.h>

#include <string>

#include "report_generator/report_template.hpp"

namespace {

// The context is parsed once, on the first call, and handed out by reference, so later iterations
// do not pay for the JSON parse.
const dxa::report_context& worked_example() {
  static const dxa::report_context ctx = dxa::ordered_json::parse(R"({
    "study_types": "proximal femur and lumbar spine", "scanner": "GE Lunar",
    "old_date": "February 1, 2022", "frax_score": 14.0, "overall_impression": "Osteoporosis",
    "FEMORAL_NECK_LEFT_BMD": 0.712, "FEMORAL_NECK_LEFT_T_SCORE": -2.5,
    "FEMORAL_NECK_LEFT_CATEGORY": "osteoporosis", "FEMORAL_NECK_LEFT_PREV_CHANGE": 3.4,
    "FEMORAL_NECK_LEFT_DIRECTION": "decrease", "FEMORAL_TOTAL_LEFT_BMD": 0.845,
    "FEMORAL_TOTAL_LEFT_T_SCORE": -1.6, "FEMORAL_TOTAL_LEFT_CATEGORY": "osteopenia",
    "AXIAL_BMD": 1.105, "AXIAL_T_SCORE": -0.6, "AXIAL_CATEGORY": "normal bone density"})");
  return ctx;
}

void BM_DefaultTemplate(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(dxa::render_report_template(dxa::DEFAULT_TEMPLATE, worked_example()));
}
BENCHMARK(BM_DefaultTemplate);

void BM_TenMegabyteTemplate(benchmark::State& state) {
  // The text is built before the timed loop, so only rendering is measured. It grows by whole
  // copies until it holds at least 10 * 1024 * 1024 = 10,485,760 bytes, and can pass that by up to
  // one copy.
  std::string text;
  while (text.size() < 10u * 1024 * 1024) text += dxa::DEFAULT_TEMPLATE + "\n";
  for (auto _ : state)
    benchmark::DoNotOptimize(dxa::render_report_template(text, worked_example()));
  // Counts template bytes read, not report bytes produced.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TenMegabyteTemplate)->Unit(benchmark::kMillisecond);

// The single output tag sits inside 10,000 open blocks. Both loops must keep the same count, or
// the blocks no longer balance.
void BM_NestedBlocks(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "{% if AXIAL_BMD %}\n";
  text += "{{ AXIAL_BMD }}";
  for (int i = 0; i < 10000; ++i) text += "{% endif %}";
  for (auto _ : state)
    benchmark::DoNotOptimize(dxa::render_report_template(text, worked_example()));
}
BENCHMARK(BM_NestedBlocks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
