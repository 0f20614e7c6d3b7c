// Minimal start-up: arguments, game folder, configuration keys and charset.
#include "StartupStandIn.h"

#include <cstdio>
#include <filesystem>

#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "file/FileHelpers.h"
#include "shell/CDynamicVariables.h"
#include "shell/CIni.h"

namespace velmora {

// Returns true when the game cannot start.
bool StartupStandIn::run() {
  int positional = 0;
  for (std::size_t i = 0; i < m_words.size(); ++i) {
    const std::string& word = m_words[i];
    if (!word.empty() && word[0] == '-') {
      // A switch takes the next word as its value unless that word starts with '-'. An empty next
      // word counts as a value. For example, "-frames 60 -headless" gives frames=60 and
      // headless="". Repeated switches keep the last value.
      const bool hasValue = i + 1 < m_words.size() && (m_words[i + 1].empty() || m_words[i + 1][0] != '-');
      m_arguments[word.substr(1)] = hasValue ? m_words[++i] : std::string();
    } else {
      // Positional words are keyed "0", "1" and so on, so the first one names the game folder.
      m_arguments[std::to_string(positional++)] = word;
    }
  }
  CDynamicVariables& store = CDynamicVariables::instance();
  store.setMap("ApplicationArguments", m_arguments);
  setDefaultCharset(CharsetUtf8);
  m_home = m_arguments.count("0") ? m_arguments["0"] : std::string(".");
  std::error_code error;
  // The folder is made absolute and normalized; for example, "game/../data" becomes the current
  // directory plus "/data".
  m_home = std::filesystem::absolute(m_home, error).lexically_normal().string();
  if (changeDirectory(m_home, CharsetUtf8) != 0) {
    std::fprintf(stderr, "velmora: cannot enter the game folder %s\n", m_home.c_str());
    return true;
  }
  // The defaults are stored first, so they stand when "system.ini" is missing or unreadable.
  store.setInt("ini.Width", 800);
  store.setInt("ini.Height", 600);
  store.setString("ini.Boot", "main.iet");
  store.setString("ini.Charset", "SHIFT_JIS");
  CVelmoraPackFile file;
  std::string text;
  // open returns false on success. The debug keys are set only when the file was read.
  if (!file.open("system.ini") && file.readAll(text)) {
    CIni ini(CharsetUtf8);
    ini.parse(text);
    store.setInt("ini.Width", ini.getInt("WINDOWS", "WIDTH", 800));
    store.setInt("ini.Height", ini.getInt("WINDOWS", "HEIGHT", 600));
    store.setString("ini.Boot", ini.get("WINDOWS", "BOOT", "main.iet"));
    std::string charset = ini.get("WINDOWS", "CHARSET", "SHIFT_JIS");
    // Upper-cased so that "utf-8" matches the check below.
    for (char& c : charset) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    store.setString("ini.Charset", charset);
    store.setInt("ini.DebugMode", ini.getInt("WINDOWS", "DEBUG_MODE", 0));
    store.setInt("ini.DebugLevel", ini.getInt("WINDOWS", "DEBUG_LEVEL", 0));
  }
  // Any charset other than exactly "UTF-8", such as "EUC-JP", falls back to Shift_JIS.
  setDefaultCharset(store.getString("ini.Charset") == "UTF-8" ? CharsetUtf8 : CharsetShiftJis);
  store.setString("GameDataPath", m_home);
  store.setString("SaveDataPath", m_home);
  return false;
}

void StartupStandIn::reportBootFailure() const {
  // Prints the home folder and the configured boot script path to standard error.
  std::fprintf(stderr,
               "起動エラー: 起動スクリプトの読み込みに失敗しました。\n\nホームディレクトリ: "
               "%s\n起動スクリプトパス: %s\n",
               m_home.c_str(), CDynamicVariables::instance().getString("ini.Boot").c_str());
}

}  // namespace velmora
