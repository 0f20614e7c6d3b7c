// The engine's switch table, the usage text built from it and the checks of a parsed
// command line. Switch names are case-sensitive, as the parser keeps them.
#include "shell/CEngineSwitches.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace velmora {

namespace {

constexpr int kMaxInt = INT_MAX;

// Game switches that are engine business but not listed in the usage: the screen-saver
// protocol's run and preview requests.
const char* const kQuietSwitches[] = {"s", "S", "p", "P"};

// Levenshtein distance kept in one row. Before row[j] is overwritten it holds the previous row's
// value, and diagonal carries the previous row's j-1 entry. Example: "frame" to "frames" is 1, and
// a swap of two letters costs 2.
std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The engine switch that an unknown name is probably a typing slip for, or null.
// Short names are compared strictly, or every one-letter game switch would match.
const CEngineSwitches::TSwitch* nearMiss(const std::string& name) {
  const CEngineSwitches::TSwitch* best = nullptr;
  // Starts above the largest allowance (2), so the first candidate within its allowance is taken.
  // The strict comparison keeps the earlier table entry on a tie.
  std::size_t bestDistance = 3;
  for (const CEngineSwitches::TSwitch& candidate : CEngineSwitches::table()) {
    const std::string known = candidate.name;
    // The allowance depends on the shorter of the two names. "fs" against "fsr" allows 1 and
    // matches at 1. "framse" against "frames" allows 2 and matches at 2. "fram" against "frames"
    // allows only 1 and misses at 2.
    const std::size_t allowed = std::min(name.size(), known.size()) <= 4 ? 1 : 2;
    // Only the exact-match test ignores case, so "Headless" is suggested as -headless at distance
    // 0. The edit distance itself is case-sensitive.
    const std::size_t distance = lowerCase(name) == known ? 0 : editDistance(name, known);
    if (distance <= allowed && distance < bestDistance && !name.empty()) {
      best = &candidate;
      bestDistance = distance;
    }
  }
  return best;
}

// Returns the error text, or an empty string when the value is acceptable. A flag never fails
// here; check() turns a value given to a flag into a warning.
std::string checkValue(const CEngineSwitches::TSwitch& entry, const std::string& value) {
  const std::string name = std::string("-") + entry.name;
  switch (entry.kind) {
    case CEngineSwitches::Kind::Flag:
      return std::string();
    case CEngineSwitches::Kind::Number: {
      int number = 0;
      const std::string range = std::to_string(entry.minimum) + " to " + std::to_string(entry.maximum);
      // Example: "-log 4" gives "-log needs a whole number from 1 to 3, not '4'". A value that is
      // not a whole number, such as "3x", gets the same message.
      if (value.empty()) return name + " needs a whole number from " + range;
      if (!CEngineSwitches::parseWholeNumber(value, number) || number < entry.minimum ||
          number > entry.maximum)
        return name + " needs a whole number from " + range + ", not '" + value + "'";
      return std::string();
    }
    case CEngineSwitches::Kind::Path:
      return value.empty() ? name + " needs a file name" : std::string();
    case CEngineSwitches::Kind::Word:
      // The comparison is exact and case-sensitive, so "EN" is rejected.
      if (value == "en" || value == "ja") return std::string();
      return name + " needs 'en' or 'ja'" + (value.empty() ? std::string() : ", not '" + value + "'");
  }
  return std::string();
}

}  // namespace

// Built once, on the first call. Its order is the order of the usage lines and decides ties in
// nearMiss.
const std::vector<CEngineSwitches::TSwitch>& CEngineSwitches::table() {
  static const std::vector<TSwitch> switches = {
      {"headless", Kind::Flag, "", 0, 0, "run without a visible window, on a fixed frame clock"},
      {"frames", Kind::Number, "N", 0, kMaxInt, "stop after N frames (0: when the game ends)"},
      {"autoclick", Kind::Number, "N", 0, kMaxInt,
       "with -headless, press the left button in frames N, 2N, 3N... (0: never)"},
      {"input", Kind::Path, "FILE", 0, 0,
       "with -headless, play a timed input script (lines such as 'frame 10 click')"},
      {"dumpvars", Kind::Path, "FILE", 0, 0, "at exit, write every variable as name=value lines"},
      {"screenshot", Kind::Path, "FILE", 0, 0, "at exit, write the last drawn frame as PNG"},
      {"fsr", Kind::Flag, "", 0, 0, "force the software renderer"},
      {"log", Kind::Number, "LEVEL", 1, 3,
       "write the script log to the terminal: 1 errors, 2 and warnings, 3 and every tag "
       "(overrides DEBUG_MODE and DEBUG_LEVEL of system.ini)"},
      {"log-lang", Kind::Word, "en|ja", 0, 0,
       "'en' adds the English translation after each engine message on the terminal (the "
       "default unless the locale is Japanese); 'ja' shows the messages alone"},
  };
  return switches;
}

