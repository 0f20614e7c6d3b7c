// Charset codes and the multi-byte lead-byte test that every name and text scanner
// uses, so that the trail byte of a double-byte character is never taken for syntax.
// The process-wide default charset is UTF-8 until the configuration has been read.
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

enum CharsetCode : int {
  CharsetShiftJis = 0,
  CharsetEucJp = 1,
  CharsetUtf8 = 2,
};

// The engine-wide charset that new files, names and parsers copy at construction.
int defaultCharset();
void setDefaultCharset(int charset);

// True when the byte starts a character of two or more bytes in the charset.
bool isLeadByte(int charset, unsigned char byte);

// Byte length of the character that starts at text, never running past end
// (at least 1 while text < end).
std::size_t characterLength(int charset, const char* text, const char* end);

// Converts text between charset codes (UTF-8 to and from code page 932 and EUC-JP).
// Unconvertible bytes are dropped; the same code returns the text unchanged.
std::string convertCharset(const std::string& text, int from, int to);

// Converts a UTF-8 literal to the engine charset (messages are written in UTF-8).
std::string fromUtf8(const std::string& text, int charset);

}  // namespace velmora
