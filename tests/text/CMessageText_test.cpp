// The text tags' work below the engine: overflow onto new pages, the font stack, ruby,
// layer changes, tween lists, settings blocks, page records and their saved form.
#include "text/CMessageText.h"

#include <gtest/gtest.h>

#include "FakeGlyphSource.h"
#include "display/CTweenRegistry.h"
#include "save/CSerializer.h"
#include "text/TextTagParameters.h"

namespace velmora {
namespace {

// FakeHost records each created layer id and each layered switch as plain strings, so a test
// compares the host calls by equality; every layer it makes runs its tweens in the host's one
// registry.
struct FakeHost : IMessageLayerHost {
  std::shared_ptr<CTextLayer> createTextLayer(const std::string& id) override {
    created.push_back(id);
    // Each layer gets a fake glyph source and a factory that gives every glyph cell an empty
    // display object, so layout runs without real drawing.
    return std::make_shared<CTextLayer>(
        std::make_shared<testing::FakeGlyphSource>(),
        [](const TGlyphCell&, int) { return std::make_shared<CDisplayObject>(); }, tweens);
  }
  void setLayered(const std::string& id, bool layered) override {
    // A switch on is kept as the id plus "+", a switch off as the id plus "-", for example "a+"
    // then "a-".
    changes.push_back(id + (layered ? "+" : "-"));
  }
  CTweenRegistry tweens;
  std::vector<std::string> created;
  std::vector<std::string> changes;
};

// Builds a script block of the given name and sets each parameter pair on it in the order given.
CScriptBlock tag(const std::string& name,
                 std::initializer_list<std::pair<std::string, std::string>> parameters = {}) {
  CScriptBlock block(name);
  for (const auto& [key, value] : parameters) block.set(key, value);
  return block;
}

// Wraps text as the data parameter of a print tag, the block form that print() takes and that the
// page record keeps.
CScriptBlock text(const std::string& data) {
  return tag("print", {{"data", data}});
}

struct MessageTextTest : ::testing::Test {
  // The host owns the registry the layers' tweens run in, so it outlives them.
  FakeHost host;
  CMessageText messages{host, 2, 1};
  // play keeps the default modes; the other tests make their own TModes with one flag set to true.
  CMessageText::TModes play;

