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

// While alive, the next `bytes` or so of small heap allocations made on this thread come
// from fresh heap memory that is backed by large pages when first touched.
//
// Meant for one big fill, such as parsing a scenario into hundreds of thousands of small
// blocks and strings: with small pages every 4 KB of new heap costs a page fault, and
// where faults are slow (virtual machines) that costs more than the parse itself.
// The heap's free top is grown once, by `bytes`, and offered large pages; the growth is
// only address space until it is used, and what the fill leaves unused goes back to the
// system when later frees shrink the heap. Where the allocator is not the C library's
// own (sanitizer builds, other systems) or the heap cannot grow, it does nothing.
// While one reservation is alive on a thread, further ones there do nothing, so a caller
// can reserve for a whole load (reading a file, then parsing it) around a parse that
// reserves for itself.
class LargePageHeapReservation {
 public:
  explicit LargePageHeapReservation(std::size_t bytes);
  ~LargePageHeapReservation();
  LargePageHeapReservation(const LargePageHeapReservation&) = delete;
  LargePageHeapReservation& operator=(const LargePageHeapReservation&) = delete;

  // Whether fresh heap memory was prepared.
  bool prepared() const { return m_prepared; }

  // Fills smaller than this are left to the heap as it is: the gain is at most a few faults.
  static constexpr std::size_t kWorthwhileBytes = std::size_t(4) << 20;

 private:
  bool m_prepared = false;
  [[maybe_unused]] void* m_filler = nullptr;  // holds the small-page start of the fresh memory
};

}  // namespace velmora::platform
