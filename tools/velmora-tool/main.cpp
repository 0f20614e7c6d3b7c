// velmora-tool: command-line tools for game authors (lint, pack, ...).
#include <cstdio>

#include "ToolCommand.h"

namespace velmora::tool {

std::map<std::string, CommandInfo>& commandTable() {
  static std::map<std::string, CommandInfo> table;
  return table;
}

namespace {
int printUsage() {
  std::fprintf(stderr, "usage: velmora-tool COMMAND [arguments]\n\ncommands:\n");
  for (const auto& [name, info] : commandTable())
    std::fprintf(stderr, "  %-8s %s\n           %s\n", name.c_str(), info.usage, info.summary);
  return 2;
}
}  // namespace

}  // namespace velmora::tool

int main(int argc, char** argv) {
  using namespace velmora::tool;
  if (argc < 2) return printUsage();
  auto found = commandTable().find(argv[1]);
  if (found == commandTable().end()) {
    std::fprintf(stderr, "velmora-tool: unknown command '%s'\n", argv[1]);
    return printUsage();
  }
  return found->second.run(std::vector<std::string>(argv + 2, argv + argc));
}
