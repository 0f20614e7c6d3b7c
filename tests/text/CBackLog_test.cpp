// The backlog: which pages it keeps and for how long, what a replayed page shows (fonts,
// ruby, voices), stepping through pages in a bound layer, and its saved form.
#include "text/CBackLog.h"

#include <gtest/gtest.h>

#include "LinkTestSupport.h"
#include "save/CSerializer.h"

namespace velmora {
namespace {

using testing::LinkLayerFixture;

CScriptBlock tag(const std::string& name,
                 std::initializer_list<std::pair<std::string, std::string>> params = {}) {
  CScriptBlock block(name);
  for (const auto& param : params) block.set(param.first, param.second);
  return block;
}

CScriptBlock print(const std::string& data) {
  return tag("print", {{"data", data}});
}

std::vector<CFontProperty> startFonts(std::uint8_t size = 16) {
  CFontProperty property(2);
  property.size = size;
  property.rubysize = 8;
  property.width = 300;
  property.height = 200;
  return {property};
}

void addPages(CBackLog& backlog, int count) {
  for (int i = 0; i < count; ++i)
    backlog.addPage({print(std::to_string(i))}, startFonts(), false, "page " + std::to_string(i), {});
}

// Every base character's width on the page, in order (a 16 px multi-byte glyph is 16 wide).
std::vector<float> widths(const CTextLayer& text) {
  std::vector<float> out;
  for (const auto& line : text.lines())
    for (const auto& block : line->blocks())
      for (const auto& character : block->base) out.push_back(character->cellWidth());
  return out;
}

TEST(BackLog, KeepsTheNewestPagesUpToItsBound) {
  CBackLog backlog;
  addPages(backlog, 150);
  ASSERT_EQ(backlog.size(), CBackLog::kMaxPages);
  EXPECT_EQ(backlog.page(0).annotation, "page 49");
  EXPECT_EQ(backlog.page(100).annotation, "page 149");
  // However long the game runs, the pages held stay at the bound.
  addPages(backlog, 10000);
  EXPECT_EQ(backlog.size(), CBackLog::kMaxPages);
  EXPECT_EQ(backlog.page(100).annotation, "page 9999");
}

TEST(BackLog, APageWithoutPrintedTextIsNotAdded) {
  CBackLog backlog;
  EXPECT_FALSE(backlog.addPage({tag("rt"), tag("rt")}, startFonts(), false, "", {}));
  EXPECT_EQ(backlog.size(), 0u);
}

TEST(BackLog, BoundsAreNormalisedAndFontTagsDroppedWithoutIncludeFont) {
  CBackLog backlog;
  const std::vector<CScriptBlock> blocks = {tag("font", {{"size", "24"}}), print("あ"), tag("/font")};
  backlog.addPage(blocks, startFonts(), false, "", TRect<float>(50, 40, -30, -20));
  backlog.addPage(blocks, startFonts(), true, "", {});
  EXPECT_FLOAT_EQ(backlog.page(0).left, 20);
  EXPECT_FLOAT_EQ(backlog.page(0).right, 50);
  EXPECT_FLOAT_EQ(backlog.page(0).top, 20);
  EXPECT_EQ(backlog.pageTags(0, false), std::vector<std::string>({"[print data=\"あ\"]"}));
  EXPECT_EQ(backlog.pageTags(1, false).size(), 3u);
  EXPECT_EQ(backlog.pageTags(1, true).size(), 4u);  // the starting font first
  EXPECT_TRUE(backlog.pageTags(2, false).empty());
}

TEST(BackLog, ReplayFollowsFontsExcludedFontsAndRuby) {
  CBackLog backlog;
  backlog.addPage(
      {print("あ"), tag("font", {{"size", "24"}}), print("い"),
       tag("font", {{"size", "32"}, {"exclude_backlog", "1"}}), print("う"), tag("/font"), print("え"),
       tag("/font"), print("お"), tag("ruby", {{"text", "る"}}), print("か"), tag("/ruby")},
      startFonts(), true, "", {});
  LinkLayerFixture f;
  backlog.renderPage(0, *f.layer);
  // 32 is excluded: "う" stays at 24; its "/font" still pops to 24, the next to 16.
  EXPECT_EQ(widths(*f.layer), std::vector<float>({16, 24, 24, 24, 16, 16}));
  const auto& rubyBlock = f.layer->lines()[0]->blocks().back();
  ASSERT_EQ(rubyBlock->ruby.size(), 1u);
  EXPECT_EQ(rubyBlock->base.size(), 1u);
}

TEST(BackLog, VoicesBecomeLinksThatPlayTheVoiceAgain) {
  CBackLog backlog;
  std::vector<std::string> played;
  backlog.setVoicePlayer([&played](const CScriptBlock& voice) { played.push_back(voice.get("file")); });
  // A voice in the text links its own text; a voice known only from the sound records
  // links the whole page.
  backlog.addPage({print("ab"), tag("voice", {{"file", "one.ogg"}}), print("cd"), tag("/voice"), print("ef")},
                  startFonts(), false, "", {});
  backlog.addPage({print("gh")}, startFonts(), false, "", {},
                  {tag("voice", {{"file", "two.ogg"}}), tag("/voice")});
  LinkLayerFixture f;
  backlog.renderPage(0, *f.layer);
  ASSERT_EQ(f.layer->links().size(), 1u);
  EXPECT_EQ(f.layer->links()[0]->characters().size(), 2u);
  f.frame(4, 8, true);   // "a": plain
  f.frame(20, 8, true);  // "c": the voice
  EXPECT_EQ(played, std::vector<std::string>({"one.ogg"}));
  backlog.renderPage(1, *f.layer);
  f.frame(4, 8, true);
  EXPECT_EQ(played, std::vector<std::string>({"one.ogg", "two.ogg"}));
}

TEST(BackLog, BoundPresentationStopsAtBothEnds) {
  CBackLog backlog;
  LinkLayerFixture f;
  EXPECT_FALSE(backlog.open(f.layer));  // nothing to show
  backlog.addPage({print("a")}, startFonts(), false, "", {});
  backlog.addPage({print("bb")}, startFonts(), false, "", {});
  ASSERT_TRUE(backlog.open(f.layer));
  EXPECT_EQ(backlog.displayed(), 1);
  EXPECT_EQ(widths(*f.layer).size(), 2u);
  EXPECT_FALSE(backlog.newer());  // the newest page: the caller closes
  EXPECT_TRUE(backlog.older());
  EXPECT_EQ(widths(*f.layer).size(), 1u);
  EXPECT_FALSE(backlog.older());  // the oldest page: nothing changes
  EXPECT_EQ(backlog.displayed(), 0);
  EXPECT_EQ(widths(*f.layer).size(), 1u);
  EXPECT_FALSE(backlog.clear());  // not while shown
  backlog.close();
  EXPECT_EQ(backlog.displayed(), -1);
  EXPECT_TRUE(widths(*f.layer).empty());
  EXPECT_TRUE(backlog.clear());
  EXPECT_EQ(backlog.size(), 0u);
}

TEST(BackLog, SavedFormRoundTripsAndABrokenImageKeepsDefaults) {
  CBackLog backlog;
  backlog.addPage({print("a"), tag("font", {{"size", "20"}}), print("b")}, startFonts(12), true, "note",
                  TRect<float>(1, 2, 30, 40), {tag("voice", {{"file", "v.ogg"}})});
  backlog.marginMiddle = 5;
  CSerializer writer;
  writer.put(static_cast<const ISerializable&>(backlog));
  CSerializer::Image image = writer.finish();

  CSerializer reader;
  ASSERT_FALSE(reader.attach(image));
  CBackLog loaded;
  ASSERT_FALSE(reader.get(static_cast<ISerializable&>(loaded)));
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded.page(0).annotation, "note");
  EXPECT_EQ(loaded.page(0).blocks, backlog.page(0).blocks);
  EXPECT_EQ(loaded.page(0).voices, backlog.page(0).voices);
  EXPECT_EQ(loaded.page(0).fonts.at(0).size, 12);
  EXPECT_FLOAT_EQ(loaded.page(0).bottom, 42);
  EXPECT_FLOAT_EQ(loaded.marginMiddle, 5);

  // Cut short: reading fails or yields a valid backlog, never more than the bound.
  const std::size_t size = static_cast<std::size_t>(image->size());
  for (std::size_t cut : {std::size_t(3), size / 2, size - 5}) {
    CSerializer broken;
    if (broken.attach(image->data(), cut)) continue;
    CBackLog partial;
    broken.get(static_cast<ISerializable&>(partial));
    EXPECT_LE(partial.size(), CBackLog::kMaxPages);
  }
}

}  // namespace
}  // namespace velmora
