// The twin-cube and torus scenes' picture: 40 x 25 palette indices, one per
// 8 x 8 block of the screen, in a ColoRIX image whose palette is
// BlockPalette (colours 0..15 used).
#pragma once

#include <cstdint>

#include "scene_pictures/scene_pictures.h"

inline constexpr int kBlockColumns = 40;
inline constexpr int kBlockRows = 25;

extern const std::uint8_t BlockPictureImage[kRixPixels + kBlockColumns * kBlockRows];

inline const std::uint8_t* const BlockPicture = BlockPictureImage + kRixPixels;
inline const std::uint8_t* const BlockPalette = BlockPictureImage + kRixPalette;
