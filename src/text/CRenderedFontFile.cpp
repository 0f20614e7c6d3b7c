// The ".rft" entry window and the code ranges of the four formats.
#include "text/CRenderedFontFile.h"

#include <cstring>
#include <map>

#include "file/Charset.h"
#include "file/CIni.h"

namespace velmora {

namespace {

// Both bounds are inclusive. The slots of a format are its ranges laid end to end in this order.
struct CodeRange {
  std::uint32_t first, last;
};

constexpr CodeRange kRanges0[] = {
    {0x21, 0x7E}, {0xA1, 0xDF}, {0x8141, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}};
constexpr CodeRange kRanges1[] = {
    {0x21, 0x7E}, {0xA1, 0xDF}, {0x8140, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}};
// The "rft3" tables start with code 0 alone, so slot 0 holds the header entry and printable codes
// begin at slot 1.
constexpr CodeRange kRanges3Sjis[] = {{0x0, 0x0},       {0x21, 0x7E},     {0xA1, 0xDF},
                                      {0x8140, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}};
constexpr CodeRange kRanges3Utf8[] = {{0x0, 0x0}, {0x21, 0x7E}, {0x80, 0xD7FF}, {0xE000, 0xFFFF}};

// The header entry of "rft3" is never larger than this.
constexpr std::uint32_t kMaxHeaderBytes = 64 * 1024;

// Counts the codes of every earlier range, then adds the offset inside the matching range. For
// example, in kRanges0 the code 0xA1 follows the 94 codes 0x21 to 0x7E, so its slot is 94. A code
// between ranges, such as 0x80, gives -1.
template <std::size_t N>
long slotIn(const CodeRange (&ranges)[N], std::uint32_t code) {
  long before = 0;
  for (const CodeRange& range : ranges) {
    if (code >= range.first && code <= range.last) return before + long(code - range.first);
    before += long(range.last - range.first + 1);
  }
  return -1;
}

template <std::size_t N>
long countOf(const CodeRange (&ranges)[N]) {
  long count = 0;
  for (const CodeRange& range : ranges) count += long(range.last - range.first + 1);
  return count;
}

// Shared by every instance in the process. The key is the name that actually opened, with or
// without the added ".rft".
std::map<std::string, bool>& charsetDecisions() {
  static std::map<std::string, bool> decisions;
  return decisions;
}

std::uint32_t littleEndian32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

}  // namespace

CRenderedFontFile::CRenderedFontFile(std::shared_ptr<CFileFactory> factory) : m_factory(std::move(factory)) {}

// "rft1" and "rft2" share one layout. They differ only in the colour flag that readMagic sets.
long CRenderedFontFile::slotIndex(int format, bool utf8, std::uint32_t code) {
  switch (format) {
    case FORMAT_RFT0:
      return slotIn(kRanges0, code);
    case FORMAT_RFT1:
    case FORMAT_RFT2:
      return slotIn(kRanges1, code);
    case FORMAT_RFT3:
      return utf8 ? slotIn(kRanges3Utf8, code) : slotIn(kRanges3Sjis, code);
    default:
      return -1;
  }
}

long CRenderedFontFile::slotCount(int format, bool utf8) {
  switch (format) {
    case FORMAT_RFT0:
      return countOf(kRanges0);
    case FORMAT_RFT1:
    case FORMAT_RFT2:
      return countOf(kRanges1);
    case FORMAT_RFT3:
      return utf8 ? countOf(kRanges3Utf8) : countOf(kRanges3Sjis);
    default:
      return 0;
  }
}

void CRenderedFontFile::forgetCharsetDecisions() {
  charsetDecisions().clear();
}

// Without copyState, or when nothing is open, the copy is an unopened window over the same
// factory. With copyState, the underlying file is cloned with its own state.
std::shared_ptr<CFile> CRenderedFontFile::clone(bool copyState) const {
  auto copy = std::make_shared<CRenderedFontFile>(m_factory);
  if (copyState && m_file) {
    copy->m_file = m_file->clone(true);
    copy->m_openedName = m_openedName;
    copy->m_start = m_start;
    copy->m_length = m_length;
    copy->m_position = m_position;
    copy->m_format = m_format;
    copy->m_color = m_color;
  }
  return copy;
}

// Always closes and reports failure, because a window needs a code to place.
bool CRenderedFontFile::open(const char* name) {
  close();
  return true;
}

// Tries the name as given, then with ".rft" appended. It follows the CFile convention that open
// returns false on success.
bool CRenderedFontFile::openFile(const std::string& name) {
  if (!m_factory) return true;
  for (const std::string& candidate : {name, name + ".rft"}) {
    std::shared_ptr<CFile> file = m_factory->create();
    if (file && !file->open(candidate.c_str())) {
      m_file = std::move(file);
      m_openedName = candidate;
      m_name = candidate;
      return false;
    }
  }
  return true;
}

// Expects "rft" followed by a digit from 0 to 3. Any other magic, or a file shorter than 4 bytes,
// fails.
bool CRenderedFontFile::readMagic() {
  char magic[4];
  if (m_file->read(magic, 4) != 4 || std::memcmp(magic, "rft", 3) != 0) return true;
  switch (magic[3]) {
    case '0':
      m_format = FORMAT_RFT0;
      break;
    case '1':
      m_format = FORMAT_RFT1;
      break;
    case '2':
      m_format = FORMAT_RFT2;
      break;
    case '3':
      m_format = FORMAT_RFT3;
      break;
    default:
      return true;
  }
  m_color = m_format == FORMAT_RFT2;
  return false;
}

// Slot n's 8-byte record starts after the 4-byte magic, so slot 94 is read at byte 756. The sum is
// taken in 64 bits so that a huge offset plus a length cannot wrap below the file size. A zero
// length also counts as no entry.
bool CRenderedFontFile::readSlot(long slot, std::uint32_t& offset, std::uint32_t& length) {
  const long position = 4 + 8 * slot;
  unsigned char bytes[8];
  if (m_file->seek(int(position), 0) != 0 || m_file->read(bytes, 8) != 8) return true;
  offset = littleEndian32(bytes);
  length = littleEndian32(bytes + 4);
  const int fileSize = m_file->size();
  // An entry outside the file (a truncated or damaged table) is no entry.
  return length == 0 || fileSize < 0 || std::uint64_t(offset) + length > std::uint64_t(fileSize);
}

// Always returns false. The answer is UTF-8 only when the header's CHARSET is exactly "UTF-8". A
// missing, oversized or unreadable header means the Shift-JIS layout, and that answer is
// remembered too, until forgetCharsetDecisions.
bool CRenderedFontFile::decideUtf8(bool& utf8) {
  auto& decisions = charsetDecisions();
  const auto known = decisions.find(m_openedName);
  if (known != decisions.end()) {
    utf8 = known->second;
    return false;
  }
  // The header's slot is the first in both layouts, so it can be read before the
  // layout is known.
  std::uint32_t offset = 0, length = 0;
  utf8 = false;
  if (!readSlot(0, offset, length) && length <= kMaxHeaderBytes) {
    std::string text(length, '\0');
    if (m_file->seek(int(offset), 0) == 0 && m_file->read(text.data(), length) == int(length)) {
      CIni header(CharsetUtf8);
      header.parse(text);
      utf8 = header.get("FONT", "CHARSET") == "UTF-8";
    }
  }
  decisions[m_openedName] = utf8;
  return false;
}

// The steps run in order: file, magic, charset (only for "rft3"), slot, table record, then a seek
// to the entry. Any failure closes the window again, so isOpen is false after a failed open.
bool CRenderedFontFile::open(const std::string& name, std::uint32_t code) {
  close();
  if (openFile(name) || readMagic()) {
    close();
    return true;
  }
  bool utf8 = false;
  if (m_format == FORMAT_RFT3) decideUtf8(utf8);
  const long slot = slotIndex(m_format, utf8, code);
  std::uint32_t offset = 0, length = 0;
  if (slot < 0 || readSlot(slot, offset, length) || m_file->seek(int(offset), 0) != 0) {
    close();
    return true;
  }
  m_start = offset;
  m_length = length;
  m_position = 0;
  return false;
}

// The underlying file is repositioned on every read, so the window does not depend on its current
// position. For example, with a length of 100, a position of 90 and a count of 50, 10 bytes are
// read.
int CRenderedFontFile::read(void* buffer, unsigned count) {
  if (!isOpen() || m_position < 0 || m_position >= long(m_length)) return 0;
  const unsigned available = unsigned(long(m_length) - m_position);
  if (count > available) count = available;
  if (m_file->seek(int(m_start + m_position), 0) != 0) return 0;
  const int got = m_file->read(buffer, count);
  if (got > 0) m_position += got;
  return got;
}

// Origins 0, 1 and 2 are start, current and end of the entry. Only relative moves are
// range-checked. A position set outside the entry makes read return 0 and tell return -1.
int CRenderedFontFile::seek(int offset, int origin) {
  if (!isOpen()) return -1;
  long target = 0;
  switch (origin) {
    case 0:
      target = offset;
      break;
    case 1:
      target = m_position + offset;
      if (target < 0 || target > long(m_length)) return -1;
      break;
    case 2:
      target = long(m_length) + offset;
      break;
    default:
      return -1;
  }
  m_position = target;
  return 0;
}

int CRenderedFontFile::tell() {
  if (!isOpen() || m_position < 0 || m_position > long(m_length)) return -1;
  return int(m_position);
}

// Leaves m_openedName as it was.
int CRenderedFontFile::close() {
  if (m_file) m_file->close();
  m_file.reset();
  m_start = m_length = 0;
  m_position = 0;
  m_format = -1;
  m_color = false;
  return 0;
}

}  // namespace velmora
