#include "shell/memory.h"

#include <cstdint>

#include "platform/extender.h"
#include "shell/show.h"

namespace {
std::uint8_t* marked_low = nullptr;
std::uint8_t* marked_high = nullptr;
}  // namespace

void mark_memory() {
  const pc::MemoryPools& pools = pc::memory_pools();
  marked_low = pools.low_current;
  marked_high = pools.high_current;
}

std::uint8_t* alloc_or_fatal(std::uint32_t size) {
  std::uint8_t* block = pc::alloc_block(size);
  if (block == nullptr) fatal_no_memory();
  return block;
}

std::uint8_t* alloc_aligned_or_fatal(std::uint32_t requested) {
  const auto address = reinterpret_cast<std::uintptr_t>(alloc_or_fatal(requested));
  return reinterpret_cast<std::uint8_t*>((address + 3) & ~std::uintptr_t{3});
}

void release_to_mark() {
  pc::MemoryPools& pools = pc::memory_pools();
  pools.low_current = marked_low;
  pools.high_current = marked_high;
}
