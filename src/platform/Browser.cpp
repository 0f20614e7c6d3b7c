// xdg-open started with posix_spawnp and an argument vector: the address is one
// argument and never passes through a shell. Only web and mail addresses are opened,
// so a script cannot make the opener run a local program or desktop file.
#include "platform/Browser.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace velmora::platform {

namespace {

bool hasScheme(const std::string& url, const char* scheme) {
  const std::size_t length = std::strlen(scheme);
  if (url.size() <= length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  }
  return true;
}

void reap(pid_t child, bool wait) {
  auto waitFor = [child] {
    int status = 0;
    waitpid(child, &status, 0);
  };
  if (wait) {
    waitFor();
  } else {
    // Reaped in the background so that it never stays a zombie.
    std::thread(waitFor).detach();
  }
}

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool openUrl(const std::string& url) {
  if (!hasScheme(url, "http://") && !hasScheme(url, "https://") && !hasScheme(url, "mailto:")) return true;
  std::string program = "xdg-open";
  std::string argument = url;
  char* const arguments[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments, environ) != 0) return true;
  // Reap the opener in the background so it never stays a zombie.
  std::thread([child] {
    int status = 0;
    waitpid(child, &status, 0);
  }).detach();
  return false;
}

bool openDocument(const std::string& file, const std::string& options, bool wait) {
  if (file.empty()) return true;
  std::vector<std::string> words;
  if (isExecutableFile(file)) {
    words.push_back(file);
    std::istringstream split(options);
    for (std::string word; split >> word;) words.push_back(word);
  } else {
    words = {"xdg-open", file};
  }
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) return true;
  reap(child, wait);
  return false;
}

}  // namespace velmora::platform
