// xdg-open started with posix_spawnp and an argument vector: the address is one
// argument and never passes through a shell. Only web and mail addresses are opened,
// so a script cannot make the opener run a local program or desktop file.
#include "platform/Browser.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <thread>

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

}  // namespace velmora::platform
