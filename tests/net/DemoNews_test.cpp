// The demo's news line: with "-news URL" the title logs the line the server sends; a
// server that is not there costs the player nothing but a log line for the developer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestServer.h"

namespace velmora {
namespace {

// Runs the demo headless with the extra arguments; returns its log (standard error).
std::string runDemo(const std::string& arguments) {
  const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" VELMORA_PROGRAM
                              "' '" VELMORA_SOURCE_DIR "/games/demo' -headless -frames 1200 " +
                              arguments + " 2>&1";
  std::string output;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    EXPECT_EQ(::pclose(pipe), 0) << output;
  }
  return output;
}

TEST(DemoNews, TheConfiguredNewsLineIsShownAndAMissingServerShowsNothing) {
  const std::string shown = runDemo("-news " + test::TestServer::instance().url("/news"));
  EXPECT_NE(shown.find("demo: news: The bridge opens on Sunday"), std::string::npos) << shown;
  EXPECT_NE(shown.find("title screen ready"), std::string::npos) << shown;

  const std::string missing = runDemo("-news http://127.0.0.1:1/news");
  EXPECT_EQ(missing.find("demo: news:"), std::string::npos) << missing;
  EXPECT_NE(missing.find("title screen ready"), std::string::npos) << missing;
}

}  // namespace
}  // namespace velmora
