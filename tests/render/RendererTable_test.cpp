// The renderer choice: entries are tried in order, the first that starts wins, a forced
// software start skips the others, and a table where nothing starts says so.
#include "render/RendererTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/CGdiRenderer.h"

namespace velmora {
namespace {

// A renderer that starts or not as told and records that it was tried.
class FakeRenderer : public IGraphicsRenderer {
 public:
  // The tried vector is held by reference, so it must outlive every renderer made here; in the
  // tests it is declared before any chosen renderer, so it is destroyed after them.
  FakeRenderer(bool starts, std::vector<std::string>& tried, std::string name)
      : m_starts(starts), m_tried(tried), m_name(std::move(name)) {}
  // Appends its name before answering, so the tests see exactly which entries were built and
  // tried. Success is reported as false here, as with the real renderer's initialize, hence the
  // negation.
  bool initialize(const std::shared_ptr<IRenderWindow>&) override {
    m_tried.push_back(m_name);
    return !m_starts;
  }
  bool beginFrame() override { return false; }
  void endFrame() override {}
  void clear() override {}
  int getScreenWidth() const override { return 0; }
  int getScreenHeight() const override { return 0; }
  std::shared_ptr<ISurface> getRenderTarget() const override { return nullptr; }
  void setRenderTarget(const std::shared_ptr<ISurface>&) override {}
  void captureScreen(ISurface&) override {}
  int getPendingClear() const override { return 0; }
  void setPendingClear(int) override {}
  std::shared_ptr<ISurface> createSurface() override { return nullptr; }
  std::unique_ptr<IDrawCache> createDrawCache() override { return nullptr; }
  void draw(const TDrawItem&, IDrawCache&) override {}

 private:
  bool m_starts;
  std::vector<std::string>& m_tried;
  std::string m_name;
};

TEST(RendererTable, TriesEntriesInOrderAndKeepsTheFirstThatStarts) {
  std::vector<std::string> tried;
  // Each entry's factory builds a fake renderer only when called, so an entry the chooser never
  // reaches leaves no trace in tried.
  auto entry = [&tried](const char* name, bool software, bool starts) {
    return TRendererEntry{name, software, [&tried, name, starts] {
                            return std::make_shared<FakeRenderer>(starts, tried, name);
                          }};
  };
  // gpu-a fails and gpu-b starts, so an unforced choice stops at gpu-b and never builds soft.
  const std::vector<TRendererEntry> table = {entry("gpu-a", false, false), entry("gpu-b", false, true),
                                             entry("soft", true, true)};
  const auto window = std::make_shared<CHeadlessWindow>(64, 48);

  TChosenRenderer chosen = chooseRenderer(window, false, table);
  EXPECT_TRUE(chosen.valid);
  EXPECT_FALSE(chosen.software);
  EXPECT_EQ(tried, (std::vector<std::string>{"gpu-a", "gpu-b"}));

  tried.clear();
  // Forcing software skips both GPU entries and goes straight to the software one.
  chosen = chooseRenderer(window, true, table);
  EXPECT_TRUE(chosen.valid);
  EXPECT_TRUE(chosen.software);
  EXPECT_EQ(tried, (std::vector<std::string>{"soft"}));

  tried.clear();
  // With no entry starting, both are tried in order and the result is marked not valid.
  chosen = chooseRenderer(window, false, {entry("gpu-a", false, false), entry("soft", true, false)});
  EXPECT_FALSE(chosen.valid);
  EXPECT_NE(chosen.renderer, nullptr);  // the last one tried, drawing into nothing
  EXPECT_EQ(tried, (std::vector<std::string>{"gpu-a", "soft"}));
}

TEST(RendererTable, TheBuiltInTableEndsWithTheSoftwareRenderer) {
  ASSERT_FALSE(rendererTable().empty());
  EXPECT_TRUE(rendererTable().back().software);
  // The two-argument call is given no table; with software forced on a 32 by 16 headless window,
  // the chosen renderer must report that window's size.
  const TChosenRenderer chosen = chooseRenderer(std::make_shared<CHeadlessWindow>(32, 16), true);
  ASSERT_TRUE(chosen.valid);
  EXPECT_EQ(chosen.renderer->getScreenWidth(), 32);
  EXPECT_EQ(chosen.renderer->getScreenHeight(), 16);
}

}  // namespace
}  // namespace velmora
