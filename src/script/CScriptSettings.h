// CScriptSettings: the reading-mode settings that the mode tags change and the engine
// core consults (automode, skip, read tracking, hide, backlog, right-click script,
// avoid mode, autosave). All of them return to these defaults at boot.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace velmora {

struct CScriptSettings {
  bool automodeAllowed = false;
  bool automodeStopsByClick = true;
  bool automodeStopsByStop = true;
  std::vector<std::string> automodeSyncChannels;
  std::string automodeIconLayer;  // of the current message layer; "" none

  bool skipAllowed = true;
  bool skipUnread = false;
  bool readTracking = true;

  bool hideEnabled = true;
  std::set<std::string> hiddenOnHide;

  bool backlogEnabled = true;

  bool rclickEnabled = true;
  std::string rclickScript = "rclick.iet";

  std::string avoidPicture;
  int avoidWindowButton = 0;

  int autosaveMode = 0;
};

}  // namespace velmora
