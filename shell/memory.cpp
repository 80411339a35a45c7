/*
 * Allocates from the extender's two pools, ending the show on failure. It keeps one mark of both
 * current pointers; restoring it gives back everything allocated since the mark at once.
 */
#include "shell/memory.h"

#include <cstdint>

#include "shell/exit.h"
#include "shell/show.h"

void mark_memory(Show& show) {
  const pc::MemoryPools& pools = show.machine.extender.pools;
  show.shell.marked_low = pools.low_current;
  show.shell.marked_high = pools.high_current;
}

std::uint8_t* alloc_or_fatal(Show& show, std::uint32_t size) {
  std::uint8_t* block = show.machine.extender.alloc_block(size);
  // fatal_no_memory never returns, so a null block is never handed out.
  if (block == nullptr) fatal_no_memory(show);
  return block;
}

std::uint8_t* alloc_aligned_or_fatal(Show& show, std::uint32_t requested) {
  const auto address = reinterpret_cast<std::uintptr_t>(alloc_or_fatal(show, requested));
  // For example, 0x1001 rounds up to 0x1004, and 0x1004 stays where it is.
  return reinterpret_cast<std::uint8_t*>((address + 3) & ~std::uintptr_t{3});
}

void release_to_mark(Show& show) {
  pc::MemoryPools& pools = show.machine.extender.pools;
  // Everything allocated since mark_memory is given back at once, with no per-block release.
  pools.low_current = show.shell.marked_low;
  pools.high_current = show.shell.marked_high;
}

void align_pools(Show& show) {
  pc::MemoryPools& pools = show.machine.extender.pools;
  for (std::uint8_t** current : {&pools.low_current, &pools.high_current}) {
    // For example, p = 0x1000 gives 0x1004 and p = 0x1003 gives 0x1004, so a pointer always moves
    // on by 1 to 4 bytes.
    const auto address = reinterpret_cast<std::uintptr_t>(*current);
    *current += ((address + 4) & ~std::uintptr_t{3}) - address;
  }
}
