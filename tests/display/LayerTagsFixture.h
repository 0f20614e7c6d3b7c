// A small host and a real stage for the layer tag tests: the host keeps its variables in
// a map and its log lines in a list; images come from a fake loader by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/CLayerTags.h"
#include "display/CStage.h"
#include "display/CVelmoraLayer.h"
#include "render/CGdiRenderer.h"
#include "script/CScriptBlock.h"
#include "script/IScriptHost.h"
#include "script/IScriptVariables.h"
#include "script/ISystemUi.h"

namespace velmora::test {

// An in-memory variable store. Names map to string values, and integers are kept as their decimal
// text. compute returns the expression unchanged, and frames and locals are ignored, so tag
// parameters reach the tags verbatim.
class MapVariablesLite : public IScriptVariables {
 public:
  // Checking count first keeps a lookup of a missing name from inserting an empty entry; a missing
  // name reads as an empty string.
  std::string getString(const std::string& name) override { return values.count(name) ? values[name] : ""; }
  // atoi makes missing or non-numeric values 0.
  int getInt(const std::string& name) override { return std::atoi(getString(name).c_str()); }
  bool exists(const std::string& name) override { return values.count(name) != 0; }
  void setString(const std::string& name, const std::string& value) override { values[name] = value; }
  void setInt(const std::string& name, int value) override { values[name] = std::to_string(value); }
  void erase(const std::string& name) override { values.erase(name); }
  void eraseGameVariables() override { values.clear(); }
  std::string compute(const std::string& expression) override { return expression; }
  void pushFrame() override {}
  void popFrame() override {}
  void setLocal(const std::string&, const std::string&) override {}
  // Returns a copy of the whole map.
  std::map<std::string, std::string> mainMap() override { return values; }

  std::map<std::string, std::string> values;
};

// A host whose navigation calls report success without moving and whose waits, skips and requests
// do nothing. Its log lines are formatted and kept in logs for the tests to inspect.
class FakeHost : public IScriptHost {
 public:
  IScriptVariables& variables() override { return vars; }
  CScriptSettings& settings() override { return m_settings; }
  ISystemUi& systemUi() override { return m_ui; }
  int charset() const override { return 2; }
  int now() const override { return 0; }
  CCaret& caret() override { return m_caret; }
  // The status lives in the caret; restoreStatus sets it back to 0.
  int status() const override { return m_caret.status; }
  void setStatus(int status) override { m_caret.status = status; }
  void restoreStatus() override { m_caret.status = 0; }
  bool debugSkipping() const override { return false; }
  bool jumpTo(const std::string&, const std::string&) override { return true; }
  bool callTo(const std::string&, const std::string&) override { return true; }
  bool returnFrom() override { return true; }
  void executeTag(CScriptBlock&, bool) override {}
  std::vector<std::string>& macroFiles() override { return m_macros; }
  IWaitSource* waitSource(const std::string&) const override { return nullptr; }
  bool skipping() const override { return false; }
  bool automode() const override { return false; }
  void setAutomode(bool, bool) override {}
  bool commandSkip() const override { return false; }
  void setCommandSkip(bool, bool) override {}
  void setSkipAllowed(bool) override {}
  void requestRightClick() override {}
  void requestHide() override {}
  void requestBacklog() override {}
  int debugMode() const override { return 1; }
  void setDebugMode(int) override {}
  void setDebugLevel(int) override {}
  // The level is ignored; the printf-style message is expanded and stored.
  void log(int, const char* format, ...) override {
    va_list arguments;
    va_start(arguments, format);
    logs.push_back(format_(format, arguments));
    va_end(arguments);
  }
  // The script block is ignored as well; only the formatted message is kept.
  void logBlock(int, const CScriptBlock&, const char* format, ...) override {
    va_list arguments;
    va_start(arguments, format);
    logs.push_back(format_(format, arguments));
    va_end(arguments);
  }
  void beginWait(const std::string&, const std::string&) override {}
  void endWait(const std::string&) override {}
  void reloadScripts() override {}
  void reset() override {}

  MapVariablesLite vars;
  std::vector<std::string> logs;

