#include "shell/memory.h"

#include <cstdint>

#include "platform/extender.h"

namespace {
std::uint8_t* marked_low = nullptr;
std::uint8_t* marked_high = nullptr;
}  // namespace

void mark_memory() {
  const pc::MemoryPools& pools = pc::memory_pools();
  marked_low = pools.low_current;
  marked_high = pools.high_current;
}

void release_to_mark() {
  pc::MemoryPools& pools = pc::memory_pools();
  pools.low_current = marked_low;
  pools.high_current = marked_high;
}
