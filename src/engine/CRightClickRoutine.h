// CRightClickRoutine: the right-click script run as a subroutine from click waits and
// page stops. While it runs, the calls it makes are counted, so that leaving it first
// returns from all of them and then jumps to its "leave" label (or just returns when the
// script has none, so the game never sticks in it).
#pragma once

namespace velmora {

class IRoleInput;
class IScriptHost;

class CRightClickRoutine {
 public:
  explicit CRightClickRoutine(IScriptHost& host) : m_host(host) {}

  // The "rclick" tag's request to enter at the next wait.
  void request() { m_requested = true; }
  bool active() const { return m_active; }
  // At a wait: leaves or enters the routine on the player's keys or a request; true when
  // the caret changed.
  bool handleWait(const IRoleInput* input);
  // The call stack grew or shrank; a return past the routine's own call ends it.
  void noteCall();
  void noteReturn();
  void reset();
  // What a save keeps of the routine: whether it runs and the calls it has open.
  int extraDepth() const { return m_extraDepth; }
  void restore(bool active, int extraDepth) {
    reset();
    m_active = active;
    m_extraDepth = active && extraDepth > 0 ? extraDepth : 0;
  }

 private:
  void leave();

  IScriptHost& m_host;
  bool m_requested = false;
  bool m_active = false;
  bool m_leaveRequested = false;
  int m_extraDepth = 0;  // calls made inside the routine, still open
};

}  // namespace velmora
