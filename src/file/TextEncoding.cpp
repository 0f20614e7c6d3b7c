// Encoding conversions over the platform's iconv adapter and detection over its
// detector adapter. Unconvertible input is stepped over one whole source character at
// a time, so a Shift_JIS trail byte never survives as a stray ASCII byte.
#include "file/TextEncoding.h"

#include "file/Charset.h"
#include "platform/CharsetDetector.h"
#include "platform/Iconv.h"

namespace velmora {

namespace {
// These names go to the iconv adapter; an encoding without one makes convertEncoding return its
// input.
const char* iconvName(int encoding) {
  switch (encoding) {
    case EncodingShiftJis:
      return "CP932";
    case EncodingEucJp:
      return "EUC-JP";
    case EncodingUtf8:
      return "UTF-8";
    case EncodingIso2022Jp:
      return "ISO-2022-JP";
    case EncodingUtf16:
      return "UTF-16LE";
    default:
      return nullptr;
  }
}

// The callback tells the adapter how many bytes to drop at a spot it cannot convert.
platform::InvalidInputSkip skipFor(int encoding) {
  switch (encoding) {
    case EncodingShiftJis:
    case EncodingEucJp:
      // The encoding numbers equal the charset codes, so characterLength drops the whole
      // double-byte character, never just its lead.
      return
          [encoding](const char* at, std::size_t left) { return characterLength(encoding, at, at + left); };
    case EncodingUtf16:
      // A UTF-16 unit that cannot be converted is dropped as one two-byte unit.
      return [](const char*, std::size_t) -> std::size_t { return 2; };
    default:
      // Other source encodings pass no callback.
      return nullptr;
  }
}
}  // namespace

std::string convertEncoding(const std::string& text, int from, int to) {
  const char* fromName = iconvName(from);
  const char* toName = iconvName(to);
  if (from == to || fromName == nullptr || toName == nullptr) return text;
  std::string out;
  // A true result means the adapter failed, and the original text is returned unchanged.
  if (platform::iconvConvert(text, fromName, toName, out, skipFor(from))) return text;
  return out;
}

std::string convertCharset(const std::string& text, int from, int to) {
  return convertEncoding(text, from, to);
}

std::string fromUtf8(const std::string& text, int charset) {
  return convertCharset(text, CharsetUtf8, charset);
}

std::u16string toUtf16(const std::string& text, int charset) {
  const std::string bytes = convertEncoding(text, charset, EncodingUtf16);
  // An odd final byte is dropped by the halving. Bytes 42 30 give the unit 0x3042, low byte first.
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return units;
}

std::string fromUtf16(const std::u16string& text, int charset) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    // Low byte first, matching the little-endian form convertEncoding expects for UTF-16.
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return convertEncoding(bytes, EncodingUtf16, charset);
}

int detectEncoding(const char* bytes, std::size_t size) {
  const std::string name = platform::detectEncodingName(bytes, size);
  if (name == "UTF-8" || name == "ASCII") return EncodingUtf8;
  // Several detector names of the code page 932 family all map to EncodingShiftJis.
  if (name == "SHIFT_JIS" || name == "CP932" || name == "WINDOWS-31J") return EncodingShiftJis;
  if (name == "EUC-JP") return EncodingEucJp;
  if (name == "ISO-2022-JP") return EncodingIso2022Jp;
  return EncodingUnknown;
}

int detectEncoding(const std::string& bytes) {
  return detectEncoding(bytes.data(), bytes.size());
}

int encodingFromName(const std::string& name) {
  // Matching is exact and case-sensitive, so "SJIS" gives EncodingUnknown.
  if (name == "sjis") return EncodingShiftJis;
  if (name == "euc") return EncodingEucJp;
  if (name == "jis") return EncodingIso2022Jp;
  if (name == "utf8") return EncodingUtf8;
  return EncodingUnknown;
}

}  // namespace velmora
