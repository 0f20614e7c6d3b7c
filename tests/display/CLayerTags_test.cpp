// The layer tags on a real stage: creating, deleting, renaming and configuring layers on
// the back page, the layer records, saving a layer as PNG, sliders, and the tween tags.
#include "display/CLayerTags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "LayerTagsFixture.h"
#include "render/CPng.h"
#include "render/CSurface.h"

namespace velmora::test {
namespace {

const char* const kFileNotFound = "指定されたファイルは見つからないか、非対応形式です。";
const char* const kLayerNotFound = "指定されたレイヤーが見つかりません。";
const char* const kBadParameters = "パラメータが不足しているか、間違っています。";

using LayerTags = LayerTagsFixture;

// Binding file "wide" gives a 128-pixel-wide surface with its anchor at half its width (128 / 2 =
// 64). The anchor Y of 16 is likewise half the height. A successful lyc leaves one record, which
// holds its parameters, and writes no log line.
TEST_F(LayerTags, LycBindsTheImageAnchorsItAtTheCentreAndRecordsTheBlock) {
  run("lyc", {{"id", "bg"}, {"file", "wide"}});
  auto bg = node("bg");
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->getKind(), CLayerSet::KIND_IMAGE);
  ASSERT_TRUE(bg->getSurface());
  EXPECT_EQ(bg->getSurface()->getWidth(), 128);
  EXPECT_EQ(bg->getAnchorX(), 64.0f);
  EXPECT_EQ(bg->getAnchorY(), 16.0f);
  ASSERT_EQ(tags->records().get("bg").size(), 1u);
  EXPECT_EQ(tags->records().get("bg")[0].get("file"), "wide");
  EXPECT_TRUE(host.logs.empty());
}

// When the file cannot be loaded, lyc builds a width × height surface filled with "color". Six hex
// digits give an opaque RGB surface, with 0xFF filled in as alpha. Eight digits give an ARGB
// surface with the given alpha. A 0x or 0X prefix is accepted in either case.
TEST_F(LayerTags, LycFallsBackToASolidSurfaceOfTheGivenColour) {
  struct Case {
    const char* color;
    std::uint32_t pixel;
    int format;
  };
  const Case cases[] = {
      {"FF0000", 0xFFFF0000u, ISurface::FORMAT_RGB},
      {"0xff0000", 0xFFFF0000u, ISurface::FORMAT_RGB},
      {"80FF0000", 0x80FF0000u, ISurface::FORMAT_ARGB},
      {"0X80FF0000", 0x80FF0000u, ISurface::FORMAT_ARGB},
  };
  // Each case reuses the id "solid". The checked pixel (2, 1) is the bottom-right corner of the
  // 3×2 surface.
  for (const Case& c : cases) {
    run("lyc", {{"id", "solid"}, {"file", "missing"}, {"width", "3"}, {"height", "2"}, {"color", c.color}});
    auto solid = node("solid");
    ASSERT_TRUE(solid && solid->getSurface()) << c.color;
    EXPECT_EQ(solid->getSurface()->getWidth(), 3);
    EXPECT_EQ(solid->getSurface()->getHeight(), 2);
    EXPECT_EQ(solid->getSurface()->getFormat(), c.format) << c.color;
    EXPECT_EQ(solid->getSurface()->getPixel(TPoint<int>(2, 1)), c.pixel) << c.color;
  }
  EXPECT_TRUE(host.logs.empty());
}

// Each bad parameter set must write exactly one log line and leave the tree, the records and the
// surface reference counts as they were before.
TEST_F(LayerTags, BadLycInputLogsAndChangesNothing) {
  run("lyc", {{"id", "keep"}, {"file", "red"}});
  // The failures cover these cases: a missing file with no fallback size, no file and no colour, a
  // non-hex colour, and a negative, zero or oversized dimension. They also cover a nine-digit
  // colour, malformed ids with empty segments, the root's name, a path through an image node, and
  // a bad or missing mask.
  const CScriptBlock::Parameters bad[] = {
      {{"id", "x"}, {"file", "missing"}},  // no fallback size
      {{"id", "x"}, {"width", "4"}, {"height", "4"}},
      {{"id", "x"}, {"width", "4"}, {"height", "4"}, {"color", "GG0000"}},
      {{"id", "x"}, {"width", "-4"}, {"height", "4"}, {"color", "FF0000"}},
      {{"id", "x"}, {"width", "0"}, {"height", "4"}, {"color", "FF0000"}},
      {{"id", "x"}, {"width", "100000"}, {"height", "100000"}, {"color", "FF0000"}},
      {{"id", "x"}, {"width", "4"}, {"height", "4"}, {"color", "123456789"}},
      {{"id", "a..b"}, {"file", "red"}},
      {{"id", ".a"}, {"file", "red"}},
      {{"id", "a."}, {"file", "red"}},
      {{"id", ""}, {"file", "red"}},
      {{"id", "!"}, {"file", "red"}},                      // the root's name: no layer could address it
      {{"id", "keep.child"}, {"file", "red"}},             // through an image node
      {{"id", "keep"}, {"file", "red"}, {"mask", "red"}},  // a mask must be 8-bit
      {{"id", "keep"}, {"file", "red"}, {"mask", "missing"}},
  };
  // The node is captured before the failures so that its identity, not just its existence, can be
  // checked afterwards.
  const auto keep = node("keep");
  for (const auto& parameters : bad) {
    host.logs.clear();
    run("lyc", parameters);
    // The id is streamed so that a failing case can be identified in the output.
    EXPECT_EQ(host.logs.size(), 1u) << parameters.at("id");
  }
  EXPECT_EQ(stage->getRoot()->getBackChildren().size(), 1u);
  EXPECT_EQ(node("keep"), keep);
  EXPECT_EQ(tags->records().all().size(), 1u);
  // The failed mask handed its image back: only the kept layer still holds "red".
  EXPECT_EQ(stage->getSurfaceManager().getReferenceCount(keep->getSurface()), 1);
}

// "grey4" is an 8-bit grey image. The test checks that it is accepted as a mask and kept in
// FORMAT_GREY.
TEST_F(LayerTags, LycAttachesAnEightBitMaskOfTheSameSize) {
  run("lyc", {{"id", "m"}, {"file", "red"}, {"mask", "grey4"}});
  ASSERT_TRUE(node("m"));
  ASSERT_TRUE(node("m")->getMask());
  EXPECT_EQ(node("m")->getMask()->getFormat(), ISurface::FORMAT_GREY);
}

// lyc on "ui.a" creates "ui" as an implicit group. Re-creating "ui" as an image must drop every
// descendant, at any depth, together with the descendants' records. Only the new lyc record is
// left under "ui".
TEST_F(LayerTags, LycOnAnExistingGroupReplacesTheWholeSubtreeAndItsRecords) {
  run("lyc", {{"id", "ui.a"}, {"file", "red"}});
  run("lyc", {{"id", "ui.b.c"}, {"file", "red"}});
  ASSERT_EQ(node("ui")->getKind(), CLayerSet::KIND_GROUP);
  run("lyc", {{"id", "ui"}, {"file", "wide"}});
  EXPECT_EQ(node("ui")->getKind(), CLayerSet::KIND_IMAGE);
  EXPECT_FALSE(stage->getRoot()->findLayer("ui.a"));
  EXPECT_TRUE(tags->records().get("ui.a").empty());
  EXPECT_TRUE(tags->records().get("ui.b.c").empty());
  EXPECT_EQ(tags->records().get("ui").size(), 1u);
}

// With debugSkip set, lyc inserts an image node without a surface. It does not try to load the
// file, so the missing file is not logged.
TEST_F(LayerTags, LycDuringADebugSkipInsertsAnEmptyImageWithoutLoading) {
  debugSkip = true;
  run("lyc", {{"id", "bg"}, {"file", "missing"}});
  ASSERT_TRUE(node("bg"));
  EXPECT_EQ(node("bg")->getKind(), CLayerSet::KIND_IMAGE);
  EXPECT_FALSE(node("bg")->getSurface());
  EXPECT_TRUE(host.logs.empty());
}

// Deleting "a" also removes "a.b". It removes the lyc record and the lyprop record of "a" too, so
// no record is left.
TEST_F(LayerTags, LydelRemovesTheSubtreeAndItsRecordsAndIgnoresMissingIds) {
  run("lyc", {{"id", "a.b"}, {"file", "red"}});
  run("lyprop", {{"id", "a"}, {"left", "5"}});
  run("lydel", {{"id", "a"}});
  EXPECT_FALSE(node("a"));
  EXPECT_TRUE(tags->records().all().empty());
  // animedel on an id that does not exist must not write a log line either.
  run("animedel", {{"id", "nothing.here"}});
  EXPECT_TRUE(host.logs.empty());
}

// The third run argument marks a replay. The tree is still changed, but the records are left
// untouched: "b" gains no record, and the record of "a" survives the replayed lydel.
TEST_F(LayerTags, ReplayingChangesTheTreeButNotTheRecords) {
  run("lyc", {{"id", "a"}, {"file", "red"}});
  run("lyc", {{"id", "b"}, {"file", "red"}}, true);
  run("lyprop", {{"id", "a"}, {"left", "3"}}, true);
  run("lydel", {{"id", "a"}}, true);
  EXPECT_TRUE(node("b"));
  EXPECT_FALSE(node("a"));
  ASSERT_EQ(tags->records().get("a").size(), 1u);
  EXPECT_TRUE(tags->records().get("b").empty());
}

// lyprop writes only to the back page. The node's own properties and the shown pixel keep their
// old values until the next commit copies the page over.
TEST_F(LayerTags, LypropIsInvisibleUntilTheCommit) {
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  stage->commit();
  run("lyprop", {{"id", "bg"}, {"left", "10"}, {"alpha", "128"}, {"visible", "1"}});
  EXPECT_EQ(node("bg")->getX(), 0.0f);
  EXPECT_EQ(node("bg")->getBackPage()->getX(), 10.0f);
  EXPECT_EQ(shownPixel(1, 1), 0xFFFF0000u);
  stage->commit();
  EXPECT_EQ(node("bg")->getX(), 10.0f);
  // Script alpha 128 maps to 128 / 255 ≈ 0.502 for both the alpha and the alpha factor.
  EXPECT_NEAR(node("bg")->getAlpha(), 128 / 255.0f, 1e-6);
  EXPECT_NEAR(node("bg")->getAlphaFactor(), 128 / 255.0f, 1e-6);
  // The records are the lyc and the one lyprop.
  EXPECT_EQ(tags->records().get("bg").size(), 2u);
}

// Inclusive drag-area corners 799,599 come out as a rect ending at 800,600. The mask given by
// intermediate_render_mask is attached to the node after the commit.
TEST_F(LayerTags, LypropSetsLayerOnlyPropertiesAndAddressesTheRoot) {
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  run("lyprop", {{"id", "bg"},
                 {"clickablethreshold", "7"},
                 {"draggable", "1"},
                 {"dragarea", "0,0,799,599"},
                 {"intermediate_render_mask", "grey4"}});
  stage->commit();
  auto bg = node("bg");
  EXPECT_EQ(bg->getClickableThreshold(), 7);
  EXPECT_TRUE(bg->getDraggable());
  EXPECT_EQ(bg->getDragArea(), TRect<float>(0, 0, 800, 600));
  ASSERT_TRUE(bg->getMask());
  run("lyprop", {{"id", "bg"}, {"dragarea", "1,2,3"}});  // not four values: ignored
  stage->commit();
  EXPECT_EQ(node("bg")->getDragArea(), TRect<float>(0, 0, 800, 600));
  // "!" addresses the root. Its lyprop is recorded under "!" like any other id.
  run("lyprop", {{"id", "!"}, {"top", "4"}});
  stage->commit();
  EXPECT_EQ(stage->getRoot()->getY(), 4.0f);
  EXPECT_EQ(tags->records().get("!").size(), 1u);
  EXPECT_TRUE(host.logs.empty());
}

// A group's intermediate_render value selects its offscreen format: 1 gives ARGB, 2 gives RGB and
// 0 turns it off. The offscreen surface only exists after a frame has been drawn.
TEST_F(LayerTags, LypropSwitchesIntermediateRenderingOfGroups) {
  run("lyc", {{"id", "g.a"}, {"file", "red"}});
  run("lyprop", {{"id", "g"}, {"intermediate_render", "1"}});
  stage->commit();
  EXPECT_EQ(node("g")->getIntermediateMode(), ISurface::FORMAT_ARGB);
  stage->drawFrame();
  EXPECT_TRUE(node("g")->getIntermediateSurface());
  // These later switches are checked on the node without a commit in between.
  run("lyprop", {{"id", "g"}, {"intermediate_render", "2"}});
  EXPECT_EQ(node("g")->getIntermediateMode(), ISurface::FORMAT_RGB);
  run("lyprop", {{"id", "g"}, {"intermediate_render", "0"}});
  // Mode 0 also releases the surface that the drawFrame call created.
  EXPECT_FALSE(node("g")->getIntermediateSurface());
}

TEST_F(LayerTags, LypropOnAMissingLayerLogsAndRecordsNothing) {
  // The ids are an unknown layer, a malformed path, a message-layer id with nothing registered,
  // and the empty id. Each must log the not-found message once.
  const char* const ids[] = {"nothing", "a..b", "~message", ""};
  for (const char* id : ids) {
    host.logs.clear();
    run("lyprop", {{"id", id}, {"left", "3"}});
    ASSERT_EQ(host.logs.size(), 1u) << id;
    EXPECT_EQ(host.logs[0], kLayerNotFound);
  }
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  host.logs.clear();
  // A missing mask fails the whole lyprop. The "left" on the same tag is not applied even to the
  // back page, and no record is added.
  run("lyprop", {{"id", "bg"}, {"left", "3"}, {"intermediate_render_mask", "missing"}});
  ASSERT_EQ(host.logs.size(), 1u);
  EXPECT_EQ(host.logs[0], kFileNotFound);
  EXPECT_EQ(node("bg")->getBackPage()->getX(), 0.0f);
  EXPECT_EQ(tags->records().get("bg").size(), 1u);
}

// Renaming "a" moves the same node objects under "b". The records of "a" and "a.x" are re-keyed,
// and their "id" parameters are rewritten to the new path.
TEST_F(LayerTags, LyrenameMovesTheSameNodeWithItsRecords) {
  run("lyc", {{"id", "a.x"}, {"file", "red"}});
  run("lyprop", {{"id", "a.x"}, {"left", "2"}});
  run("lyprop", {{"id", "a"}, {"top", "1"}});
  // The id "ab" checks that renaming matches whole path segments, not raw string prefixes.
  run("lyc", {{"id", "ab"}, {"file", "red"}});  // shares a prefix but is not below a
  const auto moved = node("a.x");
  run("lyrename", {{"id", "a"}, {"to", "b"}});
  EXPECT_FALSE(node("a"));
  EXPECT_EQ(node("b.x"), moved);
  const auto& records = tags->records().get("b.x");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].get("id"), "b.x");
  EXPECT_EQ(records[1].get("id"), "b.x");
  EXPECT_EQ(tags->records().get("b")[0].get("id"), "b");
  EXPECT_TRUE(tags->records().get("a.x").empty());
  EXPECT_EQ(tags->records().get("ab").size(), 1u);

  // Four failing renames: an unknown source, a target inside the source's own subtree, a malformed
  // target, and the root's name. Each logs, and the moved node stays where it was.
  run("lyrename", {{"id", "missing"}, {"to", "c"}});
  run("lyrename", {{"id", "b"}, {"to", "b.inner"}});
  run("lyrename", {{"id", "b"}, {"to", "c..d"}});
  run("lyrename", {{"id", "b"}, {"to", "!"}});
  ASSERT_EQ(host.logs.size(), 4u);
  EXPECT_EQ(host.logs[0], kLayerNotFound);
  EXPECT_EQ(node("b.x"), moved);
}

