// The engine's variable store: local frames over the main map, scope rules.
#include "script/CVelmoraVariables.h"

namespace velmora {

CVelmoraVariables::CVelmoraVariables(int charset) : CCompute(charset) {}

// Only the top frame is searched before the main map, so a local in a lower frame is hidden once
// another frame is pushed on top of it.
CVariant* CVelmoraVariables::find(const std::string& name) {
  if (!m_frames.empty()) {
    if (CVariant* local = m_frames.back()->find(name)) return local;
  }
  return CVariables::find(name);
}

int CVelmoraVariables::getInt(const std::string& name) {
  const CVariant* value = find(name);
  // A name found neither in the top frame nor in the main map reads as 0.
  return value == nullptr ? 0 : value->getInt();
}

std::string CVelmoraVariables::getString(const std::string& name) {
  const CVariant* value = find(name);
  return value == nullptr ? std::string() : value->getString();
}

void CVelmoraVariables::setInt(const std::string& name, int value) {
  // The unchanged-value check looks only at the main map, where the write goes, so a local of the
  // same name in the top frame neither blocks nor causes a write.
  const CVariant* current = CVariables::find(name);
  if (current != nullptr && current->equalsInt(value)) return;
  CVariables::setInt(name, value);
  noteWrite(name);
}

void CVelmoraVariables::setString(const std::string& name, const std::string& value) {
  const CVariant* current = CVariables::find(name);
  if (current != nullptr && current->getString() == value) return;
  CVariables::setString(name, value);
  noteWrite(name);
}

void CVelmoraVariables::erase(const std::string& name) {
  // Removing a global changes the global data as much as writing one does.
  const auto isGlobal = [](const std::string& entry) { return hasPrefix(entry, "g."); };
  // The empty name clears the game, temporary and global variables but keeps every "s." entry; the
  // dirty flag is raised only if at least one "g." entry was among those removed.
  if (name.empty()) {
    bool global = false;
    eraseIf([&](const std::string& entry) {
      if (hasPrefix(entry, "s.")) return false;
      global = global || isGlobal(entry);
      return true;
    });
    if (global) m_globalDirty = true;
    return;
  }
  // An exact match is removed alone; its descendants are looked at only when no variable has
  // exactly this name.
  if (m_map.erase(name) != 0) {
    noteWrite(name);
    return;
  }
  bool global = false;
  eraseIf([&](const std::string& entry) {
    if (!isChildOf(entry, name)) return false;
    global = global || isGlobal(entry);
    return true;
  });
  if (global) m_globalDirty = true;
}

void CVelmoraVariables::eraseGameState() {
  // No "g." entry can be removed here, so the dirty flag stays as it was.
  eraseIf([](const std::string& entry) { return !hasPrefix(entry, "g.") && !hasPrefix(entry, "s."); });
}

void CVelmoraVariables::pushFrame() {
  m_frames.push_back(std::make_unique<CVariables>());
}

bool CVelmoraVariables::popFrame() {
  // An empty stack is reported to the caller rather than ignored, so an unbalanced return can be
  // noticed.
  if (m_frames.empty()) return true;
  m_frames.pop_back();
  return false;
}

void CVelmoraVariables::noteWrite(const std::string& name) {
  // Only "g." names mark the global data dirty; "s.", "t." and unprefixed writes leave the flag
  // alone.
  if (hasPrefix(name, "g.")) m_globalDirty = true;
}

}  // namespace velmora
