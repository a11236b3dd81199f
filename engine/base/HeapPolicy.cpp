#include "engine/base/HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void HeapPolicy::ReturnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
  // A fixed threshold: glibc otherwise raises it to the largest block freed so
  // far, so a decoded full-screen picture's memory is never unmapped again.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kOwnMappingBytes));
#endif
}

}  // namespace engine
