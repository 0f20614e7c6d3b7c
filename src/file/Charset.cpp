// Lead-byte rules of the three charset codes.
#include "file/Charset.h"

#include <atomic>

#include "platform/Iconv.h"

namespace velmora {

namespace {
std::atomic<int> g_defaultCharset{CharsetUtf8};

std::size_t utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // Leading one bits give the length; a stray trail byte counts as one character.
  std::size_t ones = 0;
  for (unsigned char mask = 0x80; (lead & mask) != 0 && ones < 8; mask >>= 1) ++ones;
  return ones <= 1 ? 1 : ones;
}
}  // namespace

int defaultCharset() { return g_defaultCharset.load(std::memory_order_relaxed); }

void setDefaultCharset(int charset) { g_defaultCharset.store(charset, std::memory_order_relaxed); }

bool isLeadByte(int charset, unsigned char byte) {
  switch (charset) {
    case CharsetShiftJis:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case CharsetEucJp:
      return (byte >= 0xA1 && byte <= 0xF4) || byte == 0x8E;
    case CharsetUtf8:
      return byte >= 0x80;
    default:
      return false;
  }
}

std::size_t characterLength(int charset, const char* text, const char* end) {
  if (text >= end) return 0;
  const auto lead = static_cast<unsigned char>(*text);
  std::size_t length = 1;
  if (isLeadByte(charset, lead)) length = charset == CharsetUtf8 ? utf8SequenceLength(lead) : 2;
  const auto available = static_cast<std::size_t>(end - text);
  return length < available ? length : available;
}

namespace {
const char* iconvName(int charset) {
  switch (charset) {
    case CharsetShiftJis: return "CP932";
    case CharsetEucJp: return "EUC-JP";
    default: return "UTF-8";
  }
}
}  // namespace

std::string convertCharset(const std::string& text, int from, int to) {
  if (from == to) return text;
  std::string out;
  if (platform::iconvConvert(text, iconvName(from), iconvName(to), out)) return text;
  return out;
}

std::string fromUtf8(const std::string& text, int charset) { return convertCharset(text, CharsetUtf8, charset); }

}  // namespace velmora
