// CPackFile: a file found either in the file system or inside a ".pfs" pack archive,
// read as if the archived entry were a file of its own. Loose files always win.
// Loaded archives live in a process-wide registry with names searched in vain; both
// are guarded by one lock. An archive record never changes once registered, so open
// files read their entries without the lock, through the record's shared handle of the
// volume file (positional reads: no shared file position).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "file/CFile.h"
#include "platform/RandomAccessFile.h"
#include "save/ISerializable.h"

namespace velmora {

class CPackFile : public CFile {
 public:
  // One entry: the file holding its bytes (the archive or a patch volume), where they
  // start in that file and how many there are. Saved as volume, offset, size.
  class CFileInfo : public ISerializable {
   public:
    CFileInfo() = default;
    CFileInfo(std::string volumeName, std::uint32_t start, std::uint32_t length)
        : volume(std::move(volumeName)), offset(start), size(length) {}
    void serialize(CSerializer& serializer) const override;
    void deserialize(CSerializer& serializer) override;

    std::string volume;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };

  // One loaded archive or patch volume. Lookups are by exact byte string.
  class CPackFileInfo {
   public:
    std::string name;
    std::shared_ptr<const platform::RandomAccessFile> file;  // the archive's own bytes
    std::unordered_map<std::string, CFileInfo> entries;
    bool scrambled = false;
    std::array<std::uint8_t, 20> key{};
  };
  using PackFileInfoPtr = std::shared_ptr<const CPackFileInfo>;

  CPackFile() = default;
  ~CPackFile() override;

  std::shared_ptr<CFile> clone(bool copyState) const override;
  bool open(const char* name) override;
  int read(void* buffer, unsigned count) override;
  int seek(int offset, int origin) override;
  int tell() override;
  int size() override;
  int close() override;
  bool isOpen() const override { return m_stream != nullptr || m_archive != nullptr; }

  // The name of the archive holding the open entry, or "".
  virtual std::string archiveName() const;
  // Fills names with every entry of the archive, patch volumes included; true when
  // the archive cannot be loaded.
  virtual bool listArchive(const std::string& archive, std::vector<std::string>& names);
  // With true, reads return the stored (scrambled) bytes.
  virtual void setRawRead(bool raw) { m_raw = raw; }
  // The registered record of an archive, loading it (and, unless it is itself a
  // volume, its patch volumes ".000"-".999") when needed; empty when not an archive.
  virtual PackFileInfoPtr loadArchive(const std::string& name, bool isVolume);
  virtual PackFileInfoPtr loadArchive(const std::string& name) { return loadArchive(name, false); }

  // Opens one entry of the named archive (patch volumes applied), ignoring loose files.
  // Returns true when the archive or the entry is missing.
  bool openInArchive(const std::string& archive, const std::string& entryName);

  // Empties the registry and the missing-name set (the "file" tag's "clear_cache").
  // Records still held by open files stay valid.
  static void clearCache();
  static void setRootArchiveName(const std::string& name);
  static std::string rootArchiveName();

  const CFileInfo& entry() const { return m_entry; }

 protected:
  // Resolution after any magic path: loose file, root archive, archives named by
  // leading directories. Returns true when the name is found nowhere.
  bool openResolved(std::string name);
  // Copies this object's entry, archive record and raw flag into another pack file.
  void copyStateTo(CPackFile& other) const;

 private:
  bool openEntry(const std::string& requested, const CFileInfo& info);
  bool findInArchives(const std::string& name, bool loadFromDisk, CFileInfo& found);
  void resetEntry();

  CFileInfo m_entry;
  PackFileInfoPtr m_archive;  // the volume's record while an archived entry is open
  long long m_position = 0;   // in the entry, while an archived entry is open
  bool m_raw = false;
};

}  // namespace velmora
