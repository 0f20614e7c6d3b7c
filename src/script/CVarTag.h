// CVarTag: the "var" tag. With "data" it sets a variable; otherwise "system" selects a
// function from a flat table (string, encoding, time, system and file functions).
// Every function writes its result into variables named from "name" and never waits,
// jumps or draws; an unknown "system" value does nothing.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "script/CScriptBlock.h"
#include "script/IVarTagHost.h"

namespace velmora {

class CVelmoraVariables;

class CVarTag {
 public:
  // What one function call sees: its block's parameters, the host and the result name.
  class CCall {
   public:
    CCall(const CScriptBlock& block, IVarTagHost& host);

    bool has(const std::string& parameter) const { return m_block.has(parameter); }
    // "" when absent.
    const std::string& get(const std::string& parameter) const { return m_block.get(parameter); }
    std::string get(const std::string& parameter, const std::string& fallback) const {
      return m_block.get(parameter, fallback);
    }
    // Present and not the text 0.
    bool isSet(const std::string& parameter) const;
    // The parameter's integer form, or fallback when absent.
    int getInt(const std::string& parameter, int fallback) const;
    // Logs a UTF-8 message at level 1, converted to the engine charset.
    void fail(const char* utf8Message) const;

    const CScriptBlock& block() const { return m_block; }
    IVarTagHost& host() const { return m_host; }
    CVelmoraVariables& variables() const { return m_variables; }
    int charset() const { return m_charset; }
    // The result variable, and its dotted children ("name.size", "name.0", ...).
    const std::string& name() const { return m_name; }
    std::string child(const std::string& key) const { return m_name + "." + key; }

   private:
    const CScriptBlock& m_block;
    IVarTagHost& m_host;
    CVelmoraVariables& m_variables;
    const std::string& m_name;
    int m_charset;
  };

  using Function = void (*)(const CCall& call);

  // The table starts with every built-in function.
  CVarTag();

  // Adds or replaces the function run for a "system" value.
  void registerFunction(const std::string& system, Function function);
  bool hasFunction(const std::string& system) const { return m_functions.count(system) != 0; }
  // Every "system" value the tag answers, its table's and the engine-state ones, sorted.
  std::vector<std::string> functionNames() const;

  void execute(const CScriptBlock& block, IVarTagHost& host) const;

  // True for the "system" values that ask about engine state (routed to the host).
  static bool isEngineStateFunction(const std::string& system);

 private:
  std::unordered_map<std::string, Function> m_functions;
};

// The families of built-in functions, each in its own source file.
void registerVarBasicFunctions(CVarTag& tag);
void registerVarStringFunctions(CVarTag& tag);
void registerVarCodecFunctions(CVarTag& tag);
void registerVarSystemFunctions(CVarTag& tag);
void registerVarFileFunctions(CVarTag& tag);

}  // namespace velmora
