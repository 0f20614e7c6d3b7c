// Scenario parser throughput on a generated script of about 24 MB that mixes bracket
// tags, Japanese text, labels, comments and if/loop structures, in a UTF-8 and a
// Shift_JIS variant. The goal is at least 100 MB/s on one core.
// A parse builds about four times its input in blocks and their strings. The parser
// prepares fresh heap backed by large pages for a big script, so that on machines where
// touching a fresh page is slow the first parse is not dominated by page faults; the plain
// runs free everything between parses and so measure that fresh-memory path. The
// "WarmHeap" runs keep freed memory in the process, as a long-running engine does.
#include <benchmark/benchmark.h>

#include <climits>
#include <memory>
#include <string>

#include "file/Charset.h"
#include "script/CVelmoraParser.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

void keepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  mallopt(M_MMAP_MAX, 0);  // the block list too, which is larger than any mmap threshold
#endif
}

const std::size_t kScriptBytes = 24u << 20;

std::string scenarioChunk(int n) {
  const std::string i = std::to_string(n);
  return "*scene_" + i +
         "\n"
         "// scene " +
         i +
         ": the room at dusk\n"
         "[lyc id=bg file=\"bg/room_" +
         i +
         ".png\" x=0 y=0]\n"
         "[trans time=500 rule=\"rule/wipe.png\"]\n"
         "「今日はいい天気ですね。散歩にでも行きましょうか」@\n"
         "彼女はそう言って、窓の外を眺めた。[r]\n"
         "遠くで鐘の音が聞こえる。; the bell\n"
         "/* choice " +
         i +
         " */\n"
         "[if exp=\"f.choice_" +
         i +
         " == 1\"]\n"
         "\t公園へ行くことにした。\n"
         "[elseif exp=\"f.choice_" +
         i +
         " == 2\"]\n"
         "家で本を読むことにした。\n"
         "[else]\n"
         "まだ決められない。\\[保留\\]\n"
         "[/if]\n"
         "[loop exp=\"t.i < 3\"]\n"
         "[wait time=100][eval exp=\"t.i = t.i + 1\"]\n"
         "[/loop]\n"
         "[ch text=\"quoted; value\n over two lines\" name=yuki size=24 bold]\n"
         "\n";
}

std::string utf8Scenario(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 4096);
  for (int n = 0; text.size() < bytes; ++n) text += scenarioChunk(n);
  return text;
}

// The engine reads a file into a string and moves it into the parser.
std::unique_ptr<velmora::CVelmoraParser> parseOnce(std::string script, int charset) {
  auto parser = std::make_unique<velmora::CVelmoraParser>(nullptr);
  parser->setCharset(charset);
  parser->setText(std::move(script));
  parser->parse();
  return parser;
}

// Parses a fresh copy of the script per iteration.
void timeParses(benchmark::State& state, const std::string& script, int charset) {
  std::size_t blocks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string fileContents = script;
    state.ResumeTiming();
    auto parser = parseOnce(std::move(fileContents), charset);
    blocks = parser->blocks().size();
    benchmark::DoNotOptimize(blocks);
    // The engine keeps the blocks; freeing them is not part of parsing.
    state.PauseTiming();
    parser.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
  state.counters["blocks"] = static_cast<double>(blocks);
}

void parseScenario(benchmark::State& state, int charset, bool warmHeap) {
  static const std::string utf8 = utf8Scenario(kScriptBytes);
  const std::string script = charset == velmora::CharsetUtf8 ? utf8 : velmora::fromUtf8(utf8, charset);
  if (warmHeap) {
    keepFreedMemory();
    parseOnce(script, charset);  // maps the pages that the timed parses reuse
  }
  timeParses(state, script, charset);
  state.counters["script_MB"] = static_cast<double>(script.size()) / (1 << 20);
}

// What a game meets when it jumps to a new 1 MB scenario: the first parse of the process,
// so the blocks land in memory it has never touched. One iteration by design: the next
// parse would reuse that memory.
void BM_ParseOneMegabyteFirstInProcess(benchmark::State& state) {
  timeParses(state, utf8Scenario(std::size_t(1) << 20), velmora::CharsetUtf8);
}

void BM_ParseUtf8Scenario(benchmark::State& state) {
  parseScenario(state, velmora::CharsetUtf8, false);
}
void BM_ParseShiftJisScenario(benchmark::State& state) {
  parseScenario(state, velmora::CharsetShiftJis, false);
}
void BM_ParseUtf8ScenarioWarmHeap(benchmark::State& state) {
  parseScenario(state, velmora::CharsetUtf8, true);
}
void BM_ParseShiftJisScenarioWarmHeap(benchmark::State& state) {
  parseScenario(state, velmora::CharsetShiftJis, true);
}

}  // namespace

// Registration order is run order: the cold runs come before the heap is kept warm.
BENCHMARK(BM_ParseOneMegabyteFirstInProcess)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ParseUtf8Scenario)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseShiftJisScenario)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseUtf8ScenarioWarmHeap)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ParseShiftJisScenarioWarmHeap)->Unit(benchmark::kMillisecond)->MinTime(2.0);
