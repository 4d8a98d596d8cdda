#include "platform/host/window/HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sh {

void UseReturningHeap() {
#if defined(__GLIBC__)
  // glibc starts with this threshold, but raises it to the size of every mapped block freed
  // (up to 32 MiB), so after the first render target is resized, targets and textures land
  // in the main heap, where a freed one leaves a hole that is seldom handed back. Setting
  // it once keeps it fixed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void ReturnFreeHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace sh
