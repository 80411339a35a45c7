// What the machine asks of a display adapter plugged into it: the video
// BIOS's mode set and the CPU's 64 KB window at linear 0xA0000. The adapter
// model implements it; the core knows no more of the display than this.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

class VideoAdapter {
 public:
  virtual ~VideoAdapter() = default;

  // BIOS mode set: standard registers, default palette, cleared memory.
  virtual void bios_set_mode(std::uint8_t mode) = 0;

  // The window, through the adapter's plane logic.
  virtual std::uint8_t window_read(std::uint32_t offset) = 0;
  virtual void window_write(std::uint32_t offset, std::uint8_t value) = 0;
  // `count` bytes to offsets offset, offset + 1, ...; bytes past the end of
  // the window are dropped.
  virtual void window_write_block(std::uint32_t offset, const std::uint8_t* src, std::size_t count) = 0;

  // Vertical retraces since power-on.
  virtual std::uint64_t retraces() const = 0;
};

}  // namespace pc
