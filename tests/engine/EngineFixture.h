// A test engine built without files or a parser: scripts are block lists put into the
// cache by hand, the variables are a plain map whose expressions are single names or
// numbers, and the input answers the roles a test sets for the next frame.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/CVelmora.h"
#include "file/CFile.h"
#include "shell/CDynamicVariables.h"

namespace velmora::test {

class MapVariables : public IScriptVariables {
 public:
  std::string getString(const std::string& name) override {
    if (!frames.empty() && frames.back().count(name)) return frames.back()[name];
    return main.count(name) ? main[name] : std::string();
  }
  int getInt(const std::string& name) override { return std::atoi(getString(name).c_str()); }
  bool exists(const std::string& name) override {
    return main.count(name) || (!frames.empty() && frames.back().count(name));
  }
  void setString(const std::string& name, const std::string& value) override { main[name] = value; }
  void setInt(const std::string& name, int value) override { main[name] = std::to_string(value); }
  void erase(const std::string& name) override { main.erase(name); }
  void eraseGameVariables() override {
    for (auto it = main.begin(); it != main.end();) {
      const bool kept = it->first.rfind("g.", 0) == 0 || it->first.rfind("s.", 0) == 0;
      it = kept ? std::next(it) : main.erase(it);
    }
  }
  // A number gives itself, a name its value (defined as 0 when missing), "fail" "".
  std::string compute(const std::string& expression) override {
    if (expression == "fail" || expression.empty()) return std::string();
    if (expression.find_first_not_of("-0123456789") == std::string::npos) return expression;
    if (!exists(expression)) main[expression] = "0";
    return getString(expression);
  }
  void pushFrame() override { frames.emplace_back(); }
  void popFrame() override {
    if (!frames.empty()) frames.pop_back();
  }
  void setLocal(const std::string& name, const std::string& value) override {
    if (!frames.empty()) frames.back()[name] = value;
  }
  std::map<std::string, std::string> mainMap() override { return main; }

  std::map<std::string, std::string> main;
  std::vector<std::map<std::string, std::string>> frames;
};

class ScriptedInput : public IRoleInput {
 public:
  void update(int) override {
    decided.swap(next);
    next.clear();
  }
  bool roleDecided(int role) const override { return decided.count(role) != 0; }
  bool roleDown(int role) const override { return held.count(role) != 0; }
  bool keyDecided(int) const override { return false; }

  std::set<int> next;  // decided in the next frame only
  std::set<int> decided;
  std::set<int> held;
};

class NoFiles : public CFileFactory {
 public:
  std::shared_ptr<CFile> create() override { return std::make_shared<CFile>(); }
};

// Builds a script block list with labels, line numbers counting from 1.
class ScriptBuilder {
 public:
  ScriptBuilder& tag(const std::string& name, CScriptBlock::Parameters parameters = {}) {
    CScriptBlock block(name, static_cast<int>(m_script.blocks.size()) + 1);
    block.parameters() = std::move(parameters);
    m_script.blocks.push_back(std::move(block));
    return *this;
  }
  ScriptBuilder& label(const std::string& name) {
    m_script.labels[name] = static_cast<int>(m_script.blocks.size());
    return *this;
  }
  CScriptStore::ParsedScript build() const { return m_script; }

 private:
  CScriptStore::ParsedScript m_script;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDynamicVariables::instance().setString("ini.Boot", "main.iet");
    // The engine writes its global data at exit; tests keep the working folder clean
    // and never see each other's data (the save tests choose a folder of their own).
    CDynamicVariables::instance().setBool("ini.NoSave", true);
    startEngine(CVelmora::Services());
  }

  // A fresh engine over the given services (a stage, say), with test variables, input
  // and an empty file system, the "record" tag and the log captured.
  void startEngine(CVelmora::Services services) {
    auto variables = std::make_unique<MapVariables>();
    auto input = std::make_unique<ScriptedInput>();
    vars = variables.get();
    keys = input.get();
    services.variables = std::move(variables);
    services.input = std::move(input);
    services.files = std::make_shared<NoFiles>();
    if (!services.configuration) services.configuration = &CDynamicVariables::instance();
    engine = std::make_unique<CVelmora>(std::move(services));
    engine->registerTag("record", [this](CScriptBlock& block, bool) {
      for (const auto& [name, value] : block.parameters()) recorded.push_back(name + "=" + value);
    });
    engine->logger().setSink([this](const std::string& line) { logLines.push_back(line); });
  }
  // The engine goes first: its log flushes held-back lines into logLines when it ends.
  void TearDown() override {
    engine.reset();
    CDynamicVariables::destroyInstance();
  }

  void addScript(const std::string& name, const ScriptBuilder& builder) {
    engine->scripts().insert(name, builder.build());
  }
  // Boots main.iet (already added) and runs frames.
  void bootAndRun(int frames = 1) {
    ASSERT_FALSE(engine->boot(false));
    run(frames);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine->update(1000 + m_frame++ * 1000 / 60);
  }
  void enableLog(int level) {
    CDynamicVariables::instance().setInt("ini.DebugMode", 1);
    CDynamicVariables::instance().setInt("ini.DebugLevel", level);
  }
  bool logged(const std::string& line) const {
    for (const std::string& entry : logLines) {
      if (entry == line + "\n") return true;
    }
    return false;
  }

  std::unique_ptr<CVelmora> engine;
  MapVariables* vars = nullptr;
  ScriptedInput* keys = nullptr;
  std::vector<std::string> recorded;
  std::vector<std::string> logLines;

 private:
  int m_frame = 0;
};

}  // namespace velmora::test
