// The lint's parser hooks: label definitions are recorded before the engine's parser
// files them, and a tag that never reaches its closing bracket is noted with its line.
#include "CLintParser.h"

#include <algorithm>

namespace velmora::tool {

void CLintParser::onLineCommand(char startCharacter, std::string name, Arguments arguments, int line) {
  if (startCharacter == '*' && !inserting()) m_labelDefinitions.push_back({name, line});
  CVelmoraParser::onLineCommand(startCharacter, std::move(name), std::move(arguments), line);
}

void CLintParser::onTag(std::string name, Parameters parameters, int line) {
  m_tagDelivered = true;
  CVelmoraParser::onTag(std::move(name), std::move(parameters), line);
}

void CLintParser::readTag(unsigned char open) {
  const int line = m_line;
  const char* start = m_position;
  m_tagDelivered = false;
  CVelmoraParser::readTag(open);
  // Only a tag cut off by the end of the text is neither delivered nor followed by
  // more text, except an empty "[]" that happens to end the file.
  if (m_tagDelivered || m_position != m_end || inserting()) return;
  const bool openQuote = std::count(start, m_end, '"') % 2 == 1;
  if (!openQuote && m_position > start && m_position[-1] == ']') return;
  m_unclosedTags.push_back({line, openQuote});
}

}  // namespace velmora::tool
