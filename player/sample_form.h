// How a module stores its samples. The show's own module stores each
// instrument's bytes as differences and says so with a tag in the name of
// instrument 31, a free-text field the player never reads otherwise; every
// other module stores plain signed bytes, as players of this format expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr std::size_t kDeltaTagOffset = 20 + 30 * 30;  // name of instrument 31
inline constexpr char kDeltaTag[] = "tessera:delta-samples";
static_assert(sizeof kDeltaTag <= 22, "the tag must fit an instrument name");

// Whether a module header (at least 1,084 bytes) carries the tag.
inline bool has_delta_tag(const std::uint8_t* header) {
  return std::memcmp(header + kDeltaTagOffset, kDeltaTag, sizeof kDeltaTag - 1) == 0;
}
