// Virtual time: the only time the machine knows.
#pragma once

#include <cstdint>
#include <limits>

namespace pc {

// Nanoseconds of virtual time since the machine was switched on.
using Nanos = std::int64_t;

__extension__ typedef __int128 Wide;  // exact products of times and rates

inline constexpr Nanos kNever = std::numeric_limits<Nanos>::max();
inline constexpr Nanos kNanosPerSecond = 1'000'000'000;

// Index of the last tick of a clock of `hz` at or before time t.
// Both use 64-bit arithmetic when the product fits, 128-bit otherwise:
// the same exact result, without the slow wide division on every access.
inline std::int64_t ticks_at(Nanos t, std::int64_t hz) {
  std::int64_t scaled;
  if (!__builtin_mul_overflow(t, hz, &scaled)) return scaled / kNanosPerSecond;
  return static_cast<std::int64_t>((static_cast<Wide>(t) * hz) / kNanosPerSecond);
}

// Virtual time of tick k of a clock of `hz` (the first nanosecond at or after it).
inline Nanos time_of_tick(std::int64_t k, std::int64_t hz) {
  std::int64_t narrow;
  if (!__builtin_mul_overflow(k, kNanosPerSecond, &narrow) && !__builtin_add_overflow(narrow, hz - 1, &narrow)) {
    return narrow / hz;
  }
  const Wide scaled = static_cast<Wide>(k) * kNanosPerSecond;
  return static_cast<Nanos>((scaled + hz - 1) / hz);
}

}  // namespace pc
