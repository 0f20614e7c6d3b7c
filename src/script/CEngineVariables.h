// CEngineVariables: the engine's variable store (CVelmoraVariables, with the single
// quote for string literals) seen through the narrow interface of the engine core.
#pragma once

#include "script/CVelmoraVariables.h"
#include "script/IScriptVariables.h"

namespace velmora {

// Forwards most IScriptVariables calls straight to the one CVelmoraVariables it owns; only
// setLocal and mainMap have bodies of their own, defined out of line.
class CEngineVariables : public IScriptVariables {
 public:
  explicit CEngineVariables(int charset);

  CVelmoraVariables& store() { return m_store; }
  // Hands out the address of the member store, so the pointer is valid only while this object
  // lives.
  CVelmoraVariables* varTagStore() override { return &m_store; }

  std::string getString(const std::string& name) override { return m_store.getString(name); }
  int getInt(const std::string& name) override { return m_store.getInt(name); }
  // A variable counts as present whenever find returns an entry, whatever its value, even an empty
  // string.
  bool exists(const std::string& name) override { return m_store.find(name) != nullptr; }
  void setString(const std::string& name, const std::string& value) override {
    m_store.setString(name, value);
  }
  void setInt(const std::string& name, int value) override { m_store.setInt(name, value); }
  void erase(const std::string& name) override { m_store.erase(name); }
  // Game variables are cleared through the store's eraseGameState.
  void eraseGameVariables() override { m_store.eraseGameState(); }
  std::string compute(const std::string& expression) override { return m_store.compute(expression); }
  void pushFrame() override { m_store.pushFrame(); }
  void popFrame() override { m_store.popFrame(); }
  void setLocal(const std::string& name, const std::string& value) override;
  std::map<std::string, std::string> mainMap() override;

 private:
  // Held by value; store() and varTagStore() both expose this same instance rather than a copy.
  CVelmoraVariables m_store;
};

}  // namespace velmora
