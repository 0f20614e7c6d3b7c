// Hints to the virtual-memory system about how the engine will use large buffers.
// Hints never change what a buffer holds; where the system has no such hint they do
// nothing.
#pragma once

#include <cstddef>

namespace velmora::platform {

// Asks for the whole large pages inside [data, data + bytes) to be backed by large
// pages when first touched: one fault then maps megabytes instead of one small page,
// which matters for big arrays that are filled at once (a parsed script's blocks).
// Parts of the range outside whole large pages are left alone.
void adviseLargePages(void* data, std::size_t bytes);

}  // namespace velmora::platform
