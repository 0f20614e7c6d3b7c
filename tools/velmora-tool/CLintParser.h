// CLintParser: the engine's scenario parser with what the lint needs besides its
// blocks: every label definition with its line (the engine keeps only the last of a
// name), and the tags the text ended inside of (the engine drops them silently).
#pragma once

#include <string>
#include <vector>

#include "script/CVelmoraParser.h"

namespace velmora::tool {

class CLintParser : public CVelmoraParser {
 public:
  struct TLabel {
    std::string name;
    int line;
  };
  struct TUnclosedTag {
    int line;
    bool openQuote;  // an odd number of double quotes after the bracket
  };

  using CVelmoraParser::CVelmoraParser;

  const std::vector<TLabel>& labelDefinitions() const { return m_labelDefinitions; }
  const std::vector<TUnclosedTag>& unclosedTags() const { return m_unclosedTags; }

 protected:
  void onLineCommand(char startCharacter, std::string name, Arguments arguments, int line) override;
  void onTag(std::string name, Parameters parameters, int line) override;
  void readTag(unsigned char open) override;

 private:
  std::vector<TLabel> m_labelDefinitions;
  std::vector<TUnclosedTag> m_unclosedTags;
  bool m_tagDelivered = false;
};

}  // namespace velmora::tool
