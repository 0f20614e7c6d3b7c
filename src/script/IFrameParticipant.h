// IFrameParticipant: a subsystem that joins every frame of the engine, and FrameSlot, the
// named places of the frame's fixed order. The engine calls the participants slot by
// slot, in registration order within a slot: update once per frame before the script
// runs, keepAlive in the frames the window loop runs while the player moves or resizes
// the window (the script does not run then), and reset when the game restarts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

class IFrameParticipant {
 public:
  virtual ~IFrameParticipant() = default;
  virtual void update(std::uint32_t now) = 0;
  virtual void keepAlive(std::uint32_t) {}
  virtual void reset() {}
};

// The frame's order, first to last (ARCHITECTURE.md, "A frame"). Subsystems that report
// events take a slot before Bookkeeping, so an event they report counts in the frame it
// happens in.
enum class FrameSlot {
  Tweens,       // the tween registry (the engine's own)
  Input,        // sampling the input devices (the engine's own)
  Stage,        // the stage's logic pass (the engine's own)
  Sound,        // refilling the sound streams; sound-end events
  Video,        // decoding video frames; video-end events
  Bookkeeping,  // event flags, the debug log buffer, deferred calls (the engine's own)
  Cursor,       // the cursor's hiding rules (the engine's own)
  Text,         // typesetting and the message layers
  Net,          // HTTP transfers and the debug server's link
  Late,         // anything else, in registration order
};

constexpr std::size_t kFrameSlotCount = static_cast<std::size_t>(FrameSlot::Late) + 1;

}  // namespace velmora
