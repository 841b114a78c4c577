/*
 * Asks for huge pages on a large buffer. It trims the buffer inward to whole 2 MiB boundaries and
 * passes that range to madvise where the system has that advice.
 */
#include "platform/LargeBlocks.h"

#include <stdint.h>
#include <sys/mman.h>

namespace platform {

void AdviseLargeBlock(const void* data, size_t size) {
#ifdef MADV_HUGEPAGE
  if (size < kLargeBlock || data == nullptr) return;
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  // The start rounds up and the end rounds down: 5 MiB from address 1 MiB gives the range [2 MiB,
  // 6 MiB).
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a refusal changes nothing
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace platform
