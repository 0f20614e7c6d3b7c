// Tween queues: strict succession without a lost frame, stop and finish of the whole
// chain, and completion calls that end the queue while it is updating.
#include "display/CTweenQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/TTween.h"

namespace velmora {
namespace {

struct Recorder {
  std::vector<float> x, y;
  int completions = 0;
  // The setter captures the vector by reference, so the Recorder must outlive every tween it
  // builds. Completions of all its tweens add to one counter.
  std::unique_ptr<TTween<float>> tween(std::vector<float>& values, double from, double to, int duration) {
    auto t = std::make_unique<TTween<float>>([&values](float v) { values.push_back(v); }, from, to, duration);
    t->setOnComplete([this] { ++completions; });
    return t;
  }
};

TEST(CTweenQueueTest, TweensRunOneAfterAnotherWithoutLosingAFrame) {
  Recorder r;
  CTweenQueue queue;
  queue.append(r.tween(r.x, 0, 100, 100));
  queue.append(r.tween(r.y, 0, 50, 100));
  // The first update starts x at time 1000; x then runs 1000..1100.
  EXPECT_FALSE(queue.update(1000));
  EXPECT_FALSE(queue.update(1050));
  EXPECT_TRUE(r.y.empty());  // the second has not shown its start in advance
  // At 1100 x reaches 100 and completes, and y starts in this same update with its start value 0,
  // so no frame is lost between the two.
  EXPECT_FALSE(queue.update(1100));
  EXPECT_EQ(r.x.back(), 100);
  EXPECT_EQ(r.y, std::vector<float>{0});  // started in the same update
  EXPECT_FALSE(queue.update(1150));
  // (1150 - 1100) / 100 of 0..50 gives 25.
  EXPECT_EQ(r.y.back(), 25);
  // Once the last tween ends, update returns true and keeps doing so on later calls.
  EXPECT_TRUE(queue.update(1200));
  EXPECT_EQ(r.y.back(), 50);
  EXPECT_EQ(r.completions, 2);
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(queue.update(1300));
}

TEST(CTweenQueueTest, EmptyRunsChainWithinOneUpdate) {
  Recorder r;
  CTweenQueue queue;
  // Zero-duration tweens apply their end value and hand over within one update, so x records 7
  // then 9 and y records its start 0, all at 500.
  queue.append(r.tween(r.x, 0, 7, 0));
  queue.append(r.tween(r.x, 7, 9, 0));
  queue.append(r.tween(r.y, 0, 10, 100));
  EXPECT_FALSE(queue.update(500));
  EXPECT_EQ(r.x, (std::vector<float>{7, 9}));
  EXPECT_EQ(r.y, std::vector<float>{0});
  EXPECT_TRUE(CTweenQueue().update(0));  // an empty queue has ended
}

TEST(CTweenQueueTest, FinishAppliesEveryEndValueAndStopNone) {
  Recorder r;
  CTweenQueue queue;
  queue.append(r.tween(r.x, 0, 100, 100));
  queue.append(r.tween(r.y, 0, 50, 100));
  queue.update(1000);
  queue.update(1040);
  // finish writes x's end value and y's end value 50 without y's start, and fires both
  // completions.
  queue.finish();
  EXPECT_EQ(r.x.back(), 100);
  EXPECT_EQ(r.y, std::vector<float>{50});
  EXPECT_EQ(r.completions, 2);
  EXPECT_TRUE(queue.empty());

  Recorder s;
  CTweenQueue stopped;
  stopped.append(s.tween(s.x, 0, 100, 100));
  stopped.append(s.tween(s.y, 0, 50, 100));
  stopped.update(1000);
  stopped.update(1040);
  // stop leaves x at 40 ((1040 - 1000) / 100 of 0..100), never starts y and fires no completion.
  stopped.stop();
  EXPECT_EQ(s.x.back(), 40);
  EXPECT_TRUE(s.y.empty());
  EXPECT_EQ(s.completions, 0);
  EXPECT_TRUE(stopped.update(1100));
}

TEST(CTweenQueueTest, CompletionMayFinishOrStopTheQueueDuringItsUpdate) {
  for (bool finishing : {true, false}) {
    std::vector<float> x, y;
    CTweenQueue queue;
    auto first = std::make_unique<TTween<float>>([&](float v) { x.push_back(v); }, 0, 1, 10);
    first->setOnComplete([&] { finishing ? queue.finish() : queue.stop(); });
    queue.append(std::move(first));
    queue.append(std::make_unique<TTween<float>>([&](float v) { y.push_back(v); }, 0, 5, 10));
    queue.update(0);
    // The first tween's completion finishes or stops the queue during update(10). The update still
    // reports the end; with finish, y gets only its end value 5.
    EXPECT_TRUE(queue.update(10)) << finishing;
    EXPECT_EQ(y, finishing ? std::vector<float>{5} : std::vector<float>{}) << finishing;
    EXPECT_TRUE(queue.empty());
  }
}

}  // namespace
}  // namespace velmora
