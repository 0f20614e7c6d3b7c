// CFileName: a path with its separator ('\' for file names, '/' for URLs) and the
// charset of its bytes, and the helpers that take it apart. Separators and dots are
// searched character by character, so the trail byte of a double-byte character
// (0x5C in Shift_JIS) is never taken for a separator.
#pragma once

#include <string>

namespace velmora {

class CFileName {
 public:
  explicit CFileName(std::string path = std::string(), char separator = '\\');
  virtual ~CFileName() = default;

  const std::string& path() const { return m_path; }
  void setPath(const std::string& path) { m_path = path; }
  char separator() const { return m_separator; }
  int charset() const { return m_charset; }
  void setCharset(int charset) { m_charset = charset; }

  // The text before the last separator; "" when there is none.
  std::string directory() const;
  // directory plus the separator, or "" when directory is empty.
  std::string directoryWithSeparator() const;
  // The text after the last separator; the whole path when there is none.
  std::string fileName() const;
  // fileName cut before its last "."; the whole fileName when it has no ".".
  std::string baseName() const;
  // The text after the last "." of fileName, without the dot; "" when there is none.
  std::string extension() const;
  // directoryWithSeparator + baseName.
  std::string pathWithoutExtension() const;

  // Drops "." components, lets ".." remove the component before it (never the root),
  // and keeps a trailing separator; an empty path gives a single separator.
  std::string normalize(const std::string& path) const;

 protected:
  std::size_t lastSeparator() const;

  std::string m_path;
  char m_separator;
  int m_charset;
};

}  // namespace velmora