  // Names each block of the current page record, adding ":" and the data when it has data, so a
  // print of あい reads "print:あい" and a closing ruby tag reads "/ruby".
  std::vector<std::string> recordNames() {
    std::vector<std::string> names;
    for (const CScriptBlock& block : messages.current()->pageRecord())
      names.push_back(block.name() + (block.has("data") ? ":" + block.get("data") : ""));
    return names;
  }
};

// Each overflow inserts a click wait, a new page and the rest; running them as the
// engine would fills page after page, and each page records only what it shows.
TEST_F(MessageTextTest, TextLongerThanTwoPagesContinuesAfterEachClick) {
  messages.select("msg", -1);
  // With 24-pixel glyphs a 48 by 32 area holds one line of two characters, so the seven characters
  // fill three pages (あい, うえ, おか) and leave き on a fourth.
  messages.current()->text().property().width = 48;
  messages.current()->text().property().height = 32;
  std::vector<CScriptBlock> queue = {text("あいうえおかき")};
  std::vector<std::string> pages;
  int overflows = 0;
  // Runs the blocks as the engine would: the front block is taken off, and an overflow puts its
  // inserted blocks in front so they run next; the "@" click wait matches neither branch and is
  // passed over.
  while (!queue.empty()) {
    const CScriptBlock block = queue.front();
    queue.erase(queue.begin());
    if (block.name() == "rp") {
      // Before the page ends, its last recorded print is noted, which shows what that page held.
      pages.push_back(recordNames().empty() ? "" : recordNames().back());
      messages.endPage(play);
    } else if (block.name() == "print") {
      TTextTagResult result = messages.print(block, play);
      if (result.overflowed) {
        ++overflows;
        EXPECT_EQ(result.level, 2);
        EXPECT_STREQ(result.format, "メッセージレイヤーがあふれました。(%s)");
        ASSERT_EQ(result.insert.size(), 3u);
        EXPECT_EQ(result.insert[0].name(), "@");
        queue.insert(queue.begin(), result.insert.begin(), result.insert.end());
      }
    }
    // Stops the test if the overflow keeps coming back instead of the loop ending.
    ASSERT_LT(overflows, 10);
  }
  EXPECT_EQ(overflows, 3);
  EXPECT_EQ(pages, (std::vector<std::string>{"print:あい", "print:うえ", "print:おか"}));
  EXPECT_EQ(recordNames(), (std::vector<std::string>{"print:き"}));
}

TEST_F(MessageTextTest, UnitThatFitsNoLineIsDroppedButEarlierTextIsRecorded) {
  messages.select("msg", -1);
  // A 20-pixel line takes "a" but not the 24-pixel あ, so printing stops with level 2, the rest
  // from あ as the argument, no inserted blocks and only "a" recorded.
  messages.current()->text().property().width = 20;
  const TTextTagResult result = messages.print(text("aあb"), play);
  EXPECT_EQ(result.level, 2);
  EXPECT_EQ(result.argument, "あb");
  EXPECT_TRUE(result.insert.empty());
  EXPECT_EQ(recordNames(), (std::vector<std::string>{"print:a"}));
}

// Replaying puts あ on the layer without recording it; fast forward neither records い nor puts it
// on the layer, which leaves one character and an empty record.
TEST_F(MessageTextTest, ReplayingRecordsNothingAndFastForwardPrintsNothing) {
  messages.select("msg", -1);
  CMessageText::TModes replay;
  replay.replaying = true;
  messages.print(text("あ"), replay);
  CMessageText::TModes fastForward;
  fastForward.fastForward = true;
  messages.print(text("い"), fastForward);
  EXPECT_TRUE(messages.current()->pageRecord().empty());
  EXPECT_EQ(messages.current()->text().characterCount(), 1);
}

TEST_F(MessageTextTest, FontStack) {
  // The default font is set before the layer is selected, because a new layer takes the defaults
  // when it is made.
  messages.defaultFont().size = 20;
  messages.select("msg", -1);
  CMessageLayer& layer = *messages.current();
  EXPECT_EQ(layer.text().property().size, 20) << "a new layer starts with the defaults";
  // The first font tag pushes an entry; the second, with stack "0", changes that top entry
  // instead, so the stack holds the base and one entry, with size 40 and the red from the first
  // tag.
  messages.font(tag("font", {{"size", "30"}, {"color", "0xff0000"}}), play);
  messages.font(tag("font", {{"size", "40"}, {"stack", "0"}}), play);
  EXPECT_EQ(layer.fontStack().size(), 2u);
  EXPECT_EQ(layer.text().property().size, 40);
  EXPECT_EQ(layer.text().property().color, 0xFF0000u);
  EXPECT_EQ(messages.closeFont(tag("/font"), play).level, 0);
  EXPECT_EQ(layer.text().property().size, 20);
  // Closing with only the base entry left fails with level 3 and does not pop it.
  const TTextTagResult error = messages.closeFont(tag("/font"), play);
  EXPECT_EQ(error.level, 3);
  EXPECT_STREQ(error.format, "対になるfontタグが見つかりません。");
  EXPECT_EQ(layer.text().property().size, 20) << "the base entry stays";
  messages.font(tag("font", {{"size", "50"}}), play);
  // fontinit drops every pushed entry and goes back to the base size of 20.
  messages.fontInit(tag("fontinit"), play);
  EXPECT_EQ(layer.fontStack().size(), 1u);
  EXPECT_EQ(layer.text().property().size, 20);
}

TEST(CMessageLayerFonts, FontWithoutStackOnAnEmptyStackStillPushes) {
  FakeHost host;
  CMessageLayer layer(host.createTextLayer("x"));
  // stack "0" would change the top entry, but the stack is empty, so the entry is pushed.
  layer.applyFont(CScriptParameters{{"size", "12"}, {"stack", "0"}}, false);
  ASSERT_EQ(layer.fontStack().size(), 1u);
  EXPECT_EQ(layer.text().property().size, 12);
}

TEST_F(MessageTextTest, RubyCollectsItsBaseAndNestingIsReported) {
  messages.select("msg", -1);
  EXPECT_EQ(messages.ruby(tag("ruby", {{"text", "かんじ"}}), play).level, 0);
  // A ruby tag inside an open ruby is refused with level 1, and its text is not used.
  const TTextTagResult nested = messages.ruby(tag("ruby", {{"text", "べつ"}}), play);
  EXPECT_EQ(nested.level, 1);
  EXPECT_STREQ(nested.format, "rubyタグは二重にできません。");
  // Prints inside the ruby collect the base; the close makes one block whose base is the two
  // characters and whose ruby is かんじ, with all four tags kept in the record.
  messages.print(text("漢"), play);
  messages.print(text("字"), play);
  EXPECT_EQ(messages.closeRuby(tag("/ruby"), play).level, 0);
  EXPECT_FALSE(messages.inRuby());
  const auto& block = messages.current()->text().lines()[0]->blocks().at(0);
  EXPECT_EQ(block->base.size(), 2u);
  EXPECT_EQ(block->ruby.size(), 3u) << "the first ruby text is kept";
  EXPECT_EQ(recordNames(), (std::vector<std::string>{"ruby", "print:漢", "print:字", "/ruby"}));
  EXPECT_EQ(messages.closeRuby(tag("/ruby"), play).level, 1);
}

TEST_F(MessageTextTest, RubyOverflowRetriesTheUnitOnTheNextPage) {
  messages.select("msg", -1);
  // あい fills the only line, so the ruby unit overflows when /ruby closes it; the inserted blocks
  // end with that /ruby, and the ruby stays open so its base is still there on the next page.
  messages.current()->text().property().height = 32;
  messages.current()->text().property().width = 48;
  messages.print(text("あい"), play);
  messages.ruby(tag("ruby", {{"text", "かん"}}), play);
  messages.print(text("漢"), play);
  const TTextTagResult result = messages.closeRuby(tag("/ruby"), play);
  EXPECT_TRUE(result.overflowed);
  ASSERT_EQ(result.insert.size(), 3u);
  EXPECT_EQ(result.insert[2].name(), "/ruby");
  EXPECT_TRUE(messages.inRuby());
  messages.endPage(play);
  EXPECT_EQ(messages.closeRuby(result.insert[2], play).level, 0);
  EXPECT_EQ(messages.current()->text().characterCount(), 3);
}

TEST_F(MessageTextTest, ChangeAndRestoreLayers) {
  messages.select("", -1);
  // Changing a layer pushes the old id unless stack is "0": "" is pushed going to a, nothing going
  // to b, and b going back to a, which leaves "" and "b".
  TTextTagResult result = messages.changeLayer(tag("chgmsg", {{"id", "a"}, {"layered", "1"}}));
  EXPECT_TRUE(result.currentChanged);
  EXPECT_EQ(result.argument, "a");
  EXPECT_EQ(messages.currentId(), "a");
  messages.changeLayer(tag("chgmsg", {{"id", "b"}, {"stack", "0"}}));
  messages.changeLayer(tag("chgmsg", {{"id", "a"}, {"layered", "0"}}));
  // b has no layered parameter, so only the two changes of a reach the host.
  EXPECT_EQ(host.changes, (std::vector<std::string>{"a+", "a-"}));
  EXPECT_EQ(messages.layerStack(), (std::vector<std::string>{"", "b"}));
  EXPECT_EQ(messages.restoreLayer().argument, "b");
  EXPECT_EQ(messages.restoreLayer().argument, "");
  // With the stack empty, restoring fails with level 3 and keeps the current layer.
  const TTextTagResult empty = messages.restoreLayer();
  EXPECT_EQ(empty.level, 3);
  EXPECT_FALSE(empty.currentChanged);
  // The second change to a reuses its layer, so each id is created once.
  EXPECT_EQ(host.created, (std::vector<std::string>{"", "a", "b"}));
}

TEST_F(MessageTextTest, ChangeWithoutIdDrawsANumberedLayer) {
  for (int i = 0; i < 20; ++i) {
    // stack "0" keeps the layer stack from growing over the twenty changes.
    messages.changeLayer(tag("chgmsg", {{"stack", "0"}}));
    const int id = std::stoi(messages.currentId());
    EXPECT_GE(id, 0);
    EXPECT_LE(id, 65535);
  }
  // Drawn numbers may repeat, so the test asks for more than 15 layers, not 20.
  EXPECT_GT(messages.layers().size(), 15u);
}

TEST_F(MessageTextTest, TweenListsAndTheirTags) {
  messages.select("msg", -1);
  // alpha's -255 becomes a diff of -1 and time 300 is taken over msec; the ease and direction
  // values below are the ones the code gives in and out tweens when no ease is named.
  messages.textTween(tag("scetween", {{"mode", "add"},
                                      {"type", "in"},
                                      {"param", "alpha"},
                                      {"diff", "-255"},
                                      {"time", "300"},
                                      {"msec", "100"},
                                      {"delay", "20"}}));
  // entirexscale sets the entire flag with the XSCALE parameter, and the 50 becomes a diff of 0.5.
  messages.textTween(tag("scetween", {{"mode", "add"},
                                      {"type", "out"},
                                      {"param", "entirexscale"},
                                      {"diff", "50"},
                                      {"msec", "100"},
                                      {"ease", "easeout_back"},
                                      {"randomdelay", "1"}}));
  // textTween returns true only for a type it does not know, so the earlier adds with known types
  // succeeded.
  EXPECT_FALSE(messages.textTween(tag("scetween", {{"mode", "add"}, {"type", "backlog_up_in"}})));
  EXPECT_TRUE(messages.textTween(tag("scetween", {{"mode", "add"}, {"type", "sideways"}})));
  const CMessageLayer& layer = *messages.current();
  ASSERT_EQ(layer.tweens(CMessageLayer::TWEENS_IN).size(), 1u);
  const CTextLayer::CTweenInfo& in = layer.tweens(CMessageLayer::TWEENS_IN)[0];
  EXPECT_EQ(in.param, CTextLayer::CTweenInfo::ALPHA);
  EXPECT_FLOAT_EQ(in.diff, -1);
  EXPECT_EQ(in.time, 300) << "time wins over msec";
  EXPECT_EQ(in.delay, 20);
  EXPECT_EQ(in.ease, 31);
  EXPECT_EQ(in.direction, 0);
  const CTextLayer::CTweenInfo& out = layer.tweens(CMessageLayer::TWEENS_OUT)[0];
  EXPECT_TRUE(out.entire);
  EXPECT_EQ(out.param, CTextLayer::CTweenInfo::XSCALE);
  EXPECT_FLOAT_EQ(out.diff, 0.5f);
  EXPECT_EQ(out.time, 100);
  EXPECT_EQ(out.ease, 23);
  EXPECT_TRUE(out.randomdelay);
  EXPECT_EQ(out.direction, 1);
  // The init mode empties the list of the named type.
  messages.textTween(tag("scetween", {{"mode", "init"}, {"type", "in"}}));
  EXPECT_TRUE(layer.tweens(CMessageLayer::TWEENS_IN).empty());
}

TEST_F(MessageTextTest, ClickWaitStartsInTweensUnlessSkipping) {
  messages.select("msg", -1);
  messages.textTween(tag(
      "scetween", {{"mode", "add"}, {"type", "in"}, {"param", "alpha"}, {"diff", "-255"}, {"time", "100"}}));
  messages.print(text("あ"), play);
  CMessageText::TModes skip;
  skip.skipping = true;
  // Starting the in tweens while skipping starts none, yet marks あ as handled, so the later start
  // runs one tween, for い alone.
  messages.startInTweens(skip);
  EXPECT_EQ(host.tweens.size(), 0u);
  messages.print(text("い"), play);
  messages.startInTweens(play);
  EXPECT_EQ(host.tweens.size(), 1u) << "only the text not yet tweened";
}

TEST_F(MessageTextTest, ProhibitWithHeadOnlyRestoresTheDefaultFoot) {
  messages.select("msg", -1);
  messages.prohibit(tag("prohibit", {{"head", "あい"}, {"foot", "う"}}), play);
  CTextLayer& layer = messages.current()->text();
  EXPECT_EQ(layer.tailProhibited(), (TTextCharacterSet{"う"}));
  // A prohibit tag that gives only head puts the tail set back to its default, which holds 「 and
  // no longer う.
  messages.prohibit(tag("prohibit", {{"head", "え"}}), play);
  EXPECT_EQ(layer.headProhibited(), (TTextCharacterSet{"え"}));
  EXPECT_TRUE(layer.tailProhibited().count("「"));
  EXPECT_FALSE(layer.tailProhibited().count("う"));
}

// The settings blocks are pending until the page ends; word parts do not replace the
// kinsoku block, so both are there to be replayed.
TEST_F(MessageTextTest, PageEndHandsOutTheRecordAndCommitsSettings) {
  messages.select("msg", -1);
  messages.prohibit(tag("prohibit", {{"head", "あ"}}), play);
  messages.wordParts(tag("wordparts", {{"parts", "ab"}}), play);
  messages.indent(tag("indent", {{"pair", "「」("}, {"range", "100"}}), play);
  messages.font(tag("font", {{"size", "30"}}), play);
  messages.print(text("x"), play);
  CMessageLayer& layer = *messages.current();
  // A settings tag is only pending; the committed block (the true argument) stays empty until the
  // page ends.
  EXPECT_TRUE(layer.settingBlock(CMessageLayer::SETTING_PROHIBIT, true).name().empty());
  const auto page = messages.endPage(play);
  ASSERT_TRUE(page);
  // The record holds the five blocks in their order; the page's start fonts are the base alone,
  // and the next page starts with the base and the size-30 entry.
  EXPECT_EQ(page->record.size(), 5u);
  EXPECT_EQ(page->startFonts.size(), 1u);
  EXPECT_EQ(layer.pageStartFonts().size(), 2u) << "the next page starts with the stack as it is";
  EXPECT_TRUE(layer.pageRecord().empty());
  EXPECT_EQ(layer.settingBlock(CMessageLayer::SETTING_PROHIBIT, true).get("head"), "あ");
  EXPECT_EQ(layer.settingBlock(CMessageLayer::SETTING_WORDPARTS, true).get("parts"), "ab");
  EXPECT_EQ(layer.settingBlock(CMessageLayer::SETTING_INDENT, true).get("pair"), "「」(");
  // Ending the page clears the text, leaving one empty line.
  EXPECT_EQ(layer.text().lines().size(), 1u);
  EXPECT_EQ(layer.text().characterCount(), 0);
}

TEST_F(MessageTextTest, MessageTagsListFontsThenRecord) {
  messages.select("msg", -1);
  messages.print(text("a"), play);
  messages.newLine(tag("rt"), play);
  // With true, a line for the font stack comes first, then each record block as tag text; with
  // false only the two tags are listed.
  const std::vector<std::string> tags = messages.current()->pageTags(true);
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].substr(0, 12), "font,left,0,");
  EXPECT_EQ(tags[1], "[print data=\"a\"]");
  EXPECT_EQ(tags[2], "[rt]");
  EXPECT_EQ(messages.current()->pageTags(false).size(), 2u);
}

