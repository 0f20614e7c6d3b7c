// The one table between SDL scancodes and virtual-key numbers.
#pragma once

namespace velmora::platform {

// Virtual-key number for an SDL scancode; 0 when the key has none.
int virtualKeyFromScancode(int scancode);
// SDL scancode for a virtual-key number (left-hand variant for Shift, Ctrl and Alt);
// 0 when there is none. Generic Shift, Ctrl and Alt are asked through both sides.
int scancodeFromVirtualKey(int virtualKey);

}  // namespace velmora::platform
