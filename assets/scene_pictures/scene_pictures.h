// The pictures of the opening and rotating-picture scenes and the text
// pages' ring disc, each a whole ColoRIX image: a 10-byte header, 768
// palette bytes, then the pixels.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kRixPalette = 10;
inline constexpr std::size_t kRixPixels = 778;

extern const std::uint8_t OpeningPicture1[kRixPixels + 320 * 97];  // "SEED presents"
extern const std::uint8_t OpeningPicture2[kRixPixels + 320 * 60];  // "TESSERA"
extern const std::uint8_t RotoPictureImage[kRixPixels + 128 * 128];  // the mosaic
extern const std::uint8_t RingBitmapImage[kRixPixels + 112 * 112];   // the ring disc, pixels 0 and 1
