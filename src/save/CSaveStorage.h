// CSaveStorage: the save folder and the one way files get into it. Names are engine
// names (bytes in the engine charset, "\" or "/" between folders) relative to the save
// folder; a name that could leave the folder is refused. Every file is written through
// the atomic writer, so a failed write keeps the file that was there before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CSaveStorage {
 public:
  // folder: the save folder as an engine name ("" for the current folder).
  CSaveStorage(std::string folder, int charset) : m_folder(std::move(folder)), m_charset(charset) {}

  // A name stays inside the save folder: not empty, relative (no leading separator, no
  // drive letter or other ":"), no ".." component, no NUL byte, and it names a file.
  static bool isValidName(const std::string& name);
  // The name of the previous version kept beside a save file.
  static std::string previousVersionName(const std::string& name) { return name + ".bak"; }

  // The engine path of a name in the save folder.
  std::string pathOf(const std::string& name) const;

  // Writes bytes as the file name, creating missing folders. With keepPrevious the file
  // it replaces stays beside it under previousVersionName. Returns true on failure, with
  // the reason in error; the old file is then untouched.
  bool write(const std::string& name, const void* data, std::size_t size, std::string& error,
             bool keepPrevious = false) const;
  // Reads the whole file name (at most maxSize bytes). True on failure with the reason.
  bool read(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error,
            std::size_t maxSize = 512u * 1024u * 1024u) const;
  // Whether name exists in the save folder.
  bool exists(const std::string& name) const;

 private:
  static void removeStaleTemporaries(const std::string& path);

  std::string m_folder;
  int m_charset;
};

}  // namespace velmora
