// Large blocks that a reader fills at once: the kernel is asked to back them
// with huge pages, so that their first touch costs one fault per 2 MiB
// instead of one per 4 KiB (tens of microseconds each on a virtual machine).
#pragma once

#include <stddef.h>

namespace platform {

// Blocks at least this large are worth the advice.
constexpr size_t kLargeBlock = size_t{4} << 20;

// Advises huge pages for the whole 2 MiB pages inside [data, data + size)
// when `size` is at least kLargeBlock; nothing otherwise, or where the
// system has no such advice. Only a hint: the memory stays as it was.
void AdviseLargeBlock(const void* data, size_t size);

}  // namespace platform
