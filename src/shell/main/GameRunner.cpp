// The main window run with the engine, and the variable dump of headless runs.
#include "GameRunner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/CEngineInput.h"
#include "engine/CVelmora.h"
#include "engine/EngineServices.h"
#include "file/CIni.h"
#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "input/CInputScript.h"
#include "input/CScriptedInputSource.h"
#include "input/sdl/SdlInputSource.h"
#include "platform/Browser.h"
#include "platform/FileSystem.h"
#include "platform/NativeLibrary.h"
#include "platform/NativeWindow.h"
#include "platform/ProcessStats.h"
#include "platform/ShutdownSignals.h"
#include "render/CImageLoaders.h"
#include "render/CPng.h"
#include "render/CSurface.h"
#include "shell/CDynamicVariables.h"
#include "shell/CMainWindow.h"

namespace velmora {

namespace {

// An empty path stays empty, so an option that was not given remains "not given". An absolute path
// is kept as is. A relative one is joined to the base, so "out.txt" with base "/run" gives
// "/run/out.txt".
std::string absoluteFrom(const std::string& path, const std::string& baseDirectory) {
  if (path.empty()) return path;
  const std::filesystem::path given(path);
  return given.is_absolute() ? path : (std::filesystem::path(baseDirectory) / given).string();
}

// Backslashes are doubled, so a literal backslash followed by "n" is written as three characters
// and stays distinct from an escaped LF.
std::string escapeValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Returns true on failure: the file cannot be opened, fewer bytes are written than given, or
// closing fails. The file is closed even after a short write.
bool writeFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return true;
  const bool failed = std::fwrite(text.data(), 1, text.size(), file) != text.size();
  return std::fclose(file) != 0 || failed;
}

// The window-system services of the system tags, through the main window.
class CMainWindowUi : public ISystemUi {
 public:
  // Only a reference is held, so the window must outlive this object.
  explicit CMainWindowUi(CMainWindow& window) : m_window(window) {}
  void setCaption(const std::string& utf8Title) override { m_window.native().setTitle(utf8Title); }
  void showMessage(const std::string& utf8Caption, const std::string& utf8Text) override {
    platform::NativeWindow::showMessageBox(utf8Caption, utf8Text, false);
  }
  // Window-button handling and the renderer's screen layout join switchScreenMode
  // once the stage exists; the window's own toggle is what Alt+Enter does meanwhile.
  void switchScreenMode() override { m_window.toggleFullScreen(); }
  // Each call flips the window between minimized and restored.
  void toggleMinimized() override {
    platform::NativeWindow& native = m_window.native();
    if (native.isMinimized()) {
      native.restore();
    } else {
      native.minimize();
    }
  }
  bool isFullScreen() const override { return m_window.isFullScreen(); }
  bool isMinimized() const override { return m_window.native().isMinimized(); }
  void writeClipboard(const std::string& utf8Text) override {
    platform::NativeWindow::setClipboardText(utf8Text);
  }
  void shellExecute(const std::string& utf8File, const std::string& utf8Option, bool wait) override {
    // The file path is converted from UTF-8 to the platform's native path form. The option text is
    // passed on unchanged.
    platform::openDocument(platform::toNativePath(utf8File, CharsetUtf8), utf8Option, wait);
  }

 private:
  CMainWindow& m_window;
};

// Reports, once, that the first frame has reached the window.
class CFirstFrameReport {
 public:
  // Pending only when the report was requested, so unrequested runs skip every measurement.
  explicit CFirstFrameReport(const RunOptions& options)
      : m_pending(options.reportFirstFrame), m_mainStarted(options.mainStarted) {}
  void framePresented() {
    if (!m_pending) return;
    // The flag is cleared first, so only the first presented frame is ever reported.
    m_pending = false;
    FirstFrameFigures figures;
    figures.sinceMain =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_mainStarted).count();
    figures.sinceProcessStart = platform::secondsSinceProcessStart();
    figures.peakBytes = platform::peakResidentBytes();
    platform::threadSchedulerSeconds(figures.cpu, figures.waitedForCpu);
    figures.wallClock = platform::wallClockSeconds();
    const std::string line = formatFirstFrameReport(figures);
    // Flushed at once so the line is out before the run goes on.
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }

