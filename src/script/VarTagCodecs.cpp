// The var tag's character-set, encoding and digest functions. Conversions and
// detection come from the file layer's text encodings; Base64 and HMAC-SHA1 from
// libcrypto.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "file/Charset.h"
#include "file/TextEncoding.h"
#include "script/CVarTag.h"
#include "script/CVelmoraVariables.h"

namespace velmora {

namespace {

using CCall = CVarTag::CCall;

// At most this much of the text is shown to the detector.
constexpr std::size_t kDetectionSample = 8192;

// Both "to" and "source" are checked before any conversion, and each failure reports through
// call.fail and returns without setting the variable. "to" must name a known encoding. "from" may
// be left unrecognised, in which case the encoding is detected.
void convertEncodingFunction(const CCall& call) {
  if (!call.has("to")) {
    call.fail("変換先文字コード(to)の指定がありません。");
    return;
  }
  if (!call.has("source")) {
    call.fail("変換元(source)の指定がありません。");
    return;
  }
  const int to = encodingFromName(call.get("to"));
  if (to == EncodingUnknown) {
    call.fail("変換先文字コード(to)の指定が不正です。");
    return;
  }
  const std::string& source = call.get("source");
  // When encodingFromName does not recognise the "from" text, detection runs on at most the first
  // kDetectionSample bytes of the source, so a long text costs no more to detect than 8192 bytes.
  int from = encodingFromName(call.get("from"));
  if (from == EncodingUnknown)
    from = detectEncoding(source.data(), std::min(source.size(), kDetectionSample));
  // Text in an encoding that cannot be told is kept as it is.
  call.variables().setString(call.name(), convertEncoding(source, from, to));
}

// Unlike convert_encoding, this and toShiftJis check nothing: the direction is fixed and no
// detection is done.
void toUtf8(const CCall& call) {
  call.variables().setString(call.name(),
                             convertEncoding(call.get("source"), EncodingShiftJis, EncodingUtf8));
}

void toShiftJis(const CCall& call) {
  call.variables().setString(call.name(),
                             convertEncoding(call.get("source"), EncodingUtf8, EncodingShiftJis));
}

// Encodes one code point in one to four bytes chosen by its range. For example, 0xE9 is below
// 0x800, so it gives 0xC0|0x03 = 0xC3 and then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Letters count as 10 to 15 and anything else as 99, so callers reject a character with "< base"
// or "< 16". In base 10, 'a' gives 10 and stops the number.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Writes decoded UTF-16 code units as UTF-8. A surrogate pair written as two
// references becomes one character; a lone surrogate, which UTF-8 cannot hold,
// becomes U+FFFD.
class CCodeUnitWriter {
 public:
  explicit CCodeUnitWriter(std::string& out) : m_out(out) {}
  // The destructor flushes, so a high surrogate left pending at the end still becomes U+FFFD.
  ~CCodeUnitWriter() { flush(); }

