// The colour DAC: 256 colours of three 6-bit components, written through a
// write index and read back through a separate read index; each index moves
// on after the third component.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class Dac {
 public:
  Dac();

  void write_index(std::uint8_t index);  // port 0x3C8
  void read_index(std::uint8_t index);   // port 0x3C7 (write)
  // Port 0x3C9 (write): the colour changes only when its third component
  // arrives.
  void write_data(std::uint8_t value) {
    pending_[write_component_] = value;
    if (++write_component_ < 3) return;
    set(write_index_, pending_[0], pending_[1], pending_[2]);
    write_component_ = 0;
    ++write_index_;
  }
  std::uint8_t read_data();              // port 0x3C9 (read)
  std::uint8_t state() const;            // port 0x3C7 (read): 3 reading, 0 writing
  std::uint8_t current_write_index() const { return write_index_; }
  std::uint8_t pel_mask = 0xFF;          // port 0x3C6

  // Colour i as 0x00RRGGBB, 6-bit components widened to 8 bits.
  std::uint32_t rgb(int i) const { return rgb_[i & 0xFF]; }
  const std::uint32_t* rgb_table() const { return rgb_.data(); }
  std::uint8_t component(int i, int c) const { return colours_[(i & 0xFF) * 3 + c]; }
  // Sets colour i directly (BIOS palette loads); values are masked to 6 bits.
  void set(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  // Changes with every colour that changes (a colour written again as it
  // was leaves it), so a picture drawn at one version still holds.
  std::uint64_t version() const { return version_; }

 private:
  std::array<std::uint8_t, 768> colours_{};
  std::array<std::uint32_t, 256> rgb_{};
  std::array<std::uint8_t, 3> pending_{};
  std::uint8_t write_index_ = 0;
  std::uint8_t read_index_ = 0;
  int write_component_ = 0;
  int read_component_ = 0;
  bool reading_ = false;
  std::uint64_t version_ = 0;
};

}  // namespace pc
