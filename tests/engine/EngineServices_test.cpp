// The engine with its usual services on real files: names gain ".iet", scripts are
// parsed once and cached, parser errors are logged with the file name.
#include "engine/EngineServices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file/Charset.h"
#include "shell/CDynamicVariables.h"

namespace velmora {
namespace {

// The usual services over the process-wide configuration the fixture fills.
CVelmora::Services servicesWithConfiguration() {
  CVelmora::Services services = makeEngineServices();
  services.configuration = &CDynamicVariables::instance();
  return services;
}

class EngineServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_TEST_DATA "/engine");
    setDefaultCharset(CharsetUtf8);
    CDynamicVariables& configuration = CDynamicVariables::instance();
    configuration.setString("ini.Boot", "main");
    configuration.setInt("ini.DebugMode", 1);
    configuration.setInt("ini.DebugLevel", 1);
    // The game folder is the source tree's test data: the engine must write no global
    // or system data there when it ends.
    configuration.setBool("ini.NoSave", true);
  }
  void TearDown() override {
    std::filesystem::current_path(m_previous);
    CDynamicVariables::destroyInstance();
  }

 private:
  std::filesystem::path m_previous;
};

TEST_F(EngineServicesTest, RunsFilesByNameWithoutExtensionAndLogsParserErrors) {
  CVelmora engine(servicesWithConfiguration());
  std::vector<std::string> lines;
  engine.logger().setSink([&lines](const std::string& line) { lines.push_back(line); });
  ASSERT_FALSE(engine.boot(false));
  engine.update(1000);
  IScriptVariables& variables = engine.variables();
  EXPECT_EQ(variables.getString("a"), "1");
  EXPECT_EQ(variables.getString("b"), "2");
  EXPECT_EQ(variables.getString("inSub"), "2601");
  EXPECT_EQ(engine.status(), CVelmora::STATUS_EXIT);
  EXPECT_NE(engine.scripts().blocks("main.iet"), nullptr);
  EXPECT_NE(engine.scripts().blocks("sub.iet"), nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"main.iet(4): /loop に対応する loop が見つかりません。\n"});
}

// A window that is full screen and minimised at the same time, as far as the tag can tell.
class CFullScreenMinimizedUi : public CHeadlessSystemUi {
 public:
  bool isFullScreen() const override { return true; }
  bool isMinimized() const override { return true; }
};

TEST_F(EngineServicesTest, VarTagAsksTheWindowAboutItsState) {
  for (const bool window : {false, true}) {
    CVelmora::Services services = servicesWithConfiguration();
    if (window) services.systemUi = std::make_unique<CFullScreenMinimizedUi>();
    CVelmora engine(std::move(services));
    for (const char* function : {"fullscreen", "minimize"}) {
      CScriptBlock block("var", 1);
      block.set("system", function);
      block.set("name", function);
      engine.executeTag(block, false);
      EXPECT_EQ(engine.variables().getString(function), window ? "1" : "0") << function;
    }
  }
}

TEST_F(EngineServicesTest, MissingBootScriptFailsTheBoot) {
  CDynamicVariables::instance().setString("ini.Boot", "absent.iet");
  CVelmora engine(servicesWithConfiguration());
  EXPECT_TRUE(engine.boot(false));
}

}  // namespace
}  // namespace velmora
