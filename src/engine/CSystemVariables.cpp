// The engine's system variables.
#include "engine/CSystemVariables.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/CConfiguration.h"
#include "script/IScriptVariables.h"

namespace velmora {

namespace {

// The build's date in the layout "Thu May  9 03:14:56 2019".
std::string buildDate() {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // __DATE__ has the fixed layout "Mmm dd yyyy", so the day starts at offset 4 (a space pads
  // one-digit days, which atoi skips) and the year at offset 7.
  const std::string date = __DATE__;  // "Mmm dd yyyy"
  std::tm when{};
  for (int month = 0; month < 12; ++month) {
    // A month name that matches none leaves tm_mon at 0 from the zeroed tm.
    if (date.compare(0, 3, months[month]) == 0) when.tm_mon = month;
  }
  when.tm_mday = std::atoi(date.c_str() + 4);
  when.tm_year = std::atoi(date.c_str() + 7) - 1900;
  // Noon keeps mktime's normalization from moving the date; mktime is called only to fill tm_wday,
  // and its result is ignored.
  when.tm_hour = 12;
  std::mktime(&when);
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %2d %s %d", weekdays[when.tm_wday % 7], months[when.tm_mon],
                when.tm_mday, __TIME__, when.tm_year + 1900);
  return text;
}

}  // namespace

void CSystemVariables::setDefaults(IScriptVariables& variables, const CConfiguration& configuration) {
  // The volumes and the automode wait all start at 1000.
  for (const char* name : {"s.bgmvol", "s.sevol", "s.videovol", "s.automodewait"})
    variables.setInt(name, 1000);
  variables.setInt("s.engineversion", 2601);
  variables.setInt("s.minimumsupportversion", 1103);
  variables.setInt("s.savedataversion", 1002);
  // The data and save paths mirror the configuration's GameDataPath and SaveDataPath.
  variables.setString("s.datapath", configuration.getString("GameDataPath"));
  variables.setString("s.savepath", configuration.getString("SaveDataPath"));
  variables.setString("s.copyright",
                      "Velmora engine. Uses zlib, OpenSSL libcrypto and uchardet under their licences.");
  variables.setString("s.builddate", buildDate());
  variables.setString("s.windowsversion", "0.0");
  variables.setInt("s.windowstouch", 0);
}

void CSystemVariables::clearModeStatus(IScriptVariables& variables) {
  // Every mode status is set to 0; CSaveData calls this after restoring the "s." variables, so
  // saved mode states do not carry into a new run.
  for (const char* name : {"s.status.automode", "s.status.commandskip", "s.status.controlskip",
                           "s.status.alreadyread", "s.status.avoid", "s.status.windowbutton"}) {
    variables.setInt(name, 0);
  }
}

}  // namespace velmora
