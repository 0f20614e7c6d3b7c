// ImeKeyGuard: decides which key events belong to the input method. While a
// composition is open, Backspace, Enter and Escape edit, commit or cancel it; they must
// never also reach the game as its own keys. Each consumer of the event stream (the
// input mirror at queue time, the window's event loop at dequeue time) keeps its own
// guard and shows it every event in order, so both reach the same decisions.
#pragma once

namespace velmora::platform {

class ImeKeyGuard {
 public:
  static constexpr int kScancodeCount = 512;

  // Takes the next SDL event (an SDL_Event*); true when it is a key event to drop.
  bool swallows(const void* sdlEvent);
  bool compositionOpen() const { return m_compositionOpen; }

 private:
  bool m_compositionOpen = false;
  // Keys whose press was dropped: their release is dropped too.
  bool m_swallowedPress[kScancodeCount] = {};
};

}  // namespace velmora::platform
