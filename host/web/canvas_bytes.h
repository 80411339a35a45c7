// Pixels as a canvas takes them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

// `count` pixels of 0x00RRGGBB into the bytes R, G, B, 255 (little-endian),
// red and blue trading places two pixels at a time; `out` may be `in`.
inline void to_canvas_bytes(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
  std::size_t i = 0;
  for (; i + 1 < count; i += 2) {
    std::uint64_t two;
    std::memcpy(&two, in + i, 8);
    two = 0xFF000000FF000000u | (two & 0x0000FF000000FF00u) | (two >> 16 & 0x000000FF000000FFu) |
          (two & 0x000000FF000000FFu) << 16;
    std::memcpy(out + i, &two, 8);
  }
  for (; i < count; ++i) {
    const std::uint32_t p = in[i];
    out[i] = 0xFF000000u | (p & 0xFF00u) | std::rotl(p & 0xFF00FFu, 16);
  }
}

}  // namespace host