const CEngineSwitches::TSwitch* CEngineSwitches::find(const std::string& name) {
  for (const TSwitch& entry : table())
    if (name == entry.name) return &entry;
  return nullptr;
}

bool CEngineSwitches::wantsHelp(const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& word) { return word == "--help" || word == "-h"; });
}

std::string CEngineSwitches::usage() {
  std::string text =
      "usage: velmora [GAME_DIR] [options]\n"
      "\n"
      "Runs the game in GAME_DIR (a folder holding system.ini and the boot script, or\n"
      "root.pfs); without GAME_DIR, the game beside the program. A switch takes the next\n"
      "word as its value unless that word is a switch too; switches the engine does not\n"
      "know are left to the game's scripts.\n"
      "\n"
      "options:\n";
  for (const TSwitch& entry : table()) {
    std::string left = std::string("  -") + entry.name;
    if (*entry.valueName) left += std::string(" ") + entry.valueName;
    // Pads the left column to 22 characters, with at least one space. "  -headless" (11
    // characters) gets 11 spaces, so every help text starts in the same column.
    left.resize(std::max<std::size_t>(left.size() + 1, 22), ' ');
    text += left + entry.help + "\n";
  }
  text +=
      "  -h, --help          print this text\n"
      "\n"
      "Exit status: 0 when the game ran, 1 when it could not start (no game folder, no\n"
      "display, no boot script), 2 for a bad command line.\n"
      "Game authors: docs/quickstart.md and docs/debugging.md of the engine's sources.\n";
  return text;
}

bool CEngineSwitches::parseWholeNumber(const std::string& text, int& value) {
  // A lone sign or an empty text leaves no digits and fails. On failure value is left unchanged.
  std::size_t at = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  if (at == text.size()) return false;
  for (std::size_t i = at; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  // Eleven digits already leave the int range; longer texts cannot be parsed safely.
  if (text.size() - at > 11) return false;
  // With at most eleven digits the number fits a long long, so strtoll cannot saturate. The range
  // check then rejects values such as "2147483648".
  const long long number = std::strtoll(text.c_str(), nullptr, 10);
  if (number < INT_MIN || number > INT_MAX) return false;
  value = static_cast<int>(number);
  return true;
}

CEngineSwitches::TCheck CEngineSwitches::check(const CCommandLine::ArgumentMap& arguments) {
  TCheck result;
  // The map iterates in key order, so when several switches are bad, the reported error belongs to
  // the alphabetically first one.
  for (const auto& [name, value] : arguments) {
    // A switch whose name starts with a digit, such as "-5", is skipped just like a positional
    // word.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) continue;  // positional
    if (const TSwitch* entry = find(name)) {
      const std::string error = checkValue(*entry, value);
      if (!error.empty() && result.error.empty()) result.error = error;
      // parseWords hands a flag the next non-switch word, so "-headless mygame" yields
      // headless=mygame. The value stays in the map and only a warning is raised.
      if (entry->kind == Kind::Flag && !value.empty())
        result.warnings.push_back("-" + name + " takes no value: '" + value +
                                  "' is kept for the game's scripts (put the game folder first)");
      continue;
    }
    // The screen-saver switches are skipped before the near-miss search, so they never draw a
    // suggestion.
    if (std::find(std::begin(kQuietSwitches), std::end(kQuietSwitches), name) != std::end(kQuietSwitches))
      continue;
    // An unknown switch with no near miss is passed over silently.
    if (const TSwitch* guess = nearMiss(name))
      result.warnings.push_back("-" + name + " is not an engine switch (did you mean -" + guess->name +
                                "?); it is left to the game's scripts");
  }
  return result;
}

}  // namespace velmora
