// The start-up sequence. The charset is UTF-8 from the command line until
// "system.ini" has been applied; the paths are converted to the engine charset only
// after that, so every file opened before then is named in UTF-8.
#include "shell/CApplication.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "file/CFile.h"
#include "file/CIni.h"
#include "file/CPackFile.h"
#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "file/FileHelpers.h"
#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"
#include "platform/NativeWindow.h"
#include "platform/Process.h"
#include "shell/CCommandLine.h"
#include "shell/CDynamicVariables.h"

namespace velmora {

const char* const CApplication::kStartupErrorCaption = "起動エラー";
const char* const CApplication::kWindowFailureText =
    "ウィンドウの生成に失敗しました。\nデスクトップ解像度が低すぎることが原因の可能性があります。";

namespace {

enum class ValueType { Int, Bool, String };

struct ConfigurationKey {
  const char* storeKey;
  const char* iniKey;
  ValueType type;
  int intDefault;
  const char* stringDefault;
  bool preset;
};

// The "WINDOWS" keys of "system.ini" in the order their defaults are preset.
const ConfigurationKey kConfigurationKeys[] = {
    {"ini.Width", "WIDTH", ValueType::Int, 800, "", true},
    {"ini.Height", "HEIGHT", ValueType::Int, 600, "", true},
    {"ini.SideCut", "SIDECUT", ValueType::Bool, 0, "", true},
    {"ini.SidePicture", "SIDE_PICTURE", ValueType::String, 0, "", true},
    {"ini.SurfaceCacheSize", "SURFACE_CACHE_SIZE", ValueType::Int, 0, "", true},
    {"ini.FontCacheSize", "FONT_CACHE_SIZE", ValueType::Int, 0, "", false},
    {"ini.PowerSaving", "POWER_SAVING", ValueType::Int, 0, "", true},
    {"ini.Boot", "BOOT", ValueType::String, 0, "main.iet", true},
    {"ini.Charset", "CHARSET", ValueType::String, 0, "SHIFT_JIS", true},
    {"ini.NoSave", "NO_SAVE", ValueType::Bool, 0, "", true},
    {"ini.DebugMode", "DEBUG_MODE", ValueType::Int, 0, "", true},
    {"ini.DebugLevel", "DEBUG_LEVEL", ValueType::Int, 0, "", true},
    {"ini.ScreenSaver", "SCREEN_SAVER", ValueType::Bool, 0, "", true},
    {"ini.ScreenSaverTitle", "SCREEN_SAVER_TITLE", ValueType::String, 0, "", true},
    {"ini.SavePath", "SAVEPATH", ValueType::String, 0, "", true},
    {"ini.SavePathCSIDL", "SAVEPATH_CSIDL", ValueType::Int, -1, "", true},
    {"ini.Frameless", "FRAMELESS", ValueType::Bool, 0, "", true},
    {"ini.Resizable", "RESIZABLE", ValueType::Bool, 0, "", true},
    {"ini.FixedAspectRatio", "FIXED_ASPECT_RATIO", ValueType::Bool, 0, "", true},
    {"ini.ForceSoftwareRender", "FORCE_SOFTWARE_RENDER", ValueType::Bool, 0, "", true},
    {"ini.PreventMultipleProcess", "PREVENT_MULTIPLE_PROCESS", ValueType::String, 0, "", true},
    // The Lua runaway guard: one call from the engine may run this many milliseconds,
    // or (when not 0) this many Lua instructions, which test games use for determinism.
    {"ini.LuaCallTimeLimit", "LUA_CALL_TIME_LIMIT", ValueType::Int, 10000, "", true},
    {"ini.LuaCallInstructionLimit", "LUA_CALL_INSTRUCTION_LIMIT", ValueType::Int, 0, "", true},
    // Milliseconds an HTTP request may go without progress before it fails; 0 never.
    {"ini.HttpTimeout", "HTTP_TIMEOUT", ValueType::Int, 0, "", true},
};

// A configuration file larger than this is not a configuration file.
constexpr int kMaxSystemIniSize = 16 * 1024 * 1024;

void warn(const std::string& message) {
  std::fprintf(stderr, "velmora: %s\n", message.c_str());
}

std::string toEngineForm(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// For messages: UTF-8 with "/" separators, as the user knows the path.
std::string toDisplayForm(const std::string& path, int charset) {
  std::string display = platform::toNativePath(path, charset);
  if (display.empty()) display = convertCharset(path, charset, CharsetUtf8);
  for (char& c : display)
    if (c == '\\') c = '/';
  return display;
}

std::string directoryOf(const std::string& path) {
  const std::size_t separator = path.rfind('\\');
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

// Same directory and base name with ".pfs" in place of the extension.
std::string packNameBeside(const std::string& executable) {
  const std::size_t separator = executable.rfind('\\');
  const std::size_t baseStart = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t dot = executable.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > baseStart;
  return (hasExtension ? executable.substr(0, dot) : executable) + ".pfs";
}

bool canOpenPlainFile(const std::string& name, int charset) {
  CFile file;
  file.setCharset(charset);
  return !file.open(name.c_str());
}

std::string upperCaseAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void presetDefaults(CDynamicVariables& store) {
  for (const ConfigurationKey& key : kConfigurationKeys) {
    if (!key.preset) continue;
    switch (key.type) {
      case ValueType::Int:
        store.setInt(key.storeKey, key.intDefault);
        break;
      case ValueType::Bool:
        store.setBool(key.storeKey, key.intDefault != 0);
        break;
      case ValueType::String:
        store.setString(key.storeKey, key.stringDefault);
        break;
    }
  }
}

void applyOverrides(const CIni& ini, CDynamicVariables& store) {
  static const char kSection[] = "WINDOWS";
  for (const ConfigurationKey& key : kConfigurationKeys) {
    switch (key.type) {
      case ValueType::Int:
        store.setInt(key.storeKey, ini.getInt(kSection, key.iniKey, store.getInt(key.storeKey)));
        break;
      case ValueType::Bool:
        store.setBool(key.storeKey, ini.getBool(kSection, key.iniKey, store.getBool(key.storeKey)));
        break;
      case ValueType::String: {
        std::string value = ini.get(kSection, key.iniKey);
        if (value.empty()) break;
        if (std::string(key.storeKey) == "ini.Charset") value = upperCaseAscii(value);
        store.setString(key.storeKey, value);
        break;
      }
    }
  }
}

}  // namespace

CApplication::SystemInputs CApplication::SystemInputs::fromProcess(int argc, char** argv) {
  SystemInputs inputs;
  inputs.executablePath = platform::moduleFilePath();
  for (int i = 1; i < argc; ++i) inputs.arguments.emplace_back(argv[i]);
  inputs.specialFolderPath = platform::specialFolderPath;
  inputs.lockDirectory = platform::InstanceLock::defaultDirectory();
  inputs.messageBox = platform::NativeWindow::showMessageBox;
  return inputs;
}

CApplication::CApplication(SystemInputs inputs) : m_inputs(std::move(inputs)) {
  if (!m_inputs.messageBox) m_inputs.messageBox = platform::NativeWindow::showMessageBox;
}

CApplication::~CApplication() = default;

CApplication::Outcome CApplication::startup() {
  publishArguments();
  setDefaultCharset(CharsetUtf8);
  chooseHomeDirectory();
  choosePackPath();
  readConfiguration();
  if (isAnotherInstanceRunning()) {
    shutdown();
    return Outcome::Exit;
  }
  publishPaths();
  if (screenSaverStopsStartup()) {
    shutdown();
    return Outcome::Exit;
  }
  prepareSaveDirectory();
  return Outcome::Continue;
}

void CApplication::shutdown() {
  CDynamicVariables::destroyInstance();
  m_instanceLock.reset();
}

void CApplication::publishArguments() {
  CDynamicVariables::instance().setMap("ApplicationArguments", CCommandLine::parseWords(m_inputs.arguments));
}

// The home directory is the game folder named by the first positional argument, or
// else the executable's directory; it becomes the current directory.
void CApplication::chooseHomeDirectory() {
  m_executablePath = toEngineForm(m_inputs.executablePath);
  m_homeDirectory = directoryOf(m_executablePath);
  m_homeFromArguments = false;
  std::error_code error;
  if (m_executablePath.empty()) {
    // Without a known executable the folder the program was started in stands in.
    m_homeDirectory = toEngineForm(std::filesystem::current_path(error).string());
  }
  const std::string first = CDynamicVariables::instance().getMap("ApplicationArguments")["0"];
  if (!first.empty() && std::filesystem::is_directory(first, error)) {
    std::string folder = std::filesystem::absolute(first, error).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    m_homeDirectory = toEngineForm(folder);
    m_homeFromArguments = true;
  }
  if (changeDirectory(m_homeDirectory.empty() ? "\\" : m_homeDirectory, CharsetUtf8) != 0)
    warn("cannot enter the game folder " + toDisplayForm(m_homeDirectory, CharsetUtf8));
}

// A game beside the executable uses the archive named like the executable, else
// "root.pfs"; a game folder given on the command line uses its own "root.pfs" only,
// never an archive that merely sits beside the installed program.
void CApplication::choosePackPath() {
  std::vector<std::string> candidates;
  if (!m_homeFromArguments) candidates.push_back(packNameBeside(m_executablePath));
  candidates.push_back(m_homeDirectory + "\\root.pfs");
  m_packPath = m_executablePath;
  for (const std::string& candidate : candidates) {
    if (canOpenPlainFile(candidate, CharsetUtf8)) {
      m_packPath = candidate;
      break;
    }
  }
  // "system.ini" itself may come from the root archive.
  CPackFile::setRootArchiveName(m_packPath);
}

void CApplication::readConfiguration() {
  CDynamicVariables& store = CDynamicVariables::instance();
  presetDefaults(store);
  CIni ini(CharsetShiftJis);
  CVelmoraPackFile file;
  std::string text;
  if (!file.open("system.ini")) {
    if (file.size() > kMaxSystemIniSize)
      warn("system.ini is too large and is ignored");
    else
      file.readAll(text);
  }
  ini.parseDetectingUtf8(std::move(text));
  applyOverrides(ini, store);
  setDefaultCharset(store.getString("ini.Charset") == "UTF-8" ? CharsetUtf8 : CharsetShiftJis);
}

bool CApplication::isAnotherInstanceRunning() {
  const std::string name = CDynamicVariables::instance().getString("ini.PreventMultipleProcess");
  if (name.empty()) return false;
  m_instanceLock = std::make_unique<platform::InstanceLock>();
  switch (m_instanceLock->acquire(m_inputs.lockDirectory, name)) {
    case platform::InstanceLock::Result::Acquired:
      return false;
    case platform::InstanceLock::Result::HeldElsewhere:
      return true;
    case platform::InstanceLock::Result::Failed:
      warn("cannot create the single-instance lock in " + m_inputs.lockDirectory);
      return false;
  }
  return false;
}

void CApplication::publishPaths() {
  // Letters the charset lacks are kept as escapes, so the paths still name their files.
  const int charset = defaultCharset();
  m_executablePath = platform::engineNameFromUtf8(m_executablePath, charset);
  m_homeDirectory = platform::engineNameFromUtf8(m_homeDirectory, charset);
  m_packPath = platform::engineNameFromUtf8(m_packPath, charset);
  CPackFile::setRootArchiveName(m_packPath);
  CDynamicVariables& store = CDynamicVariables::instance();
  store.setString("ApplicationPath", m_executablePath);
  store.setString("GameDataPath", m_homeDirectory);
}

// A preview request ends at once; without a run request the configuration notice
// is shown instead of the game.
bool CApplication::screenSaverStopsStartup() const {
  const CDynamicVariables& store = CDynamicVariables::instance();
  if (!store.getBool("ini.ScreenSaver")) return false;
  const auto arguments = store.getMap("ApplicationArguments");
  if (arguments.count("p") != 0 || arguments.count("P") != 0) return true;
  if (arguments.count("s") != 0 || arguments.count("S") != 0) return false;
  m_inputs.messageBox(
      "", convertCharset(store.getString("ini.ScreenSaverTitle"), defaultCharset(), CharsetUtf8), false);
  return true;
}

void CApplication::prepareSaveDirectory() {
  CDynamicVariables& store = CDynamicVariables::instance();
  const int charset = defaultCharset();
  const std::string savePath = store.getString("ini.SavePath");
  const int csidl = store.getInt("ini.SavePathCSIDL");
  std::string saveDirectory = m_homeDirectory;
  if (!savePath.empty()) {
    std::string base = m_homeDirectory;
    if (csidl >= 0) {
      const std::string folder =
          m_inputs.specialFolderPath ? m_inputs.specialFolderPath(csidl) : std::string();
      // An unknown folder would put the saves at the file-system root.
      if (folder.empty())
        warn("no folder stands for SAVEPATH_CSIDL " + std::to_string(csidl) +
             "; saving under the game folder");
      else
        base = platform::engineNameFromUtf8(toEngineForm(folder), charset);
    }
    saveDirectory = base + "\\" + savePath;
  }
  if (!store.getBool("ini.NoSave")) {
    // The directory chain is made by creating and removing a probe file. A "dummy" that
    // is already there (the save directory may be the game folder) shows the directory
    // exists and belongs to someone else: it is neither truncated nor removed.
    const std::string probe = saveDirectory + "\\dummy";
    if (!canOpenPlainFile(probe, charset)) {
      if (createFileForWrite(probe, nullptr, charset))
        warn("cannot create the save directory " + toDisplayForm(saveDirectory, charset));
      else
        removeFile(probe, charset);
    }
  }
  store.setString("SaveDataPath", saveDirectory);
}

void CApplication::reportWindowFailure() const {
  m_inputs.messageBox(kStartupErrorCaption, kWindowFailureText, true);
}

void CApplication::reportBootFailure() const {
  const CDynamicVariables& store = CDynamicVariables::instance();
  m_inputs.messageBox(
      kStartupErrorCaption,
      bootFailureText(m_packPath, store.getString("GameDataPath"), store.getString("SaveDataPath"),
                      store.getString("ini.Boot"), defaultCharset()),
      true);
}

std::string CApplication::bootFailureText(const std::string& packPath, const std::string& gameDataPath,
                                          const std::string& saveDataPath, const std::string& bootScript,
                                          int charset) {
  std::string text = "起動スクリプトの読み込みに失敗しました。\n\nパックファイルパス: ";
  text += toDisplayForm(packPath, charset);
  text += canOpenPlainFile(packPath, charset) ? " <OK>" : " <NG>";
  text += "\nパッチファイル状況: ";
  for (int volume = 0; volume <= 999; ++volume) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%03d", volume);
    if (canOpenPlainFile(packPath + suffix, charset)) text += " " + std::to_string(volume);
  }
  text += "\nホームディレクトリ: " + toDisplayForm(gameDataPath, charset);
  text += "\nセーブディレクトリ: " + toDisplayForm(saveDataPath, charset);
  text += "\n起動スクリプトパス: " + convertCharset(bootScript, charset, CharsetUtf8) + "\n";
  return text;
}

}  // namespace velmora
