// The save folder: the one name check of every file written there, folders made on the
// way, and the previous version kept beside a save file.
#include "save/CSaveStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmora {
namespace {

namespace fs = std::filesystem;
// Passed as the storage's second constructor argument.
constexpr int kUtf8 = 2;

// Slash and backslash both separate folders. A component that is exactly .. is refused, while
// names that merely contain dots pass. Empty names, absolute or colon-bearing names, a trailing
// separator and an embedded NUL are refused too.
TEST(CSaveStorage, NamesMustStayInsideTheSaveFolder) {
  struct Case {
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {"shot.png", true},   {"sub\\deep.png", true},
      {"a/b/c.dat", true},  {"..a", true},
      {"a..\\b", true},     {"", false},
      {"..", false},        {"..\\escape", false},
      {"a/../../x", false}, {"a\\..", false},
      {"/tmp/x", false},    {"\\x", false},
      {"C:x", false},       {"a:b", false},
      {"sub\\", false},     {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(CSaveStorage::isValidName(c.name), c.valid) << c.name;
}

TEST(CSaveStorage, WritesIntoTheFolderAndKeepsThePreviousVersionWhenAsked) {
  // A scratch folder under the working directory, cleared first so files from earlier runs cannot
  // affect the checks.
  const fs::path folder = fs::current_path() / "tmp_save_storage";
  fs::remove_all(folder);
  const CSaveStorage storage(folder.string(), kUtf8);
  const auto read = [&](const char* name) {
    std::ifstream in(folder / name, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "<none>";
  };
  std::string error;
  // The last argument asks to keep the previous content; the slot folder does not exist yet and is
  // created by the first write.
  ASSERT_FALSE(storage.write("slot\\1.dat", "one", 3, error, true)) << error;
  ASSERT_FALSE(storage.write("slot\\1.dat", "two", 3, error, true)) << error;
  ASSERT_FALSE(storage.write("slot\\1.dat", "three", 5, error, true)) << error;
  EXPECT_EQ(read("slot/1.dat"), "three");
  // After three writes the backup holds only the second, so exactly one previous version is kept.
  EXPECT_EQ(read("slot/1.dat.bak"), "two");
  ASSERT_FALSE(storage.write("plain.png", "png", 3, error)) << error;
  ASSERT_FALSE(storage.write("plain.png", "png2", 4, error)) << error;
  // Without the last argument, rewriting a file leaves no backup.
  EXPECT_FALSE(fs::exists(folder / "plain.png.bak"));

  // An escaping name fails with an error and writes nothing beside the folder.
  EXPECT_TRUE(storage.write("..\\out.dat", "x", 1, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(folder.parent_path() / "out.dat"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velmora
