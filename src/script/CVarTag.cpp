// Dispatch of the var tag and its basic forms: set, delete, existence test, array.
#include "script/CVarTag.h"

#include <algorithm>

#include "file/Charset.h"
#include "script/CVelmoraVariables.h"
#include "script/TagParameters.h"

namespace velmora {

// Takes the variable store, the result name and the charset once per call; the name is a reference
// into the block, so a CCall must not outlive the block it was built from.
CVarTag::CCall::CCall(const CScriptBlock& block, IVarTagHost& host)
    : m_block(block),
      m_host(host),
      m_variables(host.variables()),
      m_name(block.get("name")),
      m_charset(host.charset()) {}

bool CVarTag::CCall::isSet(const std::string& parameter) const {
  return tagparam::givenAndOn(m_block, parameter);
}

// A present value goes through CVariant::parseInt, so "0x10" gives 16 and "12abc" gives 12; a
// present but empty value gives 0, not the fallback.
int CVarTag::CCall::getInt(const std::string& parameter, int fallback) const {
  return m_block.has(parameter) ? CVariant::parseInt(m_block.get(parameter)) : fallback;
}

void CVarTag::CCall::fail(const char* utf8Message) const {
  m_host.logBlock(1, m_block, fromUtf8(utf8Message, m_charset));
}

// Families register in this order, and registerFunction overwrites, so when two families claim the
// same name the later one's function is kept.
CVarTag::CVarTag() {
  registerVarBasicFunctions(*this);
  registerVarStringFunctions(*this);
  registerVarCodecFunctions(*this);
  registerVarSystemFunctions(*this);
  registerVarFileFunctions(*this);
}

void CVarTag::registerFunction(const std::string& system, Function function) {
  m_functions[system] = function;
}

void CVarTag::execute(const CScriptBlock& block, IVarTagHost& host) const {
  // A "data" parameter wins over "system": its text is stored as a string under "name", even when
  // empty, and no function runs.
  if (block.has("data")) {
    host.variables().setString(block.get("name"), block.get("data"));
    return;
  }
  const std::string& system = block.get("system");
  const auto found = m_functions.find(system);
  // The table is searched before the engine-state list, so a registered function with an
  // engine-state name runs here and the host is not asked.
  if (found != m_functions.end()) {
    found->second(CCall(block, host));
    return;
  }
  // A value found in neither place falls through and does nothing.
  if (isEngineStateFunction(system)) host.answerEngineState(system, block);
}

namespace {
// Names the host answers through answerEngineState rather than a table function.
const char* const kEngineStateFunctions[] = {
    "screen_width",     "screen_height",           "fullscreen",
    "minimize",         "get_message_layer_width", "get_message_layer_height",
    "get_message_tags", "get_backlog_size",        "get_backlog_tags",
    "get_layer_info",   "get_sound_info",
};
}  // namespace

// Exact, case-sensitive comparison with each listed name in turn.
bool CVarTag::isEngineStateFunction(const std::string& system) {
  for (const char* name : kEngineStateFunctions)
    if (system == name) return true;
  return false;
}

std::vector<std::string> CVarTag::functionNames() const {
  std::vector<std::string> names(std::begin(kEngineStateFunctions), std::end(kEngineStateFunctions));
  for (const auto& entry : m_functions) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The store's erase rules decide whether one entry or a dotted subtree goes.
void eraseVariable(const CVarTag::CCall& call) {
  call.variables().erase(call.name());
}

// With "local" only the top local frame counts (0 when no call is active).
void variableExists(const CVarTag::CCall& call) {
  const std::string& target = call.get("target");
  bool exists = false;
  if (call.isSet("local")) {
    CVariables* frame = call.variables().topFrame();
    exists = frame != nullptr && frame->find(target) != nullptr;
  } else {
    exists = call.variables().find(target) != nullptr;
  }
  // Writes the integer 1 or 0; with "local" set and no call active the answer is always 0.
  call.variables().setInt(call.name(), exists ? 1 : 0);
}

// Only the size child is written: name "list" yields "list.size" = 0.
void makeArray(const CVarTag::CCall& call) {
  call.variables().setInt(call.child("size"), 0);
}

}  // namespace

// Binds the built-in names; a later registerFunction with one of them replaces it.
void registerVarBasicFunctions(CVarTag& tag) {
  tag.registerFunction("delete", eraseVariable);
  tag.registerFunction("var_exist", variableExists);
  tag.registerFunction("array", makeArray);
}

}  // namespace velmora
