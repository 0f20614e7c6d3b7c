// The layer tween tags: "lytween" moves both pages of a node over engine time, waits
// with status 4, reports or deletes at its end and leaves end-state records;
// "lytweendel" jumps to the end; "tweenset" ... "/tweenset" chains tweens.
#include <gtest/gtest.h>

#include "LayerTagsFixture.h"

namespace velmora::test {
namespace {

using LayerTweenTags = LayerTagsFixture;

// The commit before the lyprop makes the back page separate from the fore page, so the tween must
// write the same X to both.
TEST_F(LayerTweenTags, LeftFromZeroTo600OverOneSecondMovesBothPages) {
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  stage->commit();
  run("lyprop", {{"id", "bg"}, {"top", "5"}});  // a back page exists now
  run("lytween", {{"id", "bg"}, {"param", "left"}, {"from", "0"}, {"to", "600"}, {"time", "1000"}});
  ASSERT_TRUE(host.logs.empty());
  const struct {
    std::uint32_t now;
    float x;
  } frames[] = {{1000, 0}, {1250, 150}, {1500, 300}, {1750, 450}, {2000, 600}, {2100, 600}};
  for (const auto& frame : frames) {
    registry.update(frame.now);
    EXPECT_FLOAT_EQ(node("bg")->getX(), frame.x) << frame.now;
    EXPECT_FLOAT_EQ(node("bg")->getBackPage()->getX(), frame.x) << frame.now;
  }
  // The finished tween is gone from the registry.
  EXPECT_EQ(registry.size(), 0u);
  // The record holds the end state, not the motion.
  const auto& records = tags->records().get("bg");
  // The records are the lyc, the lyprop "top", and a final lyprop holding left = 600.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].name(), "lyprop");
  EXPECT_EQ(records[2].get("left"), "600");
}

// The "from" value is applied as soon as the tween is created, before any update. Script alpha 255
// ends as 1.0.
TEST_F(LayerTweenTags, AlphaAppliesFromAtOnceInScriptUnits) {
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  run("lytween", {{"id", "bg"}, {"param", "alpha"}, {"from", "0"}, {"to", "255"}, {"time", "1000"}});
  EXPECT_EQ(node("bg")->getAlpha(), 0.0f);
  registry.update(10);
  registry.update(1010);
  EXPECT_EQ(node("bg")->getAlpha(), 1.0f);
}

// A sync tween sets host status 4. The status only returns to 0 when the tween reaches its end,
// here at 1 + 100 ms.
TEST_F(LayerTweenTags, SyncWaitsWithStatusFourUntilTheTweenEnds) {
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  run("lytween", {{"id", "bg"}, {"param", "top"}, {"to", "10"}, {"time", "100"}, {"sync", "1"}});
  EXPECT_EQ(host.status(), 4);
  registry.update(1);
  registry.update(50);
  EXPECT_EQ(host.status(), 4);
  registry.update(101);
  EXPECT_EQ(host.status(), 0);
  EXPECT_EQ(node("bg")->getY(), 10.0f);
}

// Only a tween with a label is passed to the end report, and the label is carried in the handler.
// The delete tween removes its node and the node's records when it ends.
TEST_F(LayerTweenTags, EndHandlerIsReportedAndDeleteRemovesTheNode) {
  std::vector<CTweenRegistry::Handler> reported;
  registry.setEndReport([&reported](const CTweenRegistry::Handler& handler) { reported.push_back(handler); });
  run("lyc", {{"id", "a"}, {"file", "red"}});
  run("lyc", {{"id", "b"}, {"file", "red"}});
  run("lytween", {{"id", "a"}, {"param", "rotate"}, {"to", "90"}, {"time", "10"}, {"label", "*done"}});
  run("lytween", {{"id", "b"}, {"param", "xscale"}, {"to", "50"}, {"time", "10"}, {"delete", "1"}});
  // A tween that deletes its node keeps its own block, so a load deletes it again.
  EXPECT_EQ(tags->records().get("b").back().name(), "lytween");
  registry.update(1);
  registry.update(20);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].at("label"), "*done");
  EXPECT_EQ(node("a")->getRotate(), 90.0f);
  EXPECT_FALSE(node("b"));
  EXPECT_TRUE(tags->records().get("b").empty());
}

TEST_F(LayerTweenTags, LytweendelFinishesEndlessTweensAndDropsTheirRecords) {
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  // A loop or yoyo of -1 never ends by itself. Each such tween adds a record, giving three in
  // total.
  run("lytween", {{"id", "bg"}, {"param", "left"}, {"to", "40"}, {"time", "100"}, {"loop", "-1"}});
  run("lytween",
      {{"id", "bg"}, {"param", "top"}, {"from", "3"}, {"to", "9"}, {"time", "100"}, {"yoyo", "-1"}});
  EXPECT_EQ(tags->records().get("bg").size(), 3u);
  registry.update(1);
  registry.update(50);
  // lytweendel sets each tween to its own "to" value: 40 for left and 9 for top. It clears the
  // node's tweens and leaves only the lyc record. The registry is checked empty only after the
  // following update.
  run("lytweendel", {{"id", "bg"}});
  EXPECT_EQ(node("bg")->getX(), 40.0f);
  EXPECT_EQ(node("bg")->getY(), 9.0f);
  EXPECT_TRUE(node("bg")->getTweens().empty());
  registry.update(60);
  EXPECT_EQ(registry.size(), 0u);
  ASSERT_EQ(tags->records().get("bg").size(), 1u);
  EXPECT_EQ(tags->records().get("bg")[0].name(), "lyc");
}

