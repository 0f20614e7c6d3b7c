// CApplication: the process entry's start-up sequence (command line, game folder,
// pack path, "system.ini", single-instance rule, screen-saver protocol, save
// directory) and its shutdown. Everything it learns from the operating system comes
// in through SystemInputs, so tests can run it against a temporary game folder.
// Paths are published in engine form ("\" separators, engine charset).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

namespace platform {
class InstanceLock;
}

class CApplication {
 public:
  // Shows a message box (caption and text in UTF-8) and returns when it is dismissed.
  using MessageBoxPresenter =
      std::function<void(const std::string& caption, const std::string& text, bool error)>;

  struct SystemInputs {
    std::string executablePath;                               // native UTF-8 path of the running program
    std::vector<std::string> arguments;                       // argument words, program name excluded
    std::function<std::string(int csidl)> specialFolderPath;  // native UTF-8, "" if unknown
    std::string lockDirectory;                                // where instance locks live
    MessageBoxPresenter messageBox;

    // The real process: its executable, argv, the XDG folders, the window system's boxes.
    static SystemInputs fromProcess(int argc, char** argv);
  };

  enum class Outcome { Continue, Exit };

  explicit CApplication(SystemInputs inputs);
  ~CApplication();
  CApplication(const CApplication&) = delete;
  CApplication& operator=(const CApplication&) = delete;

  // Start-up steps up to the save directory. Exit means the process ends now with
  // code 0 (second instance, screen-saver preview or notice); the store is then gone.
  Outcome startup();
  // Destroys the configuration store and drops the instance lock.
  void shutdown();

  // The pack path chosen in start-up, in the engine charset.
  const std::string& packPath() const { return m_packPath; }

  // The boxes of the failure paths after start-up.
  void reportWindowFailure() const;
  void reportBootFailure() const;

  static const char* const kStartupErrorCaption;
  static const char* const kWindowFailureText;
  // The boot-failure text (UTF-8): pack path with <OK>/<NG>, the patch volumes that
  // exist, the home and save directories and the boot script. Inputs are in `charset`.
  static std::string bootFailureText(const std::string& packPath, const std::string& gameDataPath,
                                     const std::string& saveDataPath, const std::string& bootScript,
                                     int charset);

 private:
  void publishArguments();
  void chooseHomeDirectory();
  void choosePackPath();
  void readConfiguration();
  bool isAnotherInstanceRunning();
  void publishPaths();
  bool screenSaverStopsStartup() const;
  void prepareSaveDirectory();

  SystemInputs m_inputs;
  std::string m_executablePath;  // engine form
  std::string m_homeDirectory;   // engine form
  std::string m_packPath;        // engine form
  bool m_homeFromArguments = false;
  std::unique_ptr<platform::InstanceLock> m_instanceLock;
};

}  // namespace velmora
