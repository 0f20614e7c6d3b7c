// CGameLint: checks a game's scenarios for the mistakes authors make. Scripts are
// added one by one (parsed at once); check() then looks at them together, because
// macros, jump targets and labels cross files. Files and images are looked up the way
// the engine opens them (loose files, then archives), relative to the current folder.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CLintParser.h"

namespace velmora::tool {

class CGameLint {
 public:
  enum class Severity { ERROR, WARNING };
  struct TFinding {
    std::string file;  // as printed (UTF-8)
    int line;          // 0: the file as a whole
    Severity severity;
    std::string message;  // UTF-8
  };

  explicit CGameLint(int charset);

  // shownName is printed (UTF-8); engineName is the name scripts use for the file, in
  // the game's charset with "\" separators.
  void addScript(const std::string& shownName, const std::string& engineName, const std::string& text);
  void addFinding(const std::string& file, int line, Severity severity, const std::string& message);

  // Every finding, in file order and by line within a file.
  std::vector<TFinding> check();

 private:
  struct TScript {
    std::string shownName;
    std::string engineName;
    std::vector<CScriptBlock> blocks;
    CVelmoraParser::Labels labels;
    std::vector<CLintParser::TLabel> labelDefinitions;
    std::vector<CLintParser::TUnclosedTag> unclosedTags;
    std::vector<std::string> parserErrors;
  };

  void checkScript(const TScript& script);
  void checkParserErrors(const TScript& script);
  void checkLabels(const TScript& script);
  void checkBlock(const TScript& script, const CScriptBlock& block);
  void checkParameters(const TScript& script, const CScriptBlock& block);
  void checkPlace(const TScript& script, const CScriptBlock& block);
  void checkFiles(const TScript& script, const CScriptBlock& block);
  void checkStructure(const TScript& script, const CScriptBlock& block);
  void checkBackPage(const TScript& script);
  void collectMacros();

  // The script a name reaches ("" for the current one), or null.
  const TScript* findScript(const std::string& name, const TScript& current) const;
  bool gameHasFile(const std::string& name) const;
  bool gameHasImage(const std::string& name) const;
  bool gameHasSound(const std::string& name) const;
  bool gameHasScript(const std::string& name) const;
  std::string utf8(const std::string& text) const;
  void error(const TScript& script, int line, const std::string& message);
  void warning(const TScript& script, int line, const std::string& message);

  int m_charset;
  std::vector<std::unique_ptr<TScript>> m_scripts;
  std::map<std::string, const TScript*> m_byName;  // normalised engine name
  std::set<std::string> m_macros;
  std::vector<TFinding> m_findings;
};

}  // namespace velmora::tool
