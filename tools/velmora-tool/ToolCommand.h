// Subcommands of velmora-tool. Each command's source file registers itself with
// VELMORA_TOOL_COMMAND, so adding a tool means adding one file.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velmora::tool {

using CommandFunction = int (*)(const std::vector<std::string>& args);

struct CommandInfo {
  CommandFunction run;
  const char* usage;
  const char* summary;
};

std::map<std::string, CommandInfo>& commandTable();

struct CommandRegistration {
  CommandRegistration(const char* name, CommandFunction run, const char* usage, const char* summary) {
    commandTable()[name] = CommandInfo{run, usage, summary};
  }
};

}  // namespace velmora::tool

#define VELMORA_TOOL_COMMAND(name, function, usage, summary)                                             \
  static const ::velmora::tool::CommandRegistration velmoraToolCommand_##function(name, function, usage, \
                                                                                  summary)
