// The var tag's time and system functions: date, unixtime, os, get_exe_parameter,
// get_font.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "file/Charset.h"
#include "platform/FontCatalog.h"
#include "script/CVarTag.h"
#include "script/CVelmoraVariables.h"

namespace velmora {

namespace {

using CCall = CVarTag::CCall;

// Seconds since 1970, truncated to 32 bits as scripts keep them.
int currentUnixTime() {
  return static_cast<int>(static_cast<std::uint32_t>(std::time(nullptr)));
}

void date(const CCall& call) {
  const std::time_t time =
      call.has("unixtime") ? static_cast<std::time_t>(call.getInt("unixtime", 0)) : std::time(nullptr);
  // The engine's functions run on the window thread only, so the shared result of
  // localtime is not raced.
  const std::tm* local = std::localtime(&time);
  if (local == nullptr) return;
  const std::tm fields = *local;
  CVelmoraVariables& variables = call.variables();
  variables.setInt(call.child("year"), fields.tm_year + 1900);
  variables.setInt(call.child("month"), fields.tm_mon + 1);
  variables.setInt(call.child("day"), fields.tm_mday);
  variables.setInt(call.child("hour"), fields.tm_hour);
  variables.setInt(call.child("minute"), fields.tm_min);
  variables.setInt(call.child("second"), fields.tm_sec);
}

void unixTime(const CCall& call) {
  call.variables().setInt(call.name(), currentUnixTime());
}

// Scripts compare this text against the name they were written for, so it stays the same
// on every platform.
void operatingSystem(const CCall& call) {
  call.variables().setString(call.name(), "windows");
}

void exeParameters(const CCall& call) {
  const auto arguments = call.host().configuration().getMap("ApplicationArguments");
  for (const auto& [key, value] : arguments) call.variables().setString(call.child(key), value);
}

// The installed faces that cover Japanese (fixed-pitch ones only with "monospace"), each
// with its vertical-writing twin "@" + name, in the engine charset, sorted; "vertical"
// chooses the twins, otherwise the plain names are listed.
void installedFonts(const CCall& call) {
  const bool monospaceOnly = call.isSet("monospace");
  const bool vertical = call.isSet("vertical");
  std::vector<std::string> names;
  for (const platform::InstalledFamily& family : platform::installedFamilies()) {
    if (!family.japanese || (monospaceOnly && !family.monospace)) continue;
    const std::string name = convertCharset(family.name, CharsetUtf8, call.charset());
    if (name.empty()) continue;
    names.push_back(name);
    names.push_back("@" + name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  int count = 0;
  for (const std::string& name : names) {
    if ((name[0] == '@') != vertical) continue;
    call.variables().setString(call.child(std::to_string(count)), name);
    ++count;
  }
  call.variables().setInt(call.child("size"), count);
}

}  // namespace

void registerVarSystemFunctions(CVarTag& tag) {
  tag.registerFunction("date", date);
  tag.registerFunction("unixtime", unixTime);
  tag.registerFunction("os", operatingSystem);
  tag.registerFunction("get_exe_parameter", exeParameters);
  tag.registerFunction("get_font", installedFonts);
}

}  // namespace velmora