  // A pending high surrogate joins only the next unit, and only if that unit is a low surrogate.
  // For example, D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  void write(std::uint32_t unit) {
    if (m_high != 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
      appendUtf8(m_out, 0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
      m_high = 0;
      return;
    }
    flush();
    if (unit >= 0xD800 && unit <= 0xDBFF)
      m_high = unit;
    else
      appendUtf8(m_out, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
  }
  // Flushes first, so a pending high surrogate is resolved before the byte and the output keeps
  // its order.
  void writeByte(char byte) {
    flush();
    m_out += byte;
  }

 private:
  void flush() {
    if (m_high != 0) appendUtf8(m_out, 0xFFFD);
    m_high = 0;
  }

  std::string& m_out;
  std::uint32_t m_high = 0;
};

// "&#" and decimal digits, or "&#x" and hexadecimal digits, become the UTF-8 form of
// the number cut to 16 bits; the character after the digits (the ";") is dropped.
std::string decodeCharacterReferences(const std::string& source, int charset) {
  std::string out;
  {
    // The writer lives in an inner scope so that its destructor's flush lands in out before out is
    // returned.
    CCodeUnitWriter writer(out);
    const char* const end = source.data() + source.size();
    std::size_t i = 0;
    while (i < source.size()) {
      if (source[i] == '&' && i + 1 < source.size() && source[i + 1] == '#') {
        std::size_t j = i + 2;
        int base = 10;
        if (j < source.size() && (source[j] == 'x' || source[j] == 'X')) {
          base = 16;
          ++j;
        }
        // Marks where the digits begin. "&#" or "&#x" with no digits after it fails the j > digits
        // test, and its "&" is then copied as a plain byte.
        const std::size_t digits = j;
        std::uint32_t unit = 0;
        // Masking at every step keeps the unit within 16 bits. For example, "&#x1F600;" yields
        // 0xF600, not the emoji.
        for (; j < source.size() && digitValue(source[j]) < base; ++j)
          unit =
              (unit * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digitValue(source[j]))) &
              0xFFFF;
        if (j > digits) {
          // The character after the digits is skipped without checking that it is ";". Its length
          // comes from characterLength in the call's charset, so a multibyte character is dropped
          // whole.
          if (j < source.size()) j += characterLength(charset, source.data() + j, end);
          writer.write(unit);
          i = j;
          continue;
        }
      }
      // Bytes outside references are copied unchanged and are not converted from the charset.
      writer.writeByte(source[i++]);
    }
  }
  return out;
}

void characterReferenceToUtf8(const CCall& call) {
  call.variables().setString(call.name(), decodeCharacterReferences(call.get("source"), call.charset()));
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Every byte outside the unreserved set becomes "%" and two uppercase hex digits. A space becomes
// "%20", never "+", and UTF-8 "é" (C3 A9) becomes "%C3%A9".
void urlEncode(const CCall& call) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : call.get("source")) {
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  call.variables().setString(call.name(), out);
}

// A "%" not followed by two hexadecimal digits is kept as it is.
void urlDecode(const CCall& call) {
  const std::string& source = call.get("source");
  std::string out;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    // A "+" always decodes to a space, even though urlEncode never produces one.
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < source.size() && digitValue(source[i + 1]) < 16 &&
               digitValue(source[i + 2]) < 16) {
      // For example, "%2F" gives 2*16 + 15 = 47, which is "/".
      out += static_cast<char>(digitValue(source[i + 1]) * 16 + digitValue(source[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  call.variables().setString(call.name(), out);
}

std::string base64(const unsigned char* data, std::size_t size) {
  // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
  // appends. For example, 5 bytes give 4*(7/3) + 1 = 9. The resize then drops the NUL, and a
  // negative result leaves the string empty.
  std::string out(4 * ((size + 2) / 3) + 1, '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(written < 0 ? 0 : static_cast<std::size_t>(written));
  return out;
}

void base64Encode(const CCall& call) {
  const std::string& source = call.get("source");
  call.variables().setString(call.name(),
                             base64(reinterpret_cast<const unsigned char*>(source.data()), source.size()));
}

// Keys shorter than the digest are refused: they give an empty result.
void hmacSha1Base64(const CCall& call) {
  const std::string& key = call.get("key");
  const std::string& message = call.get("message");
  std::string result;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  // 20 bytes is the SHA-1 digest length. A successful digest is 20 bytes, which encodes to 28
  // Base64 characters.
  if (key.size() >= 20 && HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
                               reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
                               &digestLength) != nullptr)
    result = base64(digest, digestLength);
  // The variable is set even when the key is refused or HMAC fails, in which case it is empty.
  call.variables().setString(call.name(), result);
}

}  // namespace

// Binds each "system" name to its handler.
void registerVarCodecFunctions(CVarTag& tag) {
  tag.registerFunction("convert_encoding", convertEncodingFunction);
  tag.registerFunction("to_utf8", toUtf8);
  tag.registerFunction("to_sjis", toShiftJis);
  tag.registerFunction("character_reference_to_utf8", characterReferenceToUtf8);
  tag.registerFunction("url_encode", urlEncode);
  tag.registerFunction("url_decode", urlDecode);
  tag.registerFunction("base64_encode", base64Encode);
  tag.registerFunction("hmac_sha1_base64", hmacSha1Base64);
}

}  // namespace velmora
