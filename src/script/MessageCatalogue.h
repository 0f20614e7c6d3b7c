// The English catalogue of the engine's own messages. The messages themselves stay
// exactly as the engine writes them (the log, log filters and scripts see only them);
// the terminal and the lint show the English translation beside them, for authors who
// do not read Japanese.
#pragma once

#include <string>
#include <vector>

namespace velmora {

struct TCatalogueEntry {
  const char* message;  // the engine's text (UTF-8), "%s" and "%d" where values go
  const char* english;  // the same values, in the same order
};

// Every catalogued message.
const std::vector<TCatalogueEntry>& messageCatalogue();

// The English of the catalogued message that text (UTF-8, a log line or a message
// alone) holds, with the line's values put in; "" when it holds none. When several
// match, the one that covers most of the text wins.
std::string englishForMessage(const std::string& text);

// Whether the terminal shows the English after each message: by default when the
// user's locale (LC_ALL, LC_MESSAGES, LANG) is not Japanese.
bool terminalShowsEnglish();
void setTerminalShowsEnglish(bool on);

}  // namespace velmora
