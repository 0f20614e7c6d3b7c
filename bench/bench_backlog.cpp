// The backlog over a long game: 10,000 pages of a typical record (text, a font change,
// ruby, a voice) added one after another. The pages held stay at the bound (101), so
// the saved backlog, a measure of what it keeps in memory, stays the same size however
// many pages were read; the counters report both (goal: under 50 microseconds per page added).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "save/CSerializer.h"
#include "text/CBackLog.h"

namespace {

using velmora::CScriptBlock;

std::vector<CScriptBlock> pageRecord(int number) {
  std::vector<CScriptBlock> blocks;
  blocks.emplace_back("voice", "file", "voice_" + std::to_string(number));
  for (int line = 0; line < 4; ++line) {
    blocks.emplace_back("print", "data", u8"「この街の夜は、いつも静かだね。」" + std::to_string(number));
    blocks.emplace_back("font", "size", "30");
    blocks.emplace_back("ruby", "text", u8"よる");
    blocks.emplace_back("print", "data", u8"夜");
    blocks.emplace_back("/ruby");
    blocks.emplace_back("/font");
    blocks.emplace_back("rt");
  }
  blocks.emplace_back("/voice");
  return blocks;
}

void BM_BacklogTenThousandPages(benchmark::State& state) {
  std::size_t held = 0, savedBytes = 0;
  for (auto _ : state) {
    velmora::CBackLog backlog;
    const std::vector<velmora::CFontProperty> fonts(2, velmora::CFontProperty(2));
    for (int page = 0; page < 10000; ++page)
      backlog.addPage(pageRecord(page), fonts, true, "", velmora::TRect<float>(0, 0, 1100, 160));
    held = backlog.size();
    velmora::CSerializer out;
    out.put(static_cast<const velmora::ISerializable&>(backlog));
    savedBytes = static_cast<std::size_t>(out.finish()->size());
  }
  state.counters["pages_held"] = static_cast<double>(held);
  state.counters["saved_bytes"] = static_cast<double>(savedBytes);
  state.counters["seconds_per_page"] = benchmark::Counter(
      10000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BacklogTenThousandPages)->Unit(benchmark::kMillisecond);

}  // namespace
