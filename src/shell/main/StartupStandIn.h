// StartupStandIn: the few start-up steps a run needs (command line, game folder,
// "system.ini" keys, charset), standing in until the full start-up sequence is part
// of the shell.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velmora {

class StartupStandIn {
 public:
  explicit StartupStandIn(std::vector<std::string> words) : m_words(std::move(words)) {}
  // True when the game cannot be started (its folder cannot be entered).
  bool run();
  const std::map<std::string, std::string>& arguments() const { return m_arguments; }
  void reportBootFailure() const;

 private:
  std::vector<std::string> m_words;
  std::map<std::string, std::string> m_arguments;
  std::string m_home;
};

}  // namespace velmora
