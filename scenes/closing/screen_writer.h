// Where the closing scene's overlays draw: mode 0x13's 64 KB window, pixel
// (x, y) at byte 320y + x, written one run of bytes at a time. The scene
// writes to display memory; tests and benchmarks to a plain buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

inline constexpr std::uint32_t kScreenPitch = 320;
inline constexpr std::uint32_t kWindowBytes = 0x10000;

class ScreenWriter {
 public:
  // `count` bytes to offsets offset, offset + 1, ...
  virtual void write(std::uint32_t offset, const std::uint8_t* bytes, std::size_t count) = 0;

 protected:
  ~ScreenWriter() = default;
};

// A plain buffer in the window's place; bytes past its end are dropped, as
// the window drops them.
class PlainScreen final : public ScreenWriter {
 public:
  explicit PlainScreen(std::span<std::uint8_t> bytes) : bytes_(bytes) {}
  void write(std::uint32_t offset, const std::uint8_t* bytes, std::size_t count) override {
    if (offset >= bytes_.size()) return;
    std::memcpy(bytes_.data() + offset, bytes, std::min(count, bytes_.size() - offset));
  }

 private:
  std::span<std::uint8_t> bytes_;
};