 private:
  bool m_pending;
  std::chrono::steady_clock::time_point m_mainStarted;
};

// The main window as the renderer's screen.
class CWindowScreen : public IRenderWindow {
 public:
  CWindowScreen(CMainWindow& window, std::shared_ptr<CFirstFrameReport> report)
      : m_window(window), m_report(std::move(report)) {}
  int getClientWidth() const override { return m_window.native().clientWidth(); }
  int getClientHeight() const override { return m_window.native().clientHeight(); }
  void restore() override { m_window.native().restore(); }
  void present(const std::uint8_t* pixels, int width, int height, int pitch) override {
    // present returns false on success, so only a frame that reached the window triggers the
    // report. The report pointer may be null.
    if (!m_window.native().present(pixels, width, height, pitch, 0, 0, width, height) && m_report)
      m_report->framePresented();
  }

 private:
  CMainWindow& m_window;
  std::shared_ptr<CFirstFrameReport> m_report;
};

std::unique_ptr<CStage> makeStage(CMainWindow& window, const RunOptions& options,
                                  std::shared_ptr<CFirstFrameReport> report) {
  const CDynamicVariables& configuration = CDynamicVariables::instance();
  CStage::TSettings settings;
  // Software rendering is forced by either the "fsr" switch or the configuration key.
  settings.forceSoftware = options.forceSoftwareRender || configuration.getBool("ini.ForceSoftwareRender");
  settings.width = configuration.getInt("ini.Width");
  settings.height = configuration.getInt("ini.Height");
  settings.sideCut = configuration.getBool("ini.SideCut");
  settings.surfaceCacheSize =
      static_cast<std::size_t>(std::max(0, configuration.getInt("ini.SurfaceCacheSize")));
  settings.sidePicture = configuration.getString("ini.SidePicture");
  // Power saving is on only for exactly 1; any other value, such as 2, leaves it off.
  settings.powerSaving = configuration.getInt("ini.PowerSaving") == 1;
  auto files = std::make_shared<CVelmoraPackFileFactory>();
  std::shared_ptr<CImageLoaders> loaders = CImageLoaders::createDefault(files);
  auto stage = std::make_unique<CStage>(
      settings, std::make_shared<CWindowScreen>(window, std::move(report)),
      [loaders](ISurface& surface, const std::string& name) { return loaders->loadFile(surface, name); });
  // An invalid stage is reported and dropped, so the engine receives a null stage.
  if (stage->isValid()) return stage;
  std::fputs("velmora: the renderer could not start; nothing will be drawn\n", stderr);
  return nullptr;
}

void writeScreenshot(CVelmora* engine, const std::string& path) {
  CSurface picture;
  std::vector<std::uint8_t> png;
  // Each step returns true on failure. The chain stops at the first one, so a missing engine or
  // stage is never dereferenced.
  if (!engine || !engine->stage() || engine->stage()->captureFrame(picture) ||
      CPng::savePng(picture, png, 6)) {
    std::fprintf(stderr, "velmora: -screenshot %s: no frame to write\n", path.c_str());
    return;
  }
  if (writeFile(path, std::string(png.begin(), png.end()))) {
    std::fprintf(stderr, "velmora: cannot write the screenshot %s\n", path.c_str());
  }
}

}  // namespace

