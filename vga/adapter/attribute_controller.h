// The attribute controller: one port (0x3C0) that alternates between index
// and data, palette registers 0..15 for the 16-colour modes, the overscan
// (border) colour and the palette-address-source bit that turns the
// display on.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class AttributeController {
 public:
  static constexpr std::uint8_t kModeControl = 0x10;
  static constexpr std::uint8_t kOverscan = 0x11;
  static constexpr std::uint8_t kPlaneEnable = 0x12;
  static constexpr std::uint8_t kColorSelect = 0x14;
  static constexpr std::uint8_t kDisplayOn = 0x20;  // index bit 5

  void write(std::uint8_t value);           // port 0x3C0
  std::uint8_t read_index() const { return index_; }  // port 0x3C0 (read)
  std::uint8_t read_data() const;           // port 0x3C1
  void reset_flip_flop() { expect_data_ = false; }  // a read of 0x3DA
  bool expects_data() const { return expect_data_; }

  bool display_on() const { return (index_ & kDisplayOn) != 0; }
  std::uint8_t overscan() const { return regs_[kOverscan]; }
  // Mode control bit 6: 256-colour pixels (one byte per pixel).
  bool eight_bit_pixels() const { return (regs_[kModeControl] & 0x40) != 0; }
  // DAC index of a 4-bit pixel value: palette register, colour plane enable
  // and colour select as the chip combines them.
  std::uint8_t dac_index(int pixel) const;

  // Direct register load (BIOS mode sets).
  void load(const std::array<std::uint8_t, 21>& regs) {
    regs_ = regs;
    ++version_;
  }
  // Changes with every register write.
  std::uint64_t version() const { return version_; }
  void set_display_on() { index_ |= kDisplayOn; }

 private:
  std::array<std::uint8_t, 21> regs_{};
  std::uint8_t index_ = kDisplayOn;
  bool expect_data_ = false;
  std::uint64_t version_ = 0;
};

}  // namespace pc
