// CPackWriter: builds ".pfs" archives and patch volumes in any format version 0-9.
// Entry data comes from memory or from files on disk, which are streamed, so archives
// larger than memory can be written. Names are stored exactly as given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velmora {

class CPackWriter {
 public:
  // Adds an entry whose bytes are given.
  void add(const std::string& name, std::string data);
  // Adds an entry whose bytes are read from a file of the operating system at write time.
  void addFile(const std::string& name, const std::string& nativePath, std::uint64_t size);
  std::size_t count() const { return m_entries.size(); }

  // Writes the archive at the stream's current position, which becomes the archive
  // start (so an archive may follow an executable). Returns an error text, "" on success.
  std::string write(std::FILE* out, int version) const;

 private:
  struct Entry {
    std::string name;
    std::string data;
    std::string nativePath;  // when not empty, the data is read from here
    std::uint64_t size = 0;
  };
  std::vector<std::uint8_t> buildIndex(int version, std::uint64_t dataStart) const;
  std::string writeData(std::FILE* out, const Entry& entry, bool scramble, const std::uint8_t* key) const;

  std::vector<Entry> m_entries;
};

}  // namespace velmora
