// Tags that reach the operating system: native calls, file copy and delete, caption.
#include "engine/CSystemTags.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../platform/FileSizeLimit.h"
#include "EngineFixture.h"

namespace velmora::test {
namespace {

using P = CScriptBlock::Parameters;

// Each native call writes its result into a main variable, and the test expects text back only
// from the first call: an empty result when the library cannot free the text, when the method or
// library is missing, or when the method returns nothing.
TEST_F(EngineTest, CallNativeReturnsTheTextOnlyWhenTheLibraryCanFreeIt) {
  addScript(
      "main.iet",
      ScriptBuilder()
          .tag("callnative",
               P{{"module", VELMORA_TEST_NATIVE}, {"method", "Upper"}, {"param", "abc"}, {"result", "up"}})
          .tag("callnative", P{{"module", VELMORA_TEST_NATIVE_NODELETE},
                               {"method", "Upper"},
                               {"param", "abc"},
                               {"result", "kept"}})
          .tag("callnative", P{{"module", VELMORA_TEST_NATIVE}, {"method", "Missing"}, {"result", "missing"}})
          .tag("callnative", P{{"module", VELMORA_TEST_NATIVE}, {"method", "Nothing"}, {"result", "none"}})
          .tag("callnative", P{{"module", "no-such-library.so"}, {"method", "Upper"}, {"result", "nolib"}})
          .tag("stop"));
  // These results start as "x", so an empty value afterwards proves the tag overwrote them rather
  // than leaving them untouched.
  vars->main = {{"kept", "x"}, {"missing", "x"}, {"none", "x"}, {"nolib", "x"}};
  bootAndRun();
  EXPECT_EQ(vars->main["up"], "ABC");
  // The same Upper call as the first one gives empty text here because this module cannot free
  // what it returns.
  EXPECT_EQ(vars->main["kept"], "");
  EXPECT_EQ(vars->main["missing"], "");
  EXPECT_EQ(vars->main["none"], "");
  EXPECT_EQ(vars->main["nolib"], "");
}

// Gives each test a scratch folder holding one source file, and removes the folder again in
// TearDown.
class FileTagTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The folder name carries gtest's random seed, so runs with different seeds use different
    // folders; tests in one run share the name, and TearDown empties it between them.
    folder = std::filesystem::temp_directory_path() /
             ("velmora-filetag-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    // The source is 3 MiB plus 17 bytes (3145745), and the copy test checks that exact size, so a
    // copy that dropped part of the tail would fail the check.
    std::ofstream(folder / "source.bin", std::ios::binary) << std::string(3 * 1048576 + 17, 'q');
  }
  void TearDown() override {
    // remove_all also takes the a/b subfolders that the copy creates.
    std::filesystem::remove_all(folder);
    EngineTest::TearDown();
  }
  std::filesystem::path folder;
};

TEST_F(FileTagTest, CopyMakesDirectoriesAndDeleteRemoves) {
  // Logging is on so the message for the missing source can be found in logLines.
  enableLog(1);
  const std::string source = (folder / "source.bin").string();
  // Neither "a" nor "b" exists yet, so this copy only succeeds if the tag creates the missing
  // folders.
  const std::string target = (folder / "a" / "b" / "copy.bin").string();
  addScript(
      "main.iet",
      ScriptBuilder()
          .tag("file", P{{"command", "copy"}, {"src", source}, {"dst", target}})
          .tag("file", P{{"command", "copy"}, {"src", (folder / "absent").string()}, {"dst", target + "2"}})
          .tag("file", P{{"command", "delete"}, {"target", source}})
          .tag("stop"));
  bootAndRun();
  EXPECT_EQ(std::filesystem::file_size(target), 3u * 1048576 + 17);
  EXPECT_FALSE(std::filesystem::exists(source));
  // The failed copy must not leave an empty or partial target behind.
  EXPECT_FALSE(std::filesystem::exists(target + "2"));
  bool notFound = false;
  for (const std::string& line : logLines)
    notFound |= line.find("ファイルが見つかりません。") != std::string::npos;
  EXPECT_TRUE(notFound);
}

TEST_F(FileTagTest, CopyOntoItselfKeepsTheFile) {
  // The target is the source itself, once spelt as it is and once in other case.
  const std::string source = (folder / "source.bin").string();
  // The test expects this target, which differs from the source only in case, to count as the
  // source, so nothing is created under the upper-case name.
  const std::string upper = (folder / "SOURCE.BIN").string();
  addScript("main.iet", ScriptBuilder()
                            .tag("file", P{{"command", "copy"}, {"src", source}, {"dst", source}})
                            .tag("file", P{{"command", "copy"}, {"src", source}, {"dst", upper}})
                            .tag("stop"));
  bootAndRun();
  // Copying a file onto itself must not truncate it; its full size is still there.
  EXPECT_EQ(std::filesystem::file_size(source), 3u * 1048576 + 17);
  EXPECT_FALSE(std::filesystem::exists(upper));
}

// A copy that cannot be completed (a full disk, a device as target) says so and leaves
// the old target whole.
TEST_F(FileTagTest, AFailedCopyKeepsTheOldTargetAndLogsTheError) {
  enableLog(1);
  const std::string target = (folder / "target.bin").string();
  // The target already holds short content, so the test can see whether a failed copy overwrote or
  // truncated it.
  std::ofstream(target, std::ios::binary) << "old target";
  addScript(
      "main.iet",
      ScriptBuilder()
          .tag("file", P{{"command", "copy"}, {"src", (folder / "source.bin").string()}, {"dst", target}})
          .tag("file",
               P{{"command", "copy"}, {"src", (folder / "source.bin").string()}, {"dst", "/dev/full"}})
          .tag("stop"));
  {
    // The test expects the first copy to fail while this object lives: the source is larger than
    // the 1048576 passed here. The inner scope releases it before the target is read back.
    test::FileSizeLimit fullDisk(1048576);
    bootAndRun();
  }
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "old target");
  // Only source.bin and target.bin may remain, so a failed copy leaves no temporary or partial
  // file in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            2);
  // Exactly two log lines: one for each failed copy, in tag order.
  ASSERT_EQ(logLines.size(), 2u);
  EXPECT_NE(logLines[0].find("ファイルのコピーに失敗しました。"), std::string::npos) << logLines[0];
  // Writing to /dev/full fails in the way the second message describes.
  EXPECT_NE(logLines[1].find("書き込み先ファイルが作成できません。"), std::string::npos) << logLines[1];
}

TEST_F(EngineTest, DebugPrintAndDebugSettings) {
  // Debug mode 1 with level 2 lets prints of level 2 through, and the level-3 print is dropped.
  addScript("main.iet", ScriptBuilder()
                            .tag("debug", P{{"mode", "1"}, {"level", "2"}})
                            .tag("debugprint", P{{"level", "2"}, {"data", "shown"}})
                            .tag("debugprint", P{{"level", "3"}, {"data", "hidden"}})
                            .tag("stop"));
  bootAndRun();
  // The place "(2)" is the second tag, so a print is logged with the place of its own tag.
  EXPECT_TRUE(logged("main.iet(2): shown"));
  // A single line shows that the debug tag logs nothing itself and the level-3 print was dropped.
  EXPECT_EQ(logLines.size(), 1u);
}

}  // namespace
}  // namespace velmora::test