// Tweens inside a set are queued without being registered. Closing the set starts them as one
// chain that runs in order. A "sync" inside the set does not set the wait status.
TEST_F(LayerTweenTags, TweensInsideATweensetRunOneAfterAnother) {
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  run("tweenset", {});
  run("lytween", {{"id", "bg"}, {"param", "left"}, {"from", "0"}, {"to", "100"}, {"time", "100"}});
  run("lytween",
      {{"id", "bg"}, {"param", "top"}, {"from", "0"}, {"to", "100"}, {"time", "100"}, {"sync", "1"}});
  run("lytween", {{"id", "!"}, {"param", "alpha"}, {"from", "255"}, {"to", "0"}, {"time", "100"}});
  EXPECT_EQ(registry.size(), 0u);  // nothing runs before the set is closed
  EXPECT_EQ(host.status(), 0);     // waiting inside a set would never reach its end
  run("/tweenset", {});
  EXPECT_EQ(registry.size(), 1u);
  ASSERT_EQ(node("bg")->getTweens().size(), 1u);
  // The root's tween list equals that of "bg", so both nodes share the one chain.
  EXPECT_EQ(stage->getRoot()->getTweens(), node("bg")->getTweens());
  registry.update(1);
  registry.update(51);
  // The left tween runs from 1 to 101. At 51 it is halfway at 50, and the top tween has not
  // started yet.
  EXPECT_EQ(node("bg")->getX(), 50.0f);
  EXPECT_EQ(node("bg")->getY(), 0.0f);
  registry.update(101);
  registry.update(151);
  EXPECT_EQ(node("bg")->getX(), 100.0f);
  // At 151 the top tween is halfway, and the root's alpha tween has not begun, so the alpha is
  // still 1.
  EXPECT_EQ(node("bg")->getY(), 50.0f);
  EXPECT_EQ(stage->getRoot()->getAlpha(), 1.0f);
  run("/tweenset", {});  // no set open: nothing happens
  EXPECT_EQ(registry.size(), 1u);
}

// An unknown layer, an unsupported parameter and a malformed id each log once. Nothing is
// registered or recorded for them.
TEST_F(LayerTweenTags, BadTweenInputLogs) {
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  run("lytween", {{"id", "missing"}, {"param", "left"}, {"to", "5"}});
  run("lytween", {{"id", "bg"}, {"param", "width"}, {"to", "5"}});
  run("lytweendel", {{"id", "a..b"}});
  EXPECT_EQ(host.logs.size(), 3u);
  EXPECT_EQ(registry.size(), 0u);
  EXPECT_EQ(tags->records().get("bg").size(), 1u);
  // An unknown curve is reported and the tween runs linearly.
  host.logs.clear();
  // An unknown curve logs once and falls back to linear: 25 ms of 100 gives 25.
  run("lytween", {{"id", "bg"}, {"param", "left"}, {"to", "100"}, {"time", "100"}, {"ease", "wobble"}});
  ASSERT_EQ(host.logs.size(), 1u);
  registry.update(1);
  registry.update(26);
  EXPECT_EQ(node("bg")->getX(), 25.0f);
}

// A "~" id addresses a message layer registered on the stage. lyprop changes it directly, with no
// commit, and records under the tilde id.
TEST_F(LayerTweenTags, TildeIdsAddressMessageLayers) {
  auto message = std::make_shared<CDisplayObject>();
  stage->setMessageLayer("msg", message);
  run("lyprop", {{"id", "~msg"}, {"left", "12"}, {"alpha", "0"}, {"visible", "0"}});
  EXPECT_EQ(message->getX(), 12.0f);
  EXPECT_EQ(message->getAlpha(), 0.0f);
  EXPECT_FALSE(message->getVisible());
  EXPECT_EQ(tags->records().get("~msg").size(), 1u);

  run("lytween", {{"id", "~msg"}, {"param", "alpha"}, {"from", "0"}, {"to", "255"}, {"time", "100"}});
  run("lytween", {{"id", "~msg"}, {"param", "top"}, {"to", "80"}, {"time", "100"}, {"loop", "-1"}});
  registry.update(1);
  registry.update(51);
  // At 51, half of the 100 ms has passed: the alpha is 0.5 and the top is 40.
  EXPECT_FLOAT_EQ(message->getAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(message->getY(), 40.0f);
  run("lytweendel", {{"id", "~msg"}});  // the endless one too ends at its end value
  EXPECT_EQ(registry.size(), 0u);
  EXPECT_EQ(message->getAlpha(), 1.0f);
  EXPECT_EQ(message->getY(), 80.0f);
  EXPECT_TRUE(host.logs.empty());

  // The bare "~", an unregistered name and a child path each make all three tags log once. The
  // message layer's X stays at 12.
  for (const char* id : {"~", "~other", "~msg.child"}) {
    host.logs.clear();
    run("lyprop", {{"id", id}, {"left", "1"}});
    run("lytween", {{"id", id}, {"param", "left"}, {"to", "5"}});
    run("lytweendel", {{"id", id}});
    EXPECT_EQ(host.logs.size(), 3u) << id;
  }
  EXPECT_EQ(message->getX(), 12.0f);
}

// Deleting a node with an endless tween still running, then committing, must leave the registry
// empty after the next update.
TEST_F(LayerTweenTags, DeletingANodeStopsItsTweensWhereTheyAre) {
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  run("lytween", {{"id", "bg"}, {"param", "left"}, {"to", "100"}, {"time", "100"}, {"loop", "-1"}});
  registry.update(1);
  run("lydel", {{"id", "bg"}});
  stage->commit();  // the fore page let go of the node as well
  registry.update(2);
  EXPECT_EQ(registry.size(), 0u);
}

}  // namespace
}  // namespace velmora::test
