// Command-line parsing, both from one text and from argument words.
#include "shell/CCommandLine.h"

namespace velmora {

namespace {
bool isSpace(char c) {
  return c == ' ' || c == '\t';
}
bool isSwitchStart(char c) {
  return c == '/' || c == '-';
}

std::size_t skipSpaces(const std::string& text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

std::size_t wordEnd(const std::string& text, std::size_t at) {
  while (at < text.size() && !isSpace(text[at])) ++at;
  return at;
}

// Reads a value at `at` (quoted or up to the next space) and returns the position
// after it and the spaces that follow.
std::size_t readValue(const std::string& text, std::size_t at, std::string& value) {
  // An opening quote runs to the next copy of the same quote character. With no closing quote the
  // value is the rest of the text, so 'a b gives "a b". The returned position steps past the
  // closing quote.
  if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
    const char quote = text[at];
    const std::size_t close = text.find(quote, at + 1);
    const std::size_t end = close == std::string::npos ? text.size() : close;
    value = text.substr(at + 1, end - at - 1);
    return skipSpaces(text, close == std::string::npos ? end : end + 1);
  }
  const std::size_t end = wordEnd(text, at);
  value = text.substr(at, end - at);
  return skipSpaces(text, end);
}
}  // namespace

// Example: "-w 800 /fs -x" gives w=800, fs="" (because the next word is a switch) and x=""
// (because the text ends, so readValue reads an empty word).
CCommandLine::ArgumentMap CCommandLine::parse(const std::string& text) {
  ArgumentMap arguments;
  int positional = 0;
  std::size_t at = skipSpaces(text, 0);
  while (at < text.size()) {
    std::string key;
    if (isSwitchStart(text[at])) {
      const std::size_t end = wordEnd(text, at);
      key = text.substr(at + 1, end - at - 1);
      at = skipSpaces(text, end);
      // Because a following switch word ends the value, a value that starts with "-" or "/" has to
      // be quoted.
      if (at < text.size() && isSwitchStart(text[at])) {
        arguments[key] = "";
        continue;
      }
    } else {
      // Positional numbering counts only non-switch words, so "a -k v b" gives 0=a, k=v, 1=b.
      key = std::to_string(positional++);
    }
    std::string value;
    at = readValue(text, at, value);
    arguments[key] = value;
  }
  return arguments;
}

CCommandLine::ArgumentMap CCommandLine::parseWords(const std::vector<std::string>& words) {
  ArgumentMap arguments;
  int positional = 0;
  auto isSwitch = [](const std::string& word) { return !word.empty() && word[0] == '-'; };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!isSwitch(word)) {
      arguments[std::to_string(positional++)] = word;
      continue;
    }
    // A switch takes the next word only if that word is not a switch: "-frames" "10" "-headless"
    // gives frames=10 and headless="". The word "--help" becomes the key "-help".
    const bool hasValue = i + 1 < words.size() && !isSwitch(words[i + 1]);
    arguments[word.substr(1)] = hasValue ? words[++i] : std::string();
  }
  return arguments;
}

}  // namespace velmora