 private:
  // vsnprintf stops at the 1024-byte buffer, so a longer message is cut short but still
  // terminated.
  static std::string format_(const char* format, va_list arguments) {
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    return buffer;
  }
  CScriptSettings m_settings;
  CHeadlessSystemUi m_ui;
  CCaret m_caret;
  std::vector<std::string> m_macros;
};

// Images by name: "red" 4 x 4 opaque red, "wide" 128 x 32, "grey4" a 4 x 4 grey mask,
// "grey8" 8 x 8 grey, "track" 110 x 10, "knob" 10 x 10.
inline bool loadFakeImage(ISurface& s, const std::string& name) {
  // One entry per fake image: its size, its pixel format and the value every pixel is filled with.
  struct Spec {
    const char* name;
    int w, h, format;
    std::uint32_t value;
  };
  static const Spec kSpecs[] = {
      {"red", 4, 4, ISurface::FORMAT_RGB, 0xFFFF0000u},
      {"wide", 128, 32, ISurface::FORMAT_ARGB, 0xFF00FF00u},
      {"grey4", 4, 4, ISurface::FORMAT_GREY, 0x80},
      {"grey8", 8, 8, ISurface::FORMAT_GREY, 0x80},
      {"track", 110, 10, ISurface::FORMAT_RGB, 0xFF202020u},
      {"knob", 10, 10, ISurface::FORMAT_RGB, 0xFFFFFFFFu},
  };
  // Returns false on success, and true for a failed allocation or an unknown name.
  for (const Spec& spec : kSpecs) {
    if (name != spec.name) continue;
    if (s.createPixels(spec.w, spec.h, spec.format, 0)) return true;
    s.fill(spec.value);
    return false;
  }
  return true;
}

// Each test gets a fresh 64 x 48 stage on a window of the same size, so stage and window pixels
// agree. The hooks read debugSkip and pointer when they are called, so a test can change them
// between tags. registerTags hands every tag to the lambda, which files it in handlers by name.
struct LayerTagsFixture : ::testing::Test {
  std::shared_ptr<CHeadlessWindow> window = std::make_shared<CHeadlessWindow>(64, 48);
  std::unique_ptr<CStage> stage;
  FakeHost host;
  CTweenRegistry registry;
  CUISlider::TPointer pointer;
  bool debugSkip = false;
  std::unique_ptr<CLayerTags> tags;

  void SetUp() override {
    CStage::TSettings settings;
    settings.width = 64;
    settings.height = 48;
    stage = std::make_unique<CStage>(settings, window, loadFakeImage);
    ASSERT_TRUE(stage->isValid());
    CLayerTags::THooks hooks;
    hooks.saveDataPath = saveDir();
    hooks.debugSkipping = [this] { return debugSkip; };
    hooks.pointer = [this] { return pointer; };
    tags = std::make_unique<CLayerTags>(host, *stage, hooks, registry);
    tags->registerTags([this](const std::string& name, CLayerTags::TagHandler handler) {
      handlers[name] = std::move(handler);
    });
  }
  // The tag object, which was given the registry, is destroyed before the registry is emptied.
  void TearDown() override {
    tags.reset();
    registry.clear();
  }

  // Derived fixtures override this to give the tags a save directory; the base returns an empty
  // path.
  virtual std::string saveDir() const { return ""; }

  // Runs a tag by name with the given parameters.
  void run(const std::string& name, const CScriptBlock::Parameters& parameters, bool replaying = false) {
    CScriptBlock block(name, 1);
    block.parameters() = parameters;
    // Stops the test for an unregistered name instead of calling the empty handler that operator[]
    // would create.
    ASSERT_TRUE(handlers.count(name)) << name;
    handlers[name](block, replaying);
  }
  // Null when no layer has the id or the layer is not a CVelmoraLayer; backPage expects the id to
  // exist.
  std::shared_ptr<CVelmoraLayer> node(const std::string& id) {
    return std::dynamic_pointer_cast<CVelmoraLayer>(stage->getRoot()->findLayer(id));
  }
  std::shared_ptr<IDisplayObject> backPage(const std::string& id) { return node(id)->getBackPage(); }
  // Draws first so the capture shows the current state; captureFrame returns false on success.
  std::uint32_t shownPixel(int x, int y) {
    stage->drawFrame();
    CSurface shot;
    EXPECT_FALSE(stage->captureFrame(shot));
    return shot.getPixel(TPoint<int>(x, y));
  }

  std::map<std::string, CLayerTags::TagHandler> handlers;
};

}  // namespace velmora::test