// Keys are switch names without their dash. A missing key reads as an empty string.
RunOptions RunOptions::fromArguments(const std::map<std::string, std::string>& arguments,
                                     const std::string& baseDirectory) {
  RunOptions options;
  auto value = [&arguments](const char* key) {
    const auto found = arguments.find(key);
    return found == arguments.end() ? std::string() : found->second;
  };
  options.headless = arguments.count("headless") != 0;
  // Negative counts are clamped to 0, and 0 means no limit or no clicks.
  options.frames = std::max(0, CIni::parseInt(value("frames")));
  options.autoclick = std::max(0, CIni::parseInt(value("autoclick")));
  options.dumpVarsPath = absoluteFrom(value("dumpvars"), baseDirectory);
  options.screenshotPath = absoluteFrom(value("screenshot"), baseDirectory);
  options.inputPath = absoluteFrom(value("input"), baseDirectory);
  // Presence alone turns on "headless" and "fsr", whatever value follows them.
  options.forceSoftwareRender = arguments.count("fsr") != 0;
  options.logLevel = std::max(0, CIni::parseInt(value("log")));
  return options;
}

bool RunOptions::firstFrameReportRequested() {
  const char* value = std::getenv("VELMORA_FIRST_FRAME_REPORT");
  // Any non-empty value other than exactly "0" requests the report; "00" does too.
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

std::string formatFirstFrameReport(const FirstFrameFigures& figures) {
  auto seconds = [](double value) {
    // A negative figure prints as "unknown". sinceMain and wallClock are printed as they are.
    char text[32] = "unknown";
    if (value >= 0) std::snprintf(text, sizeof text, "%.4f s", value);
    return std::string(text);
  };
  // Peak bytes become MiB, so 3145728 prints as 3.0. snprintf cuts a line that is longer than the
  // buffer.
  char line[320];
  std::snprintf(line, sizeof line,
                "velmora: first frame presented: %s after process start, %.4f s after main, "
                "peak RSS %.1f MiB, cpu %s, waited for a cpu %s, at %.6f\n",
                seconds(figures.sinceProcessStart).c_str(), figures.sinceMain,
                static_cast<double>(figures.peakBytes) / (1024.0 * 1024.0), seconds(figures.cpu).c_str(),
                seconds(figures.waitedForCpu).c_str(), figures.wallClock);
  return line;
}

std::string formatVariableDump(const std::map<std::string, std::string>& variables, int charset) {
  // Converted before escaping: a Shift_JIS trail byte may be a backslash.
  std::string out;
  // The map iterates in key order, so the lines come out sorted by the bytes of the names before
  // conversion.
  for (const auto& [name, value] : variables) {
    out += escapeValue(convertCharset(name, charset, CharsetUtf8)) + "=" +
           escapeValue(convertCharset(value, charset, CharsetUtf8)) + "\n";
  }
  return out;
}

int runGame(const RunOptions& options, const std::function<void()>& reportWindowFailure,
            const std::function<void()>& reportBootFailure) {
  auto inputScript = std::make_shared<CInputScript>();
  // parse returns an error text that is empty on success. A bad file stops the run with status 1
  // before any video starts.
  if (!options.inputPath.empty()) {
    // Only a regular file: a FIFO or a device such as /dev/zero would never end.
    std::error_code notRegular;
    const bool regular = std::filesystem::is_regular_file(options.inputPath, notRegular);
    std::ifstream file;
    if (regular) file.open(options.inputPath, std::ios::binary);
    std::ostringstream text;
    // When the file did not open, the text stays empty and the fixed error text is used instead.
    if (file) text << file.rdbuf();
    const std::string error =
        regular && file ? inputScript->parse(text.str()) : std::string("not a readable regular file");
    if (!error.empty()) {
      std::fprintf(stderr, "velmora: -input %s: %s\n", options.inputPath.c_str(), error.c_str());
      return 1;
    }
  }
  // In a window the devices are the input: the scripted source is not attached there,
  // and only pointer moves (which move the real pointer) take effect.
  if (!options.headless && (options.autoclick > 0 || !inputScript->empty()))
    std::fputs(
        "velmora: -autoclick and -input are for -headless runs; in a window only the pointer moves of "
        "-input take effect\n",
        stderr);
  // initializeVideo returns true on failure. Headless runs end with 1, and windowed runs end with
  // kRunNoDisplay.
  if (platform::NativeWindow::initializeVideo(options.headless)) {
    if (options.headless) {
      std::fprintf(stderr, "velmora: no video: %s\n", platform::NativeWindow::lastError().c_str());
      return 1;
    }
    std::fprintf(stderr,
                 "velmora: no display to open the game window on (%s); run with -headless to play "
                 "without a window\n",
                 platform::NativeWindow::lastError().c_str());
    return kRunNoDisplay;
  }
  // Set by the factory when the window builds the engine. It stays null if the factory never ran,
  // and it does not own the engine.
  CVelmora* engine = nullptr;
  CMainWindow::Options windowOptions;
  windowOptions.headless = options.headless;
  windowOptions.frameLimit = options.frames;
  auto window = std::make_unique<CMainWindow>(
      [&engine, &options, inputScript](CMainWindow& owner) -> std::unique_ptr<IWindowEngine> {
        CVelmora::Services services = makeEngineServices();
        services.systemUi = std::make_unique<CMainWindowUi>(owner);
        services.stage = makeStage(owner, options, std::make_shared<CFirstFrameReport>(options));
        services.headless = options.headless;
        services.configuration = &CDynamicVariables::instance();
        // A window reads the devices; headless runs are driven by a scripted source that
        // presses the left button in frames N, 2N, ... (-autoclick N).
        // Each source also shows, hides and moves the cursor (the scripted one keeps the
        // pointer it is moved to, so the "mouse" tag works headless too).
        auto source = std::make_shared<CScriptedInputSource>();
        std::unique_ptr<CEngineInput> input;
        if (options.headless) {
          input = std::make_unique<CEngineInput>(source, source);
        } else {
          auto sdl = std::make_shared<platform::SdlInputSource>(owner.native());
          input = std::make_unique<CEngineInput>(sdl, sdl);
        }
        // -input plays its timed events (frames counted from 0).
        const int period = options.autoclick;
        if (period > 0 || !inputScript->empty()) {
          // device points at the object the unique_ptr owns. Moving the pointer into services does
          // not move that object, so device stays valid.
          input->setFrameHook([source, &owner, period, inputScript, device = &input->input()] {
            const int frame = owner.framesRun();
            // With period 3, clicks come in frames 3, 6 and 9; frame 0 never clicks. The input
            // script is applied after the click, in the same frame.
            if (period > 0 && frame > 0 && frame % period == 0) source->clickKey(1);
            inputScript->apply(frame, *source, *device);
          });
        }
        services.input = std::move(input);
        auto created = std::make_unique<CVelmora>(std::move(services));
        // Recorded before ownership passes to the window, so the dump and screenshot can reach the
        // engine after run ends.
        engine = created.get();
        return created;
      },
      windowOptions);
  // Shutdown signals are caught before the window and engine exist.
  platform::catchShutdownSignals();
  const CMainWindow::CreateResult created = window->createFromConfiguration();
  int status = 0;
  if (created == CMainWindow::CreateResult::WINDOW_FAILED) {
    reportWindowFailure();
    status = 1;
  } else if (created == CMainWindow::CreateResult::BOOT_FAILED) {
    reportBootFailure();
    status = 1;
  } else {
    window->run();
  }
  // The dump is written only after a run that started and with a built engine. Values go from the
  // engine's charset to UTF-8.
  if (status == 0 && engine && !options.dumpVarsPath.empty()) {
    if (writeFile(options.dumpVarsPath,
                  formatVariableDump(engine->variables().mainMap(), engine->charset()))) {
      std::fprintf(stderr, "velmora: cannot write the variable dump %s\n", options.dumpVarsPath.c_str());
    }
  }
  // writeScreenshot itself reports a null engine or stage.
  if (status == 0 && !options.screenshotPath.empty()) writeScreenshot(engine, options.screenshotPath);
  // The window, and with it the engine, is destroyed before native libraries are unloaded and
  // video is shut down.
  window.reset();
  platform::unloadNativeLibraries();
  platform::NativeWindow::shutdownVideo();
  return status;
}

}  // namespace velmora
