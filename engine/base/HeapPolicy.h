// HeapPolicy: how the process's allocator gives memory back. Pictures and
// sounds come and go with the scenes in blocks of megabytes; without this,
// glibc keeps each freed block for reuse and the resident memory only grows.
#pragma once

#include <cstddef>

namespace engine {

class HeapPolicy {
 public:
  // Blocks of at least this many bytes are mapped on their own and unmapped
  // when freed. Where the allocator has no such knob this does nothing.
  static constexpr std::size_t kOwnMappingBytes = 128 * 1024;

  // Once, first thing in main: later allocations follow it.
  static void ReturnLargeBlocksToTheSystem();
};

}  // namespace engine
