#include "shell/memory.h"

#include <cstdint>
#include <utility>

#include "shell/show.h"

void mark_memory(Show& show) {
  const pc::MemoryPools& pools = show.machine.extender.pools;
  show.shell.marked_low = pools.low_current;
  show.shell.marked_high = pools.high_current;
}

std::uint8_t* alloc_or_fatal(Show& show, std::uint32_t size) {
  std::uint8_t* block = show.machine.extender.alloc_block(size);
  if (block == nullptr) fatal_no_memory(show);
  return block;
}

std::uint8_t* alloc_aligned_or_fatal(Show& show, std::uint32_t requested) {
  const auto address = reinterpret_cast<std::uintptr_t>(alloc_or_fatal(show, requested));
  return reinterpret_cast<std::uint8_t*>((address + 3) & ~std::uintptr_t{3});
}

void align_pools(Show& show) {
  pc::MemoryPools& pools = show.machine.extender.pools;
  for (auto [current, end] : {std::pair{&pools.low_current, pools.low_end}, std::pair{&pools.high_current, pools.high_end}}) {
    // Past its end a pool serves nothing, so the pointer stops there.
    const auto aligned = (reinterpret_cast<std::uintptr_t>(*current) + 4) & ~std::uintptr_t{3};
    *current = aligned >= reinterpret_cast<std::uintptr_t>(end) ? end : reinterpret_cast<std::uint8_t*>(aligned);
  }
}

void release_to_mark(Show& show) {
  pc::MemoryPools& pools = show.machine.extender.pools;
  pools.low_current = show.shell.marked_low;
  pools.high_current = show.shell.marked_high;
}
