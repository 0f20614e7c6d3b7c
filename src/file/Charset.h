// Charset codes, the multi-byte lead-byte test and the text helpers built on it
// (search, split, ASCII case), so that the trail byte of a double-byte character is
// never taken for syntax: every helper steps over whole characters. The process-wide
// default charset is UTF-8 until the configuration has been read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

// Whether byte can stand after a lead byte inside a multi-byte character.
bool isTrailByte(int charset, unsigned char byte);

// Byte length of the character that starts at text, never running past end
// (at least 1 while text < end). An invalid lead byte, or a lead byte whose trail
// bytes are missing, makes a character of its own (and of the trail bytes present):
// the byte that cannot continue it starts the next character.
std::size_t characterLength(int charset, const char* text, const char* end);

// False for such an invalid or cut-short character at text.
bool isCompleteCharacter(int charset, const char* text, const char* end);

// Position of the first occurrence of needle that starts on a character boundary at or
// after start; npos when there is none. An empty needle is found at start.
std::size_t findBytes(int charset, const std::string& text, const std::string& needle, std::size_t start = 0);

// Position of the first (last) character of text, at or after start, that is one of
// the characters of set (set is read in the same charset); npos when there is none.
std::size_t findFirstOf(int charset, const std::string& text, const std::string& set, std::size_t start = 0);
std::size_t findLastOf(int charset, const std::string& text, const std::string& set);

// Splits text at every character that is one of separators; empty fields are kept, so
// the result always has one more field than there are separators.
std::vector<std::string> splitText(int charset, const std::string& text, const std::string& separators);

// Changes the case of the ASCII letters only; bytes of multi-byte characters are kept.
std::string toUpperAscii(int charset, std::string text);
std::string toLowerAscii(int charset, std::string text);

// Converts text between charset codes (UTF-8 to and from code page 932 and EUC-JP).
// Unconvertible characters are dropped; the same code returns the text unchanged.
std::string convertCharset(const std::string& text, int from, int to);

// Converts a UTF-8 literal to the engine charset (messages are written in UTF-8).
std::string fromUtf8(const std::string& text, int charset);

}  // namespace velmora
