// Whether this build runs under a sanitizer that owns the heap. Such builds keep every
// block on the sanitizer's heap so that overruns are caught, and leave the C library's
// allocator alone: it is not the one serving malloc there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VELMORA_SANITIZED_HEAP 1
#endif
#endif
