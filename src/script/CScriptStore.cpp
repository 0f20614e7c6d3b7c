// Loading and caching of scenario files.
#include "script/CScriptStore.h"

#include <algorithm>

#include "file/CFile.h"
#include "file/Charset.h"
#include "platform/Memory.h"

namespace velmora {

CScriptStore::CScriptStore(int charset, std::shared_ptr<CFileFactory> files, Parser parser)
    : m_charset(charset), m_files(std::move(files)), m_parser(std::move(parser)) {}

std::shared_ptr<CFile> CScriptStore::openFile(const std::string& name) const {
  if (!m_files) return nullptr;
  std::shared_ptr<CFile> file = m_files->create();
  if (!file || file->open(name.c_str())) return nullptr;
  return file;
}

bool CScriptStore::load(std::string& name) {
  if (m_scripts.count(name)) return false;
  const std::string withExtension = name + ".iet";
  if (m_scripts.count(withExtension)) {
    name = withExtension;
    return false;
  }
  std::shared_ptr<CFile> file = openFile(name);
  if (!file) {
    file = openFile(withExtension);
    if (!file) return true;
    name = withExtension;
  }
  // The first big script of a run lands in memory the process has never touched; one
  // reservation for reading and parsing it backs both with large pages (the parser's
  // own reservation then stands aside).
  const platform::LargePageHeapReservation freshHeap(kHeapBytesPerFileByte *
                                                     static_cast<std::size_t>(std::max(0, file->size())));
  std::string bytes;
  file->readAll(bytes);
  file->close();
  ParsedScript script;
  if (m_parser) m_parser(std::move(bytes), m_charset, script);
  for (CScriptBlock& block : script.blocks) {
    if (block.name() != "lua") continue;
    // Without a Lua state the block keeps its code and does nothing when reached.
    if (!m_luaRunner) continue;
    const std::string error = m_luaRunner(block.get("script"), name);
    if (!error.empty() && m_reporter) {
      m_reporter(1, name + "(" + std::to_string(block.line()) + "): [Lua] " + error);
    }
    block.set("script", "");
  }
  if (m_reporter) {
    for (const std::string& error : script.errors) m_reporter(1, name + error);
  }
  m_scripts[name] = std::move(script.blocks);
  m_labels[name] = std::move(script.labels);
  return false;
}

void CScriptStore::insert(const std::string& name, ParsedScript script) {
  m_scripts[name] = std::move(script.blocks);
  m_labels[name] = std::move(script.labels);
}

void CScriptStore::clear() {
  m_scripts.clear();
  m_labels.clear();
}

const CScriptStore::Blocks* CScriptStore::blocks(const std::string& name) const {
  const auto found = m_scripts.find(name);
  return found == m_scripts.end() ? nullptr : &found->second;
}

int CScriptStore::labelIndex(const std::string& name, const std::string& label) const {
  const auto file = m_labels.find(name);
  if (file == m_labels.end()) return -1;
  const auto found = file->second.find(label);
  return found == file->second.end() ? -1 : found->second;
}

bool CScriptStore::markRead(const std::string& name, int index) {
  return !m_readMarks[name].insert(index).second;
}

}  // namespace velmora
