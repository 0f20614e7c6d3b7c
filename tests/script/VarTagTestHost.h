// A var-tag host for tests: a real variable store, a recorded log and a seeded
// generator; engine-state questions are recorded and left unanswered.
#pragma once

#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/CConfiguration.h"
#include "script/CScriptBlock.h"
#include "script/CVarTag.h"
#include "script/CVelmoraVariables.h"
#include "script/IVarTagHost.h"

namespace velmora {

// The start-up settings every test host reads ("SaveDataPath", "ApplicationArguments").
inline CConfiguration& testConfiguration() {
  static CConfiguration configuration;
  return configuration;
}

class CVarTagTestHost : public IVarTagHost {
 public:
  struct LogLine {
    int level;
    std::string message;
  };

  explicit CVarTagTestHost(int charset) : m_variables(charset), m_charset(charset), m_random(20260101u) {
    m_variables.addQuote('\'');
  }

  CVelmoraVariables& variables() override { return m_variables; }
  void logBlock(int level, const CScriptBlock& block, const std::string& message) override {
    m_log.push_back({level, message});
  }
  int charset() const override { return m_charset; }
  std::mt19937& randomGenerator() override { return m_random; }
  const CConfiguration& configuration() const override { return testConfiguration(); }
  bool answerEngineState(const std::string& function, const CScriptBlock& block) override {
    m_asked.push_back(function);
    return true;
  }

  // Runs a var tag with the given parameters.
  void run(std::initializer_list<std::pair<const char*, std::string>> parameters) {
    CScriptBlock block("var", 1);
    for (const auto& [name, value] : parameters) block.set(name, value);
    m_tag.execute(block, *this);
  }

  std::string get(const std::string& name) { return m_variables.getString(name); }
  bool exists(const std::string& name) { return m_variables.find(name) != nullptr; }

  const std::vector<LogLine>& log() const { return m_log; }
  const std::vector<std::string>& asked() const { return m_asked; }
  void clearLog() { m_log.clear(); }

 private:
  CVarTag m_tag;
  CVelmoraVariables m_variables;
  int m_charset;
  std::mt19937 m_random;
  std::vector<LogLine> m_log;
  std::vector<std::string> m_asked;
};

}  // namespace velmora