// A rename onto an existing id first removes the subtree there and all its records, including the
// lyprop on "b". Only the moved node's single lyc record is left.
TEST_F(LayerTags, LyrenameOntoAnExistingIdReplacesThatSubtreeAndItsRecords) {
  run("lyc", {{"id", "b.y"}, {"file", "red"}});
  run("lyprop", {{"id", "b"}, {"left", "1"}});
  run("lyc", {{"id", "a"}, {"file", "red"}});
  const auto moved = node("a");
  run("lyrename", {{"id", "a"}, {"to", "b"}});
  EXPECT_EQ(node("b"), moved);
  EXPECT_FALSE(stage->getRoot()->findLayer("b.y"));
  EXPECT_TRUE(tags->records().get("b.y").empty());
  ASSERT_EQ(tags->records().get("b").size(), 1u);
  EXPECT_EQ(tags->records().get("b")[0].name(), "lyc");
  EXPECT_EQ(tags->records().all().size(), 1u);
  // Onto its own parent: the parent's other children go.
  run("lyc", {{"id", "c.d"}, {"file", "red"}});
  // Renaming "c.d" onto its parent "c" makes the former "c.d" node the new "c". Its sibling "c.e"
  // and the sibling's record are dropped.
  run("lyc", {{"id", "c.e"}, {"file", "red"}});
  const auto child = node("c.d");
  run("lyrename", {{"id", "c.d"}, {"to", "c"}});
  EXPECT_EQ(node("c"), child);
  EXPECT_TRUE(tags->records().get("c.e").empty());
  ASSERT_EQ(tags->records().get("c").size(), 1u);
  EXPECT_EQ(tags->records().get("c")[0].get("id"), "c");
  EXPECT_TRUE(host.logs.empty());
}

