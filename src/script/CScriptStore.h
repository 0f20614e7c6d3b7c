// CScriptStore: the script cache (file name to block list), the label cache (file name
// to label table) and the read marks. A file is parsed once and kept under the name it
// was loaded by until the cache is discarded.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/CScriptBlock.h"

namespace velmora {

class CFile;
class CFileFactory;

class CScriptStore {
 public:
  using Blocks = std::vector<CScriptBlock>;
  using Labels = std::unordered_map<std::string, int>;

  struct ParsedScript {
    Blocks blocks;
    Labels labels;
    std::vector<std::string> errors;  // "(line): message", prefixed with the file when logged
  };
  // Turns a file's bytes into blocks; text and pre-compiled forms alike. The bytes are
  // handed over, so a parser that keeps its text need not copy it.
  using Parser = std::function<void(std::string bytes, int charset, ParsedScript& out)>;
  // Runs the code of a "lua" block when its file loads; returns an error text or "".
  using LuaRunner = std::function<std::string(const std::string& code, const std::string& file)>;
  // Receives the loader's messages (level, text), already in the engine charset.
  using Reporter = std::function<void(int level, const std::string& text)>;

  CScriptStore(int charset, std::shared_ptr<CFileFactory> files, Parser parser);

  void setLuaRunner(LuaRunner runner) { m_luaRunner = std::move(runner); }
  void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }

  // Loads the file unless cached; name may gain ".iet". Returns true on failure.
  bool load(std::string& name);
  // Stores an already parsed script (tools and tests).
  void insert(const std::string& name, ParsedScript script);
  void clear();

  // nullptr when the file is not loaded.
  const Blocks* blocks(const std::string& name) const;
  // -1 when the file or the label is unknown.
  int labelIndex(const std::string& name, const std::string& label) const;

  // Read marks: returns true when the index was already marked, and marks it.
  bool markRead(const std::string& name, int index);
  void clearReadMarks() { m_readMarks.clear(); }
  // Every read mark, file to indexes (the global data keep them).
  using ReadMarks = std::unordered_map<std::string, std::set<int>>;
  const ReadMarks& readMarks() const { return m_readMarks; }
  void setReadMarks(ReadMarks marks) { m_readMarks = std::move(marks); }

  // The file factory the scripts are read through (never null).
  CFileFactory& files() const { return *m_files; }

 private:
  // The open file of that name, or nullptr.
  std::shared_ptr<CFile> openFile(const std::string& name) const;

  // What reading a file and parsing it place on the heap at once, per byte of the file:
  // the bytes themselves and the blocks, parameters and strings made from them.
  static constexpr std::size_t kHeapBytesPerFileByte = 9;

  int m_charset;
  std::shared_ptr<CFileFactory> m_files;
  Parser m_parser;
  LuaRunner m_luaRunner;
  Reporter m_reporter;
  std::unordered_map<std::string, Blocks> m_scripts;
  std::unordered_map<std::string, Labels> m_labels;
  ReadMarks m_readMarks;
};

}  // namespace velmora
