// Expression evaluation on the conditions and parameters scripts use most. Every "$"
// parameter of every block goes through compute, and the script loop must run at
// least a million blocks a second, so one evaluation should stay well under 1 us.
#include <benchmark/benchmark.h>

#include "file/Charset.h"
#include "script/CVelmoraVariables.h"

namespace velmora {
namespace {

CVelmoraVariables& variables() {
  static CVelmoraVariables store = [] {
    CVelmoraVariables v(CharsetUtf8);
    v.addQuote('\'');
    v.setInt("x", 5);
    v.setString("a", "41");
    v.setInt("s.status.automode", 0);
    v.setString("name", "alice");
    v.setInt("i", 3);
    v.setString("arr.3", "item");
    for (int n = 0; n < 2000; ++n) v.setInt("filler." + std::to_string(n), n);  // a game-sized map
    return v;
  }();
  return store;
}

void runExpression(benchmark::State& state, const char* expression) {
  CVelmoraVariables& store = variables();
  const std::string text = expression;
  for (auto _ : state) benchmark::DoNotOptimize(store.compute(text));
  state.SetItemsProcessed(state.iterations());
}

void BM_ComputeComparison(benchmark::State& state) {
  runExpression(state, "x>3");
}
void BM_ComputeAddition(benchmark::State& state) {
  runExpression(state, "a+1");
}
void BM_ComputeBareName(benchmark::State& state) {
  runExpression(state, "x");
}
void BM_ComputeLongName(benchmark::State& state) {
  runExpression(state, "s.status.automode==0");
}
void BM_ComputeCondition(benchmark::State& state) {
  runExpression(state, "x>=3 && (a+1)*2!=84 || name=='bob'");
}
void BM_ComputeSplicedName(benchmark::State& state) {
  runExpression(state, "arr.(i)");
}

// Evaluating into a value keeps the kind and skips the string result.
void BM_ComputeIntoVariant(benchmark::State& state) {
  CVelmoraVariables& store = variables();
  const std::string text = "x>3";
  CVariant result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.compute(text, result));
    benchmark::DoNotOptimize(result.getInt());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ComputeComparison);
BENCHMARK(BM_ComputeAddition);
BENCHMARK(BM_ComputeBareName);
BENCHMARK(BM_ComputeLongName);
BENCHMARK(BM_ComputeCondition);
BENCHMARK(BM_ComputeSplicedName);
BENCHMARK(BM_ComputeIntoVariant);

}  // namespace
}  // namespace velmora
