// The engine log's collapsing of repeated lines: a runaway script must not flood the
// log, and no line or count may be lost.
#include "script/CScriptLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(CScriptLog, IdenticalLinesInARowAreWrittenOnceWithTheirCount) {
  std::vector<std::string> lines;
  {
    CScriptLog log(2);
    log.setMode(3);  // the sink only
    log.setLevel(3);
    log.setSink([&](const std::string& line) { lines.push_back(line); });
    for (int i = 0; i < 5; ++i) log.log(1, 0, "error %d", 7);
    log.log(1, 1, "error %d", 7);  // indented: another line
    log.log(1, 0, "other");
    log.log(1, 0, "other");
    log.flushRepeats();
    log.log(1, 0, "other");
    log.log(1, 0, "last");
    log.log(1, 0, "last");
  }  // the count of a run still open is written at the end
  const std::vector<std::string> expected = {
      "error 7\n", "（直前の行がさらに4回繰り返されました）\n", "  error 7\n",
      "other\n",   "（直前の行がさらに1回繰り返されました）\n", "（直前の行がさらに1回繰り返されました）\n",
      "last\n",    "（直前の行がさらに1回繰り返されました）\n",
  };
  EXPECT_EQ(lines, expected);
}

// A runaway of two failing tags logs two lines in turn: the run is written twice (so
// it shows), then counted.
TEST(CScriptLog, ARepeatedRunOfLinesIsWrittenTwiceThenCounted) {
  std::vector<std::string> lines;
  CScriptLog log(2);
  log.setMode(3);
  log.setLevel(3);
  log.setSink([&](const std::string& line) { lines.push_back(line); });
  log.log(1, 0, "start");
  for (int i = 0; i < 100; ++i) {
    log.log(1, 0, "too deep");
    log.log(1, 0, "not found");
  }
  log.log(1, 0, "too deep");
  log.log(1, 0, "end");
  const std::vector<std::string> expected = {
      "start\n",    "too deep\n",  "not found\n",
      "too deep\n", "not found\n", "（直前の2行の並びが繰り返され、さらに197行続きました）\n",
      "end\n",
  };
  EXPECT_EQ(lines, expected);
}

// A runaway whose lines never repeat exactly is cut at the frame's line budget; the
// count of what was left out comes with the next frame.
TEST(CScriptLog, LinesPastTheFrameBudgetAreCounted) {
  std::vector<std::string> lines;
  CScriptLog log(2);
  log.setMode(3);
  log.setLevel(3);
  log.setSink([&](const std::string& line) { lines.push_back(line); });
  const int logged = static_cast<int>(CScriptLog::kMaxLinesPerFrame) + 25;
  for (int i = 0; i < logged; ++i) log.log(1, 0, "line %d", i);
  ASSERT_EQ(lines.size(), CScriptLog::kMaxLinesPerFrame);
  log.newFrame();
  log.log(1, 0, "next frame");
  ASSERT_EQ(lines.size(), CScriptLog::kMaxLinesPerFrame + 2);
  EXPECT_EQ(lines[lines.size() - 2], "（1フレームのログが上限を超えたため、25行を省略しました）\n");
  EXPECT_EQ(lines.back(), "next frame\n");
}

}  // namespace
}  // namespace velmora
