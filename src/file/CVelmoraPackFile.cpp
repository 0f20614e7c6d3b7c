// Name resolution of the engine's file: magic paths, then loose files and archives.
#include "file/CVelmoraPackFile.h"

#include <mutex>

#include "file/Charset.h"

namespace velmora {

namespace {
// Guards the magic table for every reader and writer below; resolveMagicPath holds it only for the
// lookup.
std::mutex g_magicMutex;
// A function-local static, so the table is built on first use rather than during static
// initialisation.
std::map<std::string, std::string>& magicTable() {
  static std::map<std::string, std::string> table;
  return table;
}
}  // namespace

// An empty prefix removes the entry, so a magic name can never map to an empty prefix.
void CVelmoraPackFile::setMagicPath(const std::string& magicName, const std::string& prefix) {
  std::lock_guard<std::mutex> lock(g_magicMutex);
  if (prefix.empty())
    magicTable().erase(magicName);
  else
    magicTable()[magicName] = prefix;
}

// Returns a copy taken under the lock, so the caller can iterate it while the table changes.
std::map<std::string, std::string> CVelmoraPackFile::magicPaths() {
  std::lock_guard<std::mutex> lock(g_magicMutex);
  return magicTable();
}

// For ":save\a.dat" with save mapped to "user", the magic name is "save" and resolved becomes
// "user\a.dat", because the separator stays with the rest. ":" and ":/x" fail, and ":save" alone
// resolves to the bare prefix.
bool CVelmoraPackFile::resolveMagicPath(const std::string& name, std::string& resolved, int charset) {
  if (name.empty() || name[0] != ':') {
    resolved = name;
    return true;
  }
  if (name.size() < 2 || name[1] == '/') return false;
  const std::size_t end = findFirstOf(charset, name, "\\/", 1);
  const std::string magicName = name.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  if (magicName.empty()) return false;
  std::lock_guard<std::mutex> lock(g_magicMutex);
  const auto found = magicTable().find(magicName);
  if (found == magicTable().end()) return false;
  resolved = found->second + (end == std::string::npos ? std::string() : name.substr(end));
  return true;
}

std::shared_ptr<CFile> CVelmoraPackFile::clone(bool copyState) const {
  auto copy = std::make_shared<CVelmoraPackFile>();
  if (copyState) copyStateTo(*copy);
  return copy;
}

// The file is closed first, so a null name or a magic name that does not resolve leaves it closed.
bool CVelmoraPackFile::open(const char* name) {
  close();
  if (name == nullptr) return true;
  std::string resolved;
  if (!resolveMagicPath(name, resolved, m_charset)) return true;
  return openResolved(std::move(resolved));
}

std::shared_ptr<CFile> CVelmoraPackFileFactory::create() {
  return std::make_shared<CVelmoraPackFile>();
}

}  // namespace velmora