TEST_F(MessageTextTest, GlyphSettings) {
  messages.select("msg", -1);
  // layer, left and top set both the line and the page glyph, while the rp-prefixed parameters
  // below change only the page glyph.
  messages.glyph(tag("glyph", {{"layer", "wait"}, {"left", "10"}, {"top", "20"}, {"homing", "1"}}));
  const CMessageLayer::CGlyphInfo& glyph = messages.current()->glyph();
  EXPECT_TRUE(glyph.lineEnabled && glyph.pageEnabled && glyph.homing);
  EXPECT_EQ(glyph.pageLayer, "wait");
  EXPECT_EQ(glyph.pagePosition.x, 10);
  messages.glyph(tag("glyph", {{"rplayer", "page"}, {"rpleft", "5"}}));
  EXPECT_EQ(glyph.pageLayer, "page");
  EXPECT_EQ(glyph.pagePosition.x, 5);
  EXPECT_EQ(glyph.pagePosition.y, 20);
  EXPECT_EQ(glyph.lineLayer, "wait");
}

TEST_F(MessageTextTest, SavedStateRoundTrips) {
  messages.select("msg", -1);
  messages.font(tag("font", {{"size", "30"}}), play);
  // The font tag goes with the first page, so the record the layer saves holds the prohibit and
  // the print, and the start fonts include the size-30 entry.
  messages.endPage(play);
  messages.prohibit(tag("prohibit", {{"head", "あ"}}), play);
  messages.print(text("abc"), play);
  messages.textTween(tag("scetween", {{"mode", "add"}, {"type", "hide"}, {"param", "top"}, {"diff", "8"}}));
  CSerializer writer;
  writer.put(*messages.current());
  CSerializer reader;
  // attach and get return false on success.
  ASSERT_FALSE(reader.attach(writer.finish()));
  CMessageLayer loaded(host.createTextLayer("loaded"));
  ASSERT_FALSE(reader.get(loaded));
  EXPECT_EQ(loaded.pageRecord().size(), 2u);
  EXPECT_EQ(loaded.pageRecord()[1], text("abc"));
  ASSERT_EQ(loaded.pageStartFonts().size(), 2u);
  EXPECT_EQ(loaded.pageStartFonts()[1].size, 30);
  // The prohibit came after the page ended, so it is read back as the pending block (false).
  EXPECT_EQ(loaded.settingBlock(CMessageLayer::SETTING_PROHIBIT, false).get("head"), "あ");
  EXPECT_EQ(loaded.tweens(CMessageLayer::TWEENS_HIDE),
            messages.current()->tweens(CMessageLayer::TWEENS_HIDE));
}

