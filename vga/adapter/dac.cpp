/*
 * Keeps each colour as 6-bit components for read-back and as a widened 0x00RRGGBB word for
 * drawing; set is the only place either changes.
 */
#include "vga/adapter/dac.h"

namespace pc {

namespace {
// Repeats the top two bits in the low two, so 63 becomes 255, 32 becomes 130 and 0 stays 0.
std::uint32_t widen(std::uint8_t six_bits) { return static_cast<std::uint32_t>((six_bits << 2) | (six_bits >> 4)); }
}  // namespace

Dac::Dac() {
  // Leaves the version at 0, since rgb_ already starts black.
  for (int i = 0; i < 256; ++i) set(i, 0, 0, 0);
}

void Dac::set(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Wraps the colour number, so 256 writes colour 0.
  i &= 0xFF;
  colours_[i * 3] = r & 0x3F;
  colours_[i * 3 + 1] = g & 0x3F;
  colours_[i * 3 + 2] = b & 0x3F;
  const std::uint32_t rgb = (widen(r & 0x3F) << 16) | (widen(g & 0x3F) << 8) | widen(b & 0x3F);
  if (rgb != rgb_[i]) ++version_;
  rgb_[i] = rgb;
}

void Dac::write_index(std::uint8_t index) {
  write_index_ = index;
  write_component_ = 0;
  reading_ = false;
}

void Dac::read_index(std::uint8_t index) {
  read_index_ = index;
  read_component_ = 0;
  reading_ = true;
}

std::uint8_t Dac::read_data() {
  const std::uint8_t value = colours_[read_index_ * 3 + read_component_];
  if (++read_component_ == 3) {
    read_component_ = 0;
    // The index is 8 bits, so reading past colour 255 wraps to colour 0.
    ++read_index_;
  }
  return value;
}

std::uint8_t Dac::state() const { return reading_ ? 0x03 : 0x00; }

}  // namespace pc
