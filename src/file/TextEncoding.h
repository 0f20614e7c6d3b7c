// Conversions between the published code pages the engine meets (code page 932,
// EUC-JP, ISO-2022-JP, UTF-8, UTF-16) and detection of the encoding of a text. The
// first three encoding numbers equal the charset codes, so a detected encoding of 0-2
// can serve directly as a charset.
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

enum TextEncoding : int {
  EncodingUnknown = -1,
  EncodingShiftJis = 0,  // code page 932
  EncodingEucJp = 1,
  EncodingUtf8 = 2,
  EncodingIso2022Jp = 3,
  EncodingUtf16 = 4,  // little-endian code units, no byte-order mark
};

// Converts text between encodings; characters that are invalid in the source or have
// no counterpart in the target are dropped whole. The same encoding, or an unknown one,
// returns the text unchanged.
std::string convertEncoding(const std::string& text, int from, int to);

// UTF-16 code units of a text in a charset, and back.
std::u16string toUtf16(const std::string& text, int charset);
std::string fromUtf16(const std::u16string& text, int charset);

// The encoding of the bytes as the detector sees it: plain ASCII counts as UTF-8;
// anything but the four Japanese-capable encodings above gives EncodingUnknown.
int detectEncoding(const char* bytes, std::size_t size);
int detectEncoding(const std::string& bytes);

// The encoding named by the scripts' short names "sjis", "euc", "jis" and "utf8";
// EncodingUnknown for any other name.
int encodingFromName(const std::string& name);

}  // namespace velmora
