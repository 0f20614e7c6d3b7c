// CTagTable: every tag the engine runs, by name, with the family that registered it.
// A name belongs to one family: registering it again is refused and reported, and the
// first handler stays, so no family silently replaces another's tag.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "script/IEventHost.h"

namespace velmora {

class CTagTable {
 public:
  using TagHandler = IEventHost::TagHandler;

  // Adds name for family. False when the name is taken; error then names both families.
  bool add(const std::string& family, const std::string& name, TagHandler handler, std::string& error);
  // The handler of name; nullptr when no family has it.
  const TagHandler* find(const std::string& name) const {
    const auto found = m_tags.find(name);
    return found == m_tags.end() ? nullptr : &found->second.handler;
  }
  bool has(const std::string& name) const { return m_tags.count(name) != 0; }
  // Every name, sorted.
  std::vector<std::string> names() const;
  // The family that registered name; "" when none did.
  std::string familyOf(const std::string& name) const;

 private:
  struct TEntry {
    TagHandler handler;
    std::string family;
  };
  std::unordered_map<std::string, TEntry> m_tags;
};

}  // namespace velmora
