/*
 * Decodes attribute controller port traffic: writes alternate between choosing an index and
 * storing to it, and each stored value bumps the version that the 16-colour palette cache
 * compares.
 */
#include "vga/adapter/attribute_controller.h"

namespace pc {

void AttributeController::write(std::uint8_t value) {
  if (!expect_data_) {
    // The index keeps bit 5, so every index write also turns the display on or off.
    index_ = value & 0x3F;
  } else if ((index_ & 0x1F) < regs_.size()) {
    regs_[index_ & 0x1F] = value;
    ++version_;
  }
  // Flips even when the data went to no register, so indices 21 to 31 still use up a data write.
  expect_data_ = !expect_data_;
}

std::uint8_t AttributeController::read_data() const {
  return (index_ & 0x1F) < regs_.size() ? regs_[index_ & 0x1F] : 0;
}

std::uint8_t AttributeController::dac_index(int pixel) const {
  // Colour plane enable masks the pixel first: pixel 13 with enable 0x05 reads palette register 5.
  const std::uint8_t entry = regs_[pixel & regs_[kPlaneEnable] & 0x0F] & 0x3F;
  const std::uint8_t select = regs_[kColorSelect];
  // Mode control bit 7: bits 4-5 come from colour select bits 0-1.
  const std::uint8_t low = (regs_[kModeControl] & 0x80) ? ((entry & 0x0F) | ((select & 0x03) << 4)) : entry;
  // Bits 6-7 always come from colour select bits 2-3.
  return static_cast<std::uint8_t>(low | ((select & 0x0C) << 4));
}

}  // namespace pc
