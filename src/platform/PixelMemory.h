// Zero-filled memory blocks for pixel buffers. Large blocks come straight from the
// kernel, already zero, so nothing is written until the pixels are, and they are offered
// transparent huge pages, which spares a frame-sized buffer hundreds of page faults.
// Sanitizer builds take every block from the ordinary heap, so that overruns are caught.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace velmora::platform {

// A block of bytes that reads as zero; nullptr when no memory is left.
void* allocateZeroed(std::size_t bytes);
// Gives back a block of allocateZeroed with the size it was asked for.
void releaseZeroed(void* block, std::size_t bytes) noexcept;

// The large-block path on its own: a mapping aligned to a huge page, its whole huge
// pages offered as such, that reads as zero; nullptr on failure. Freed with unmapZeroed and the same size.
void* mapZeroed(std::size_t bytes);
void unmapZeroed(void* block, std::size_t bytes) noexcept;
constexpr std::size_t kHugePageSize = std::size_t(2) << 20;

// A container allocator over those blocks. Value-initialised elements are left as the
// block's zero bytes instead of being written, so sizing a container to n costs nothing
// until the elements are used; meant for byte and other trivial element types.
template <class T>
struct ZeroedAllocator {
  using value_type = T;

  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    void* block =
        count <= static_cast<std::size_t>(-1) / sizeof(T) ? allocateZeroed(count * sizeof(T)) : nullptr;
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t count) noexcept { releaseZeroed(block, count * sizeof(T)); }

  template <class U>
  void construct(U* element) noexcept {
    ::new (static_cast<void*>(element)) U;
  }
  template <class U, class... Arguments>
  void construct(U* element, Arguments&&... arguments) {
    ::new (static_cast<void*>(element)) U(std::forward<Arguments>(arguments)...);
  }

  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const ZeroedAllocator<U>&) const noexcept {
    return false;
  }
};

}  // namespace velmora::platform
