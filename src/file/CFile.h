// CFile: a readable file opened by name. Failures never throw: open reports true,
// read returns a short count, and the positional calls return -1 while closed.
// Names are in the object's charset with "\" as separator; src/platform converts
// them at the operating-system boundary.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace velmora {

class CFile {
 public:
  CFile();
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // copyState false gives a fresh, closed object of the same class.
  virtual std::shared_ptr<CFile> clone(bool copyState) const;
  virtual int getCharset() const { return m_charset; }
  virtual void setCharset(int charset) { m_charset = charset; }
  // Returns true on failure.
  virtual bool open(const char* name);
  virtual int read(void* buffer, unsigned count);
  // origin: 0 start, 1 current, 2 end. Returns 0, or -1 when not open.
  virtual int seek(int offset, int origin);
  virtual int tell();
  virtual int size();
  virtual int close();
  virtual const std::string& name() const { return m_name; }

  // Virtual: a pack file reads archived entries without a stream of its own.
  virtual bool isOpen() const { return m_stream != nullptr; }
  // Reads the whole remaining file; returns false when not open.
  bool readAll(std::string& out);

 protected:
  // Opens a plain file of the file system for reading; shared by subclasses.
  bool openStream(const std::string& name);
  void closeStream();

  int m_charset;
  std::FILE* m_stream = nullptr;
  std::string m_name;
};

class CFileFactory {
 public:
  virtual ~CFileFactory() = default;
  virtual std::shared_ptr<CFile> create();
};

}  // namespace velmora
