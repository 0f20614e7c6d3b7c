// Scenario parser throughput on a generated script of about 24 MB that mixes bracket
// tags, Japanese text, labels, comments and if/loop structures, in a UTF-8 and a
// Shift_JIS variant. The goal is at least 100 MB/s on one core.
// A parse builds about four times its input in blocks and their strings. The parser
// prepares fresh heap backed by large pages for a big script, so that on machines where
// touching a fresh page is slow the first parse is not dominated by page faults; the plain
// runs free everything between parses and so measure that fresh-memory path. The
// "WarmHeap" runs keep freed memory in the process, as a long-running engine does.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineServices.h"
#include "file/CFile.h"
#include "file/Charset.h"
#include "platform/ProcessStats.h"
#include "script/CScriptStore.h"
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

// One scenario file held in memory: every name opens it.
class ScenarioFile : public velmora::CFile {
 public:
  explicit ScenarioFile(const std::string& text) : m_text(text) {}
  bool open(const char* name) override {
    m_position = 0;
    m_open = name != nullptr;
    return !m_open;
  }
  int read(void* buffer, unsigned count) override {
    const std::size_t n = m_open ? std::min<std::size_t>(count, m_text.size() - m_position) : 0;
    std::memcpy(buffer, m_text.data() + m_position, n);
    m_position += n;
    return int(n);
  }
  int tell() override { return m_open ? int(m_position) : -1; }
  int size() override { return m_open ? int(m_text.size()) : -1; }
  int close() override {
    m_open = false;
    return 0;
  }
  bool isOpen() const override { return m_open; }

 private:
  const std::string& m_text;
  std::size_t m_position = 0;
  bool m_open = false;
};

class ScenarioFiles : public velmora::CFileFactory {
 public:
  explicit ScenarioFiles(const std::string& text) : m_text(text) {}
  std::shared_ptr<velmora::CFile> create() override { return std::make_shared<ScenarioFile>(m_text); }

 private:
  const std::string& m_text;
};

// What a game meets when it jumps to a new 1 MB scenario: the engine's script store
// reads the file and parses it, the first parse of a process, so the text and the
// blocks land in memory it has never touched. Each iteration forks a fresh
// process whose heap has never held a parse (this benchmark runs first) and times its
// one parse there. On a busy machine the wall time of one such parse swings with the
// scheduler, so the iteration time is the child thread's CPU time (page faults
// included: they are part of the cost), and the medians of CPU time, wall time and the
// time spent waiting for a CPU are reported beside it: a wall time far above the CPU
// time, with the difference in "queued", is the machine being busy, not the parser.
struct ColdParse {
  double cpu = 0, wall = 0, queued = 0, faults = 0;
};

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

bool parseInFreshProcess(const std::string& script, ColdParse& result) {
  int channel[2];
  if (pipe(channel) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(channel[0]);
    velmora::CScriptStore store(velmora::CharsetUtf8, std::make_shared<ScenarioFiles>(script),
                                velmora::makeEngineServices().parser);
    double runningBefore = 0, queuedBefore = 0, runningAfter = 0, queuedAfter = 0;
    velmora::platform::threadSchedulerSeconds(runningBefore, queuedBefore);
    timespec cpuBefore{}, cpuAfter{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
    const long faultsBefore = minorFaults();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::string name = "scenario";
    const bool failed = store.load(name);
    const auto wallAfter = std::chrono::steady_clock::now();
    const long faultsAfter = minorFaults();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
    velmora::platform::threadSchedulerSeconds(runningAfter, queuedAfter);
    const auto* blocks = store.blocks(name);
    if (failed || blocks == nullptr || blocks->empty()) _exit(1);
    ColdParse measured;
    measured.cpu =
        double(cpuAfter.tv_sec - cpuBefore.tv_sec) + double(cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e9;
    measured.wall = std::chrono::duration<double>(wallAfter - wallBefore).count();
    measured.queued = queuedAfter - queuedBefore;
    measured.faults = double(faultsAfter - faultsBefore);
    const bool written = write(channel[1], &measured, sizeof measured) == ssize_t(sizeof measured);
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  const bool read = ::read(channel[0], &result, sizeof result) == ssize_t(sizeof result);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_ParseOneMegabyteFirstInProcess(benchmark::State& state) {
  const std::string script = utf8Scenario(std::size_t(1) << 20);
  std::vector<double> cpu, wall, queued, faults;
  for (auto _ : state) {
    ColdParse parse;
    if (!parseInFreshProcess(script, parse)) {
      state.SkipWithError("the child process failed");
      break;
    }
    state.SetIterationTime(parse.cpu);
    cpu.push_back(parse.cpu * 1000);
    wall.push_back(parse.wall * 1000);
    queued.push_back(parse.queued * 1000);
    faults.push_back(parse.faults);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
  state.counters["cpu_ms_median"] = median(cpu);
  state.counters["wall_ms_median"] = median(wall);
  state.counters["queued_ms_median"] = median(queued);
  state.counters["page_faults_median"] = median(faults);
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
BENCHMARK(BM_ParseOneMegabyteFirstInProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_ParseUtf8Scenario)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseShiftJisScenario)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseUtf8ScenarioWarmHeap)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ParseShiftJisScenarioWarmHeap)->Unit(benchmark::kMillisecond)->MinTime(2.0);
