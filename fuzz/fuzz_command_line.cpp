// Fuzz target: the command-line parser, as one text and as NUL-separated words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/CCommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  velmora::CCommandLine::parse(text);
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
    words.push_back(text.substr(start, end - start));
  words.push_back(text.substr(start));
  velmora::CCommandLine::parseWords(words);
  return 0;
}
