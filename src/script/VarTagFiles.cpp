// The var tag's file functions: existence, last-write time and CRC-32. Files in the
// save directory are named by joining the save path, never by changing the process's
// current directory, which the image loader thread relies on at the same time.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "file/CVelmoraPackFile.h"
#include "platform/FileSystem.h"
#include "script/CVarTag.h"
#include "script/CVelmoraVariables.h"

namespace velmora {

namespace {

using CCall = CVarTag::CCall;

constexpr unsigned kCrcPieceSize = 1u << 20;

// Names that start with ':', '\' or '/', or that have ':' as their second character (as in "C:x"),
// are used as given and never joined to the save directory.
bool isAbsoluteOrMagic(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == ':' || name[0] == '\\' || name[0] == '/') return true;
  return name.size() >= 2 && name[1] == ':';  // a drive letter
}

// The name of a file in the save directory.
std::string savePath(const CCall& call, const std::string& file) {
  // An empty SaveDataPath leaves the name unchanged. Otherwise a '\' is added only when the
  // directory lacks a trailing separator: "saves" and "a.dat" give "saves\a.dat", and "saves\"
  // gives the same.
  const std::string directory = call.host().configuration().getString("SaveDataPath");
  if (directory.empty() || isAbsoluteOrMagic(file)) return file;
  const char last = directory.back();
  return directory + (last == '\\' || last == '/' ? "" : "\\") + file;
}

bool opens(const std::string& name, int charset) {
  CVelmoraPackFile file;
  file.setCharset(charset);
  // A nonzero result from open means failure. The file is opened and closed only to test that it
  // exists.
  if (file.open(name.c_str())) return false;
  file.close();
  return true;
}

void fileExists(const CCall& call) {
  const std::string& file = call.get("file");
  // The save directory is joined here only when "save" is set. file_update_time always joins it,
  // and file_crc never does.
  const std::string name = call.isSet("save") ? savePath(call, file) : file;
  call.variables().setInt(call.name(), opens(name, call.charset()) ? 1 : 0);
}

void replaceFirst(std::string& text, const char* token, const std::string& value) {
  const std::size_t at = text.find(token);
  // Only the first occurrence is replaced, so a second "dd" in the format stays literal.
  if (at != std::string::npos) text.replace(at, std::char_traits<char>::length(token), value);
}

std::string padded(int value, int width) {
  char buffer[16];
  // The '*' takes the zero-padded width from the arguments: padded(7, 2) gives "07".
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

// Each field's long token, else its short one, is replaced once, year first.
void formatField(std::string& format, const char* longToken, const char* shortToken,
                 const std::string& longValue, const std::string& shortValue) {
  // The long token is looked for first so that "yyyy" is not consumed as two "yy". Because the
  // search is case-sensitive, "MM" (month) and "mm" (minutes) never collide.
  if (format.find(longToken) != std::string::npos)
    replaceFirst(format, longToken, longValue);
  else
    replaceFirst(format, shortToken, shortValue);
}

std::string formatTime(std::string format, const std::tm& time) {
  formatField(format, "yyyy", "yy", padded(time.tm_year + 1900, 4), padded((time.tm_year + 1900) % 100, 2));
  // tm_mon counts from 0, so month 0 becomes "01" for "MM" and "1" for "M".
  formatField(format, "MM", "M", padded(time.tm_mon + 1, 2), std::to_string(time.tm_mon + 1));
  formatField(format, "dd", "d", padded(time.tm_mday, 2), std::to_string(time.tm_mday));
  formatField(format, "hh", "h", padded(time.tm_hour, 2), std::to_string(time.tm_hour));
  formatField(format, "mm", "m", padded(time.tm_min, 2), std::to_string(time.tm_min));
  formatField(format, "ss", "s", padded(time.tm_sec, 2), std::to_string(time.tm_sec));
  return format;
}

void fileUpdateTime(const CCall& call) {
  std::time_t time = 0;
  std::tm local{};
  // A nonzero result means the time could not be read, and the variable gets the "noexist"
  // parameter instead.
  if (platform::fileModificationTime(savePath(call, call.get("file")), call.charset(), time, local)) {
    call.variables().setString(call.name(), call.get("noexist"));
    return;
  }
  call.variables().setString(call.name(), formatTime(call.get("format", "yyyy/MM/dd hh:mm:ss"), local));
}

// Returns true when the file does not open.
bool fileCrc(const std::string& name, int charset, std::uint32_t& crc) {
  CVelmoraPackFile file;
  file.setCharset(charset);
  if (file.open(name.c_str())) return true;
  std::vector<unsigned char> piece(kCrcPieceSize);
  // zlib's crc32 with a null buffer returns the initial CRC value.
  uLong value = crc32(0L, Z_NULL, 0);
  // The file is hashed in pieces of kCrcPieceSize, so memory use does not grow with the file size.
  // The loop stops when read returns zero or a negative count.
  for (int count; (count = file.read(piece.data(), kCrcPieceSize)) > 0;)
    value = crc32(value, piece.data(), static_cast<uInt>(count));
  file.close();
  crc = static_cast<std::uint32_t>(value);
  return false;
}

void fileCrcText(const CCall& call) {
  std::uint32_t crc = 0;
  std::string text;
  // When the file does not open, the text stays empty and the variable is set to an empty string.
  if (!fileCrc(call.get("file"), call.charset(), crc)) {
    char buffer[16];
    // The CRC is printed without leading zeros, so 0x0000ABCD becomes "abcd", or "ABCD" with
    // "caps".
    std::snprintf(buffer, sizeof buffer, call.isSet("caps") ? "%X" : "%x", static_cast<unsigned>(crc));
    text = (call.isSet("zerox") ? "0x" : "") + std::string(buffer);
  }
  call.variables().setString(call.name(), text);
}

}  // namespace

void registerVarFileFunctions(CVarTag& tag) {
  tag.registerFunction("file_exists", fileExists);
  // "file_exist" is a second name for the same function.
  tag.registerFunction("file_exist", fileExists);
  tag.registerFunction("file_update_time", fileUpdateTime);
  tag.registerFunction("file_crc", fileCrcText);
}

}  // namespace velmora
