// velmora-tool: command-line tools for game authors (lint, pack, ...).
#include <cstdio>

#include "ToolCommand.h"

namespace velmora::tool {

std::map<std::string, CommandInfo>& commandTable() {
  static std::map<std::string, CommandInfo> table;
  return table;
}

namespace {
// The usage goes to standard output when asked for (exit 0), else to standard error
// after a usage mistake (exit 2).
int printUsage(std::FILE* stream, int status) {
  std::fprintf(stream,
               "usage: velmora-tool COMMAND [arguments]\n       velmora-tool COMMAND --help\n\ncommands:\n");
  for (const auto& [name, info] : commandTable())
    std::fprintf(stream, "  %-8s %s\n           %s\n", name.c_str(), info.usage, info.summary);
  return status;
}

bool isHelp(const std::string& word) {
  return word == "--help" || word == "-h";
}
}  // namespace

}  // namespace velmora::tool

int main(int argc, char** argv) {
  using namespace velmora::tool;
  if (argc < 2) return printUsage(stderr, 2);
  if (isHelp(argv[1])) return printUsage(stdout, 0);
  auto found = commandTable().find(argv[1]);
  if (found == commandTable().end()) {
    std::fprintf(stderr, "velmora-tool: unknown command '%s'\n", argv[1]);
    return printUsage(stderr, 2);
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (!args.empty() && isHelp(args[0])) {
    std::printf("usage: velmora-tool %s\n%s\n", found->second.usage, found->second.summary);
    return 0;
  }
  return found->second.run(args);
}