// The font parameters and their conversions.
TEST(TextTagParameters, FontParameters) {
  CFontProperty p(2);
  applyFontParameters(p, CScriptParameters{{"left", "10.5"},
                                           {"alpha", "51"},
                                           {"xscale", "150"},
                                           {"size", "999"},
                                           {"rubysize", "12"},
                                           {"color", "0x00ff00"},
                                           {"shadowcolor", "abc"},
                                           {"face", "@gothic"},
                                           {"vertical", "1"},
                                           {"hung", "0"},
                                           {"layermode", "screen"},
                                           {"align", "sideways"},
                                           {"style", "bold,outline_shadow,wavy"}});
  EXPECT_FLOAT_EQ(p.left, 10.5f);
  // alpha 51 is read as 51/255, 0.2, and xscale 150 as a percentage, 1.5.
  EXPECT_FLOAT_EQ(p.alpha, 0.2f);
  EXPECT_FLOAT_EQ(p.xscale, 1.5f);
  // 999 does not fit in 8 bits, and 999 - 3 × 256 leaves 231.
  EXPECT_EQ(p.size, 231) << "999 kept in 8 bits";
  EXPECT_EQ(p.rubysize, 12);
  EXPECT_EQ(p.color, 0x00FF00u);
  // The colours are read as hexadecimal, with or without "0x", so "abc" is 0xABC.
  EXPECT_EQ(p.shadowcolor, 0xABCu);
  EXPECT_EQ(p.face, "@gothic");
  EXPECT_TRUE(p.vertical);
  EXPECT_FALSE(p.hung);
  EXPECT_EQ(p.layermode, 4);
  EXPECT_EQ(p.align, CFontProperty::ALIGN_LEFT) << "an unknown word leaves it";
  EXPECT_EQ(p.style, 8u | 6u);
  EXPECT_EQ(p.top, 0) << "absent parameters keep their value";
}

TEST(TextTagParameters, IndentPairsIgnoreALastUnpairedCharacter) {
  // Characters pair up in order, 「」 then （）, and the lone 『 at the end is dropped.
  const auto pairs = indentPairs(2, "「」（）『");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"（", "）"}));
}

}  // namespace
}  // namespace velmora
