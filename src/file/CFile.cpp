// Plain file of the file system, read through a buffered stdio stream.
#include "file/CFile.h"

#include <algorithm>
#include <climits>

#include "file/Charset.h"
#include "platform/FileSystem.h"

namespace velmora {

CFile::CFile() : m_charset(defaultCharset()) {}

CFile::~CFile() {
  closeStream();
}

// With copyState the copy reopens the file by name, so it has its own stream at position 0, not
// this one's position. A failed reopen leaves the copy closed.
std::shared_ptr<CFile> CFile::clone(bool copyState) const {
  auto copy = std::make_shared<CFile>();
  if (copyState) {
    copy->m_charset = m_charset;
    if (!m_name.empty()) copy->open(m_name.c_str());
  }
  return copy;
}

// The old stream is closed first, so a failure leaves the object closed with an empty name. Like
// open, this returns true on failure.
bool CFile::openStream(const std::string& name) {
  closeStream();
  m_stream = platform::openForRead(name, m_charset);
  if (m_stream == nullptr) return true;
  m_name = name;
  return false;
}

void CFile::closeStream() {
  if (m_stream != nullptr) std::fclose(m_stream);
  m_stream = nullptr;
  m_name.clear();
}

// A null name closes the file and reports failure.
bool CFile::open(const char* name) {
  closeStream();
  return name == nullptr || openStream(name);
}

// Returns 0 when closed, with a null buffer, or with a zero count.
int CFile::read(void* buffer, unsigned count) {
  if (m_stream == nullptr || buffer == nullptr || count == 0) return 0;
  // The count comes back as an int, so one call reads at most INT_MAX bytes.
  const std::size_t wanted = std::min<std::size_t>(count, INT_MAX);
  return static_cast<int>(std::fread(buffer, 1, wanted, m_stream));
}

// An origin outside 0..2, or an fseek failure, gives -1.
int CFile::seek(int offset, int origin) {
  if (m_stream == nullptr) return -1;
  static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return -1;
  return std::fseek(m_stream, offset, kOrigins[origin]) == 0 ? 0 : -1;
}

int CFile::tell() {
  if (m_stream == nullptr) return -1;
  return static_cast<int>(std::ftell(m_stream));
}

// Measures by seeking to the end and back to the saved position. Lengths above INT_MAX give -1.
int CFile::size() {
  if (m_stream == nullptr) return -1;
  const long here = std::ftell(m_stream);
  if (here < 0 || std::fseek(m_stream, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(m_stream);
  std::fseek(m_stream, here, SEEK_SET);
  return length < 0 || length > INT_MAX ? -1 : static_cast<int>(length);
}

// Closing an already closed file returns -1.
int CFile::close() {
  if (m_stream == nullptr) return -1;
  closeStream();
  return 0;
}

// Reserves the remaining bytes (size minus tell) and reads 64 KiB chunks until read returns 0. A
// 100000-byte file at position 0 reserves 100000, then reads 65536, 34464 and 0 bytes.
bool CFile::readAll(std::string& out) {
  out.clear();
  if (!isOpen()) return false;
  const int total = size() - tell();
  if (total > 0) out.reserve(static_cast<std::size_t>(total));
  char buffer[65536];
  for (int got; (got = read(buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(got));
  return true;
}

std::shared_ptr<CFile> CFileFactory::create() {
  return std::make_shared<CFile>();
}

}  // namespace velmora