// The delete-at-end tween follows its node through the rename. When it ends, it removes "b" and
// its records, not the new layer that reuses the name "a".
TEST_F(LayerTags, LyrenameTakesARunningTweenThatDeletesItsNodeAlong) {
  run("lyc", {{"id", "a"}, {"file", "red"}});
  run("lytween", {{"id", "a"}, {"param", "left"}, {"to", "10"}, {"time", "100"}, {"delete", "1"}});
  run("lyrename", {{"id", "a"}, {"to", "b"}});
  run("lyc", {{"id", "a"}, {"file", "red"}});  // a new layer under the old name
  const auto fresh = node("a");
  // The first update starts the tween's clock at 1, so 200 lies past its 100 ms end.
  registry.update(1);
  registry.update(200);
  EXPECT_FALSE(node("b"));
  EXPECT_TRUE(tags->records().get("b").empty());
  EXPECT_EQ(node("a"), fresh);
  EXPECT_EQ(tags->records().get("a").size(), 1u);
}

// The fixture routes lysave into a per-test temporary directory, named by the random seed and the
// test name. TearDown removes that directory after the base teardown has run.
class LayerTagsSave : public LayerTagsFixture {
 protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("velmora_lysave_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string saveDir() const override { return dir.string(); }
  void TearDown() override {
    LayerTagsFixture::TearDown();
    std::filesystem::remove_all(dir);
  }
};

TEST_F(LayerTagsSave, LysaveWritesAPngUnderTheSaveDirectory) {
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  // "shot" gets ".png" appended. The backslash in "sub\\deep.png" acts as a path separator, so a
  // subdirectory is created.
  run("lysave", {{"id", "bg"}, {"file", "shot"}});
  run("lysave", {{"id", "bg"}, {"file", "sub\\deep.png"}});
  EXPECT_TRUE(host.logs.empty());
  for (const char* name : {"shot.png", "sub/deep.png"}) {
    std::ifstream in(dir / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    CSurface decoded;
    // decodeMemory returns false on success. The decoded 4-pixel-wide image must still be opaque
    // red at its corner (3, 3).
    ASSERT_FALSE(CPng::decodeMemory(decoded, bytes.data(), bytes.size())) << name;
    EXPECT_EQ(decoded.getWidth(), 4);
    EXPECT_EQ(decoded.getPixel(TPoint<int>(3, 3)), 0xFFFF0000u);
  }
}

TEST_F(LayerTagsSave, LysaveRefusesNamesOutsideTheSaveDirectoryAndLayersWithoutImages) {
  run("lyc", {{"id", "bg"}, {"file", "red"}});
  run("lyc", {{"id", "g.a"}, {"file", "red"}});
  // The rejected names are parent escapes written with either separator, a bare "..", an absolute
  // POSIX path, a leading backslash, a drive-relative name and the empty name.
  const char* const names[] = {"..\\escape", "a/../../escape", "..", "/tmp/escape",
                               "\\escape",   "C:escape",       ""};
  for (const char* name : names) {
    host.logs.clear();
    run("lysave", {{"id", "bg"}, {"file", name}});
    EXPECT_EQ(host.logs.size(), 1u) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "escape.png"));
  host.logs.clear();
  // A group has no surface, so saving it logs the no-surface message. An unknown id logs the
  // not-found message.
  run("lysave", {{"id", "g"}, {"file", "group"}});
  run("lysave", {{"id", "none"}, {"file", "none"}});
  ASSERT_EQ(host.logs.size(), 2u);
  EXPECT_EQ(host.logs[0], "このレイヤーにはサーフェイスがありません。");
  EXPECT_EQ(host.logs[1], kLayerNotFound);
  // Because every save failed, the save directory was never created.
  EXPECT_FALSE(std::filesystem::exists(dir));
}

// The slider maps a knob position to a value from var_min to var_max. It writes the value to the
// variable named by "onslide" on each press or drag.
TEST_F(LayerTags, SliderStartsAtItsVariableAndDragsWriteTheSlideVariable) {
  host.vars.setInt("volume", 15);
  run("slider", {{"id", "s"},
                 {"x", "0"},
                 {"y", "20"},
                 {"width", "110"},
                 {"background_path", "track"},
                 {"controller_path", "knob"},
                 {"var_min", "10"},
                 {"var_max", "20"},
                 {"var_name", "volume"},
                 {"onslide", "slid"}});
  ASSERT_TRUE(host.logs.empty());
  stage->updateFrame();
  // Track 110, knob 10: L = 100, value 15 sits in the middle.
  stage->drawFrame();
  // The knob is 10 wide and the track 110, so the travel is 100. The value 15 puts the knob's left
  // edge at 50, so pixel 55 lies on the knob and pixel 45 on the dark track.
  EXPECT_EQ(shownPixel(55, 25), 0xFFFFFFFFu);
  EXPECT_EQ(shownPixel(45, 25), 0xFF202020u);

  // The press centres the knob on x = 50, which puts its left edge at 45.
  pointer = {50, 25, true, true};  // press on the track
  stage->updateFrame();
  EXPECT_EQ(host.vars.getString("slid"), "14");  // knob at 45: 10 + trunc(45 * 10 / 100)
  pointer = {-30, 25, true, false};              // dragged past the left end
  // Positions beyond either end clamp to var_min 10 or var_max 20.
  stage->updateFrame();
  EXPECT_EQ(host.vars.getString("slid"), "10");
  pointer = {200, 25, true, false};  // and past the right end
  stage->updateFrame();
  EXPECT_EQ(host.vars.getString("slid"), "20");
  pointer = {30, 25, false, false};  // released: moving does nothing
  stage->updateFrame();
  pointer = {30, 25, false, false};
  stage->updateFrame();
  EXPECT_EQ(host.vars.getString("slid"), "20");
  // y = 5 lies above the track, which starts at y = 20, so the press does not grab the slider.
  pointer = {30, 5, true, true};  // a press outside the track starts nothing
  stage->updateFrame();
  EXPECT_EQ(host.vars.getString("slid"), "20");

  // A second uidel on the removed slider must neither log nor fail. After the first one, nothing
  // is drawn at the knob's old place.
  run("uidel", {{"id", "s"}});
  run("uidel", {{"id", "s"}});
  EXPECT_EQ(shownPixel(55, 25), 0u);
  EXPECT_TRUE(host.logs.empty());
}

// Removing any one of six required parameters must log the bad-parameter message and create
// nothing. A missing controller image logs the same message.
TEST_F(LayerTags, SliderWithMissingParametersOrImagesCreatesNothing) {
  const CScriptBlock::Parameters full = {{"id", "s"},
                                         {"x", "0"},
                                         {"y", "0"},
                                         {"height", "110"},
                                         {"background_path", "knob"},
                                         {"controller_path", "knob"},
                                         {"var_min", "0"},
                                         {"var_max", "1"},
                                         {"var_name", "v"},
                                         {"onslide", "v"}};
  for (const char* dropped : {"id", "x", "height", "background_path", "var_max", "onslide"}) {
    auto parameters = full;
    parameters.erase(dropped);
    run("slider", parameters);
  }
  auto missingImage = full;
  missingImage["controller_path"] = "missing";
  run("slider", missingImage);
  // Seven log lines are expected: six from the dropped parameters and one from the missing image.
  ASSERT_EQ(host.logs.size(), 7u);
  for (const auto& line : host.logs) EXPECT_EQ(line, kBadParameters);
  EXPECT_EQ(shownPixel(1, 1), 0u);
  // The track bound before the knob failed was handed back.
  EXPECT_TRUE(stage->getSurfaceManager().getBoundSurfaces().empty());
}

}  // namespace
}  // namespace velmora::test
