// The opening scene's state, as a fresh show has it.
#pragma once

#include <cstdint>

struct OpeningState {
  std::uint16_t EaseTable[64] = {};               // floor(i * i / 16) for i = 0..63
  const std::uint8_t* opening_picture = nullptr;  // the ColoRIX picture draw_opening_picture copies
};
