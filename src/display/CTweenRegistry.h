// CTweenRegistry: the running tweens by integer id, advanced once per frame with the
// engine time. Ids come from one counter and are never reused, so an id kept by a layer
// after its tween ended simply finds nothing. Tweens registered during a pass (by
// completion calls) wait in a pending list and first run in the next pass; tweens
// stopped or finished during a pass are removed after it, never while they may be running.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/ITween.h"

namespace velmora {

class CTweenRegistry {
 public:
  // The parameters of a handler block ("file", "label", "handler").
  using Handler = std::map<std::string, std::string>;
  // The engine's tween-end event: a tween with a handler ended (event kind 0, forced).
  using EndReport = std::function<void(const Handler& handler)>;

  // The process-wide registry the engine's frame advances.
  static CTweenRegistry& instance();

  CTweenRegistry() = default;
  // Stops every tween (no completion calls).
  ~CTweenRegistry();
  CTweenRegistry(const CTweenRegistry&) = delete;
  CTweenRegistry& operator=(const CTweenRegistry&) = delete;

  // Takes the tween and returns its id (ids start at 1); -1 for no tween.
  int add(std::unique_ptr<ITween> tween);
  // Updates every tween; removes those that ended. Ignored when re-entered.
  void update(std::uint32_t now);
  // Ends the tween where it is, or at its end value with its completion call. True when
  // no running tween has that id.
  bool stop(int id);
  bool finish(int id);
  // The same for each id of a list (a copy: completion calls may change the original).
  void stopEach(std::vector<int> ids);
  void finishEach(std::vector<int> ids);
  // Stops every tween, pending ones included.
  void clear();

  bool contains(int id) const;
  // Running tweens, pending ones included.
  std::size_t size() const;
  bool updating() const { return m_updating; }

  void setEndReport(EndReport report) { m_endReport = std::move(report); }
  // Passes a tween's end handler to the engine; nothing when no report is set.
  void reportEnd(const Handler& handler) const;

 private:
  struct Entry {
    int id;
    std::unique_ptr<ITween> tween;
    bool ended;
  };
  using Entries = std::vector<Entry>;

  // The entry of a running tween (Entries or const Entries); null when none.
  template <typename List>
  static auto find(List& entries, int id) -> decltype(&entries[0]);
  template <typename Action>
  bool end(int id, Action action);
  void removeEnded();

  // Both lists stay sorted by id: ids only grow and pending ones are appended after.
  Entries m_active;
  Entries m_pending;
  // Ended tweens on their way out; kept as a member so a frame allocates nothing.
  std::vector<std::unique_ptr<ITween>> m_ended;
  int m_lastId = 0;
  bool m_updating = false;
  EndReport m_endReport;
};

}  // namespace velmora
