// CKeyConfig: numbered roles bound to sets of key codes. The wheel codes 136 and 137
// are kept as per-role flags, never in the code sets, because a wheel notch is
// consumed by the first query that reads it.
#pragma once

#include <map>
#include <set>

namespace velmora {

class CInputBase;

class CKeyConfig {
 public:
  using RoleCodes = std::map<int, std::set<int>>;

  // Binds to the given input, or to the first input object of the process.
  explicit CKeyConfig(CInputBase* input = nullptr);
  virtual ~CKeyConfig() = default;

  void addKey(int role, int code);
  // Removes the role's codes and both wheel flags.
  void clearRole(int role);

  // Any code of the role (or its wheel notch) is down.
  bool isRoleDown(int role) const;
  // Any code of the role (or its wheel notch) is decided, except Enter while Alt is
  // held: that combination switches the window mode instead.
  bool isRoleDecided(int role) const;

  // The codes of the role including 136/137 for set wheel flags, ascending.
  std::set<int> keysOf(int role) const;
  const RoleCodes& roleCodes() const { return m_keys; }
  // Replaces every role's code set (the saved form); wheel flags are kept.
  void setRoleCodes(const RoleCodes& codes);

  CInputBase* input() const { return m_input; }

 private:
  CInputBase* m_input;
  RoleCodes m_keys;
  std::map<int, bool> m_wheelUp;
  std::map<int, bool> m_wheelDown;
};

}  // namespace velmora
