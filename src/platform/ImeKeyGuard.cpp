// The composition's own keys, as SDL reports them.
#include "platform/ImeKeyGuard.h"

#include <SDL.h>

namespace velmora::platform {

namespace {
// Return and keypad Enter both count; no other key is ever added to the swallowed set.
bool isCompositionKey(SDL_Scancode scancode) {
  return scancode == SDL_SCANCODE_BACKSPACE || scancode == SDL_SCANCODE_RETURN ||
         scancode == SDL_SCANCODE_KP_ENTER || scancode == SDL_SCANCODE_ESCAPE;
}
}  // namespace

bool ImeKeyGuard::swallows(const void* sdlEvent) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
  switch (event.type) {
    case SDL_TEXTEDITING:
      // An empty editing string means the composition was erased or cancelled, so it counts as
      // closed.
      m_compositionOpen = event.edit.text[0] != '\0';
      return false;
    case SDL_TEXTINPUT:
      m_compositionOpen = false;  // a committed string ends the composition
      return false;
    case SDL_KEYDOWN: {
      const int scancode = event.key.keysym.scancode;
      // Scancode 0 (unknown) and values past the array are never swallowed.
      if (scancode <= 0 || scancode >= kScancodeCount) return false;
      if (m_compositionOpen && isCompositionKey(event.key.keysym.scancode)) m_swallowedPress[scancode] = true;
      // The flag decides, not the test: once a press is dropped, its key repeats stay dropped
      // until the release, even if the composition closed in between.
      return m_swallowedPress[scancode];
    }
    case SDL_KEYUP: {
      const int scancode = event.key.keysym.scancode;
      if (scancode <= 0 || scancode >= kScancodeCount || !m_swallowedPress[scancode]) return false;
      m_swallowedPress[scancode] = false;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace velmora::platform
