// AtomicFile: the one way a file is replaced. The new contents go to a temporary file
// in the same folder; only when every write, the flush and the sync have succeeded is it
// renamed over the old file. Until then, and after any failure, the old file is
// untouched and the temporary file is removed, so a full disk or an interrupted write
// never leaves a file cut short.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace velmora::platform {

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // an unfinished replacement is discarded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts replacing the file at a native path (created when absent; its folder must
  // exist). A target that exists but is no regular file (a device, a FIFO, a folder)
  // is refused. Returns true on failure, with error() saying why.
  bool begin(const std::string& path);

  // Appends bytes; true on failure (the replacement is then doomed: commit fails).
  bool write(const void* data, std::size_t size);
  // The stream of the temporary file for writers that take a stdio stream; its errors
  // are found by commit.
  std::FILE* stream() { return m_stream; }

  // With a path set before commit, the file being replaced stays there as the previous
  // version (replacing an older one); a first write has none.
  void keepPreviousAs(const std::string& path) { m_previousPath = path; }

  // Flushes, syncs and renames the temporary file over the target. True on failure:
  // the temporary file is removed and the old file is kept.
  bool commit();
  // Drops the temporary file; the old file stays as it was.
  void discard();

  const std::string& error() const { return m_error; }

  // The whole replacement in one call; true on failure with the reason in error.
  static bool writeWhole(const std::string& path, const void* data, std::size_t size, std::string& error);

 private:
  bool fail(const std::string& what);

  std::FILE* m_stream = nullptr;
  std::string m_target;
  std::string m_temporary;
  std::string m_previousPath;
  std::string m_error;
  bool m_failed = false;
};

}  // namespace velmora::platform
