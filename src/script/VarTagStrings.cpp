// The var tag's string functions: random, length, find, substr, implode, explode.
// Byte offsets and lengths are in bytes; characters follow the engine charset, so a
// trail byte is never taken for a delimiter or an escape.
#include <cstdint>
#include <string>

#include "file/Charset.h"
#include "script/CVarTag.h"
#include "script/CVelmoraVariables.h"

namespace velmora {

namespace {

using CCall = CVarTag::CCall;

// An array size from a script is bounded so that a stray size cannot make "implode"
// build gigabytes of delimiters.
constexpr int kMaxImplodeElements = 1 << 20;

// With both bounds: min + r mod (max - min + 1); an empty range changes nothing.
void randomNumber(const CCall& call) {
  if (!call.has("min") || !call.has("max")) {
    call.variables().setInt(call.name(), static_cast<int>(call.host().randomGenerator()() % 65536u));
    return;
  }
  const std::int64_t minimum = call.getInt("min", 0);
  const std::int64_t range = static_cast<std::int64_t>(call.getInt("max", 0)) - minimum + 1;
  if (range <= 0) return;
  const std::int64_t draw = call.host().randomGenerator()() % 65536u;
  call.variables().setInt(call.name(), static_cast<int>(minimum + draw % range));
}

std::size_t countCharacters(const std::string& text, int charset) {
  std::size_t count = 0;
  const char* const end = text.data() + text.size();
  for (const char* p = text.data(); p < end; p += characterLength(charset, p, end)) ++count;
  return count;
}

void length(const CCall& call) {
  const std::string& mode = call.get("mode");
  const std::string& source = call.get("source");
  if (!call.has("mode") || mode == "0")
    call.variables().setInt(call.name(), static_cast<int>(source.size()));
  else if (mode == "1")
    call.variables().setInt(call.name(), static_cast<int>(countCharacters(source, call.charset())));
}

void find(const CCall& call) {
  const std::size_t offset = call.get("source").find(call.get("string"));
  call.variables().setInt(call.name(), offset == std::string::npos ? -1 : static_cast<int>(offset));
}

void substring(const CCall& call) {
  const std::string& source = call.get("source");
  const int position = call.getInt("position", 0);
  const int count = call.getInt("length", 0);
  if (position < 0 || count < 0) {
    call.fail("positionパラメータまたはlengthパラメータに負の値が設定されています。");
    return;
  }
  if (static_cast<std::uint64_t>(position) + static_cast<std::uint64_t>(count) > source.size()) {
    call.fail("positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。");
    return;
  }
  call.variables().setString(
      call.name(), source.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(count)));
}

void implode(const CCall& call) {
  if (!call.has("source")) return;
  const std::string& array = call.get("source");
  const std::string delimiter = call.get("delimiter", ",");
  int count = call.variables().getInt(array + ".size");
  if (count < 0) count = 0;
  if (count > kMaxImplodeElements) count = kMaxImplodeElements;
  std::string joined;
  std::string element = array + ".";
  const std::size_t stem = element.size();
  for (int i = 0; i < count; ++i) {
    if (i > 0) joined += delimiter;
    element.resize(stem);
    element += std::to_string(i);
    joined += call.variables().getString(element);
  }
  call.variables().setString(call.name(), joined);
}

// True when the character [character, character + length) is one of set's characters.
bool containsCharacter(const std::string& set, const char* character, std::size_t length, int charset) {
  const char* const end = set.data() + set.size();
  for (const char* p = set.data(); p < end;) {
    const std::size_t setLength = characterLength(charset, p, end);
    if (setLength == length &&
        set.compare(static_cast<std::size_t>(p - set.data()), length, character, length) == 0)
      return true;
    p += setLength;
  }
  return false;
}

// An escape character is dropped and the character after it kept whatever it is; a
// delimiter ends the current piece. There is always at least one piece.
void explode(const CCall& call) {
  if (!call.has("source")) return;
  const std::string& source = call.get("source");
  const std::string delimiter = call.get("delimiter", ",");
  const std::string escape = call.get("escape", "\\");
  const int charset = call.charset();
  const char* const end = source.data() + source.size();
  std::string piece;
  int count = 0;
  for (const char* p = source.data(); p < end;) {
    std::size_t length = characterLength(charset, p, end);
    if (containsCharacter(escape, p, length, charset)) {
      p += length;
      if (p == end) break;
      length = characterLength(charset, p, end);
      piece.append(p, length);
    } else if (containsCharacter(delimiter, p, length, charset)) {
      call.variables().setString(call.child(std::to_string(count++)), piece);
      piece.clear();
    } else {
      piece.append(p, length);
    }
    p += length;
  }
  call.variables().setString(call.child(std::to_string(count++)), piece);
  call.variables().setInt(call.child("size"), count);
}

}  // namespace

void registerVarStringFunctions(CVarTag& tag) {
  tag.registerFunction("random", randomNumber);
  tag.registerFunction("length", length);
  tag.registerFunction("find", find);
  tag.registerFunction("substr", substring);
  tag.registerFunction("implode", implode);
  tag.registerFunction("explode", explode);
}

}  // namespace velmora
