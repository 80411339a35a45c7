// The show's single memory mark over the extender's two pools.
#pragma once

#include <cstdint>

struct Show;

void mark_memory(Show& show);
void release_to_mark(Show& show);

// alloc_block, or fatal_no_memory when the pools are exhausted.
std::uint8_t* alloc_or_fatal(Show& show, std::uint32_t size);
// A block of `requested` bytes with its start moved up to a multiple of 4
// (the request must hold the 3 bytes this may cost); fatal when it fails.
std::uint8_t* alloc_aligned_or_fatal(Show& show, std::uint32_t requested);
// Both pools' current pointers moved on to (p + 4) AND NOT 3: the next
// multiple of 4 past p.
void align_pools(Show& show);
