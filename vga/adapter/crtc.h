// The CRT controller: display timing, geometry and start address, with the
// write protection of registers 0..7 by bit 7 of register 0x11.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct Sequencer;

// Where the beam is and what it shows, all taken from the registers.
struct DisplayTiming {
  std::int64_t dot_hz = 25'175'000;  // master clock from miscellaneous output
  std::int64_t dots_per_line = 800;
  int total_lines = 449;
  int display_lines = 400;           // vertical display end
  int retrace_start = 412;
  int retrace_end = 414;             // first line after the retrace
  int lines_per_row = 2;             // scan lines per row of pixels
  int chars_per_row = 80;            // horizontal display end, in characters
  bool operator==(const DisplayTiming&) const = default;
  double frame_hz() const {
    return static_cast<double>(dot_hz) / static_cast<double>(dots_per_line * total_lines);
  }
};

class Crtc {
 public:
  static constexpr std::uint8_t kHorizontalTotal = 0x00;
  static constexpr std::uint8_t kHorizontalDisplayEnd = 0x01;
  static constexpr std::uint8_t kVerticalTotal = 0x06;
  static constexpr std::uint8_t kOverflow = 0x07;
  static constexpr std::uint8_t kMaxScanLine = 0x09;
  static constexpr std::uint8_t kStartHigh = 0x0C;
  static constexpr std::uint8_t kStartLow = 0x0D;
  static constexpr std::uint8_t kRetraceStart = 0x10;
  static constexpr std::uint8_t kRetraceEnd = 0x11;
  static constexpr std::uint8_t kDisplayEnd = 0x12;
  static constexpr std::uint8_t kOffset = 0x13;
  static constexpr std::uint8_t kUnderline = 0x14;
  static constexpr std::uint8_t kModeControl = 0x17;
  static constexpr std::uint8_t kCount = 0x19;

  std::uint8_t index = 0;

  std::uint8_t read_data() const { return index < kCount ? regs_[index] : 0xFF; }
  // Returns whether the write could change timing or geometry.
  bool write_data(std::uint8_t value);
  void load(const std::array<std::uint8_t, kCount>& regs) { regs_ = regs; }

  std::uint16_t start_address() const {
    return static_cast<std::uint16_t>((regs_[kStartHigh] << 8) | regs_[kStartLow]);
  }
  // Address counter units from one row of pixels to the next.
  int row_pitch() const { return regs_[kOffset] * 2; }
  // Address counter to plane address: 2 for double-word mode, 0 for byte
  // mode, 1 for word mode.
  int address_shift() const;

  DisplayTiming timing(std::uint8_t misc_output, const Sequencer& seq) const;

 private:
  std::array<std::uint8_t, kCount> regs_{};
};

}  // namespace pc
