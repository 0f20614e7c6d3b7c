// The engine with its usual services on real files: names gain ".iet", scripts are
// parsed once and cached, parser errors are logged with the file name.
#include "script/EngineServices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file/Charset.h"
#include "shell/CDynamicVariables.h"

namespace velmora {
namespace {

class EngineServicesTest : public ::testing::Test {
 protected:
  // The working directory moves to the engine test data so that the script names resolve there,
  // and the previous directory is kept for TearDown. Debug mode and level are both 1, the settings
  // under which the first test expects the parser error line.
  void SetUp() override {
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_TEST_DATA "/engine");
    setDefaultCharset(CharsetUtf8);
    CDynamicVariables& configuration = CDynamicVariables::instance();
    configuration.setString("ini.Boot", "main");
    configuration.setInt("ini.DebugMode", 1);
    configuration.setInt("ini.DebugLevel", 1);
  }
  void TearDown() override {
    std::filesystem::current_path(m_previous);
    // The singleton store is destroyed so that the next test starts without this test's "ini."
    // values.
    CDynamicVariables::destroyInstance();
  }

 private:
  std::filesystem::path m_previous;
};

TEST_F(EngineServicesTest, RunsFilesByNameWithoutExtensionAndLogsParserErrors) {
  CVelmora engine(makeEngineServices());
  std::vector<std::string> lines;
  engine.logger().setSink([&lines](const std::string& line) { lines.push_back(line); });
  // boot returns false when it succeeds; the missing-script test below expects true when it fails.
  ASSERT_FALSE(engine.boot(false));
  // One update of 1000 is enough to run main and its call into sub until the scripts exit.
  engine.update(1000);
  IScriptVariables& variables = engine.variables();
  EXPECT_EQ(variables.getString("a"), "1");
  EXPECT_EQ(variables.getString("b"), "2");
  EXPECT_EQ(variables.getString("inSub"), "2601");
  EXPECT_EQ(engine.status(), CVelmora::STATUS_EXIT);
  // Both scripts are in the parse cache under names with ".iet" added, although ini.Boot named
  // only "main".
  EXPECT_NE(engine.scripts().blocks("main.iet"), nullptr);
  EXPECT_NE(engine.scripts().blocks("sub.iet"), nullptr);
  // There is exactly one logged line: the parser error, with the file name and line in front and a
  // trailing newline.
  EXPECT_EQ(lines, std::vector<std::string>{"main.iet(4): /loop に対応する loop が見つかりません。\n"});
}

TEST_F(EngineServicesTest, MissingBootScriptFailsTheBoot) {
  // Here the name already carries ".iet", and no such file exists in the data folder.
  CDynamicVariables::instance().setString("ini.Boot", "absent.iet");
  CVelmora engine(makeEngineServices());
  EXPECT_TRUE(engine.boot(false));
}

}  // namespace
}  // namespace velmora
