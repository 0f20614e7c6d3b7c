// Executable path, special folders from the XDG directories, and the kernel version.
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
 public:
  // Records the prior value, or its absence, before overwriting; setting one name twice records it
  // twice.
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    m_saved.push_back({name, old != nullptr, old != nullptr ? old : ""});
    setenv(name, value.c_str(), 1);
  }
  // Records the prior state the same way as set before removing the variable.
  void unset(const char* name) {
    const char* old = std::getenv(name);
    m_saved.push_back({name, old != nullptr, old != nullptr ? old : ""});
    unsetenv(name);
  }
  ~ScopedEnvironment() {
    // Restoring in reverse order makes a name changed several times end at its value from before
    // the first change.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->had)
        setenv(it->name, it->value.c_str(), 1);
      else
        unsetenv(it->name);
    }
  }

 private:
  struct Saved {
    // Stored as the pointer given; each caller here passes a string literal.
    const char* name;
    bool had;
    std::string value;
  };
  std::vector<Saved> m_saved;
};

// Turns each '/' into '\\', the form in which paths come back from the functions under test.
std::string engineForm(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

TEST(ProcessTest, ModuleFilePathNamesThisExecutableInEngineForm) {
  const std::string path = moduleFilePath();
  ASSERT_FALSE(path.empty());
  // The absolute path begins with '/', so in engine form it must begin with '\\' and hold no
  // forward slash; the last component is the test binary's name.
  EXPECT_EQ(path.find('/'), std::string::npos);
  EXPECT_EQ(path.substr(path.rfind('\\') + 1), "velmora_platform_tests");
  EXPECT_EQ(path[0], '\\');
}

TEST(ProcessTest, SpecialFoldersComeFromTheXdgDirectories) {
  const fs::path root = fs::current_path() / "tmp_ProcessTest_xdg";
  fs::remove_all(root);
  fs::create_directories(root / "config");
  // The file has a comment line to skip, one entry using $HOME and one absolute path.
  std::ofstream(root / "config/user-dirs.dirs") << "# written by a test\n"
                                                   "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                   "XDG_MUSIC_DIR=\"/srv/music\"\n";
  ScopedEnvironment environment;
  // HOME points at the scratch folder so home-based defaults and the file's $HOME both fall under
  // it; the XDG variables unset below can then only come from the file or those defaults.
  environment.set("HOME", root.string());
  environment.set("XDG_CONFIG_HOME", (root / "config").string());
  environment.set("XDG_DATA_HOME", "/data/home");
  environment.unset("XDG_CACHE_HOME");
  environment.unset("XDG_DOCUMENTS_DIR");
  environment.unset("XDG_DESKTOP_DIR");
  environment.unset("XDG_MUSIC_DIR");
  struct Case {
    int csidl;
    std::string path;
  };
  // Expected paths: two ids share XDG_DATA_HOME, one takes $HOME/Dokumente from the file, one
  // /srv/music, desktop and cache fall back to Desktop and .cache under HOME, and unknown ids give
  // "".
  const Case cases[] = {
      {0x1A, "\\data\\home"},
      {0x1C, "\\data\\home"},
      {0x05, engineForm(root.string() + "/Dokumente")},
      {0x0D, "\\srv\\music"},
      {0x10, engineForm(root.string() + "/Desktop")},
      {0x20, engineForm(root.string() + "/.cache")},
      {0x28, engineForm(root.string())},
      {0x24, ""},  // the system's own folders have no counterpart
      {999, ""},
      {-1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(specialFolderPath(c.csidl), c.path) << c.csidl;
  // A relative XDG value is ignored.
  environment.set("XDG_DATA_HOME", "relative/dir");
  // The relative value gives way to .local/share under HOME.
  EXPECT_EQ(specialFolderPath(0x1A), engineForm(root.string() + "/.local/share"));
  // Without a home directory the home-based folders are unknown.
  environment.unset("HOME");
  EXPECT_EQ(specialFolderPath(0x28), "");
  EXPECT_EQ(specialFolderPath(0x14), "");
  fs::remove_all(root);
}

TEST(ProcessTest, OsVersionIsTheKernelRelease) {
  int major = -1;
  int minor = -1;
  // Starting both at -1 shows that osVersion wrote them.
  osVersion(major, minor);
  EXPECT_GE(major, 2);
  EXPECT_GE(minor, 0);
}

}  // namespace
}  // namespace velmora::platform
