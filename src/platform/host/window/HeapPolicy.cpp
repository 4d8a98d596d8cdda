#include "platform/host/window/HeapPolicy.h"

#include <cstdlib>  // defines __GLIBC__ where glibc is the C library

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
  // Setting the threshold also fixes the top of the heap that free() trims at 128 KiB, and
  // the driver allocates and frees a megabyte or two of small blocks every frame: trimmed
  // each time, those pages would be faulted in again on the next frame. ReturnFreeHeap()
  // hands back what is left over now and then instead.
  mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
#endif
}

void ReturnFreeHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace sh
