#include "vga/adapter/video_memory.h"

#include <algorithm>
#include <cstring>

#include "vga/adapter/graphics_controller.h"

namespace pc {

namespace {

constexpr std::uint32_t kAllBytes = 0x01010101;

// 0xFF in each byte whose plane bit is set in `planes`.
std::uint32_t plane_bytes(std::uint8_t planes) {
  std::uint32_t mask = 0;
  for (int p = 0; p < 4; ++p)
    if (planes & (1 << p)) mask |= 0xFFu << (8 * p);
  return mask;
}

std::uint8_t rotate_right(std::uint8_t v, int n) {
  return static_cast<std::uint8_t>((v >> n) | (v << ((8 - n) & 7)));
}

}  // namespace

void VideoMemory::load_latches(std::uint32_t address) {
  std::memcpy(&latches_, &bytes_[(address & (kPlaneBytes - 1)) * 4], 4);
}

// The write pipeline for all four planes at once, one plane per byte:
// write mode, set/reset, logical function with the latches, bit mask.
std::uint32_t VideoMemory::combine(std::uint8_t value, const GraphicsController& gc) const {
  std::uint32_t data = 0;
  std::uint32_t bit_mask = gc.bit_mask() * kAllBytes;
  const std::uint8_t rotated = rotate_right(value, gc.rotate_count());
  switch (gc.write_mode()) {
    case 0: {
      const std::uint32_t forced = plane_bytes(gc.enable_set_reset());
      data = (rotated * kAllBytes & ~forced) | (plane_bytes(gc.set_reset()) & forced);
      break;
    }
    case 1:
      return latches_;
    case 2:
      data = plane_bytes(value & 0x0F);
      break;
    default:  // 3: the rotated value ANDed with the bit mask selects set/reset bits
      data = plane_bytes(gc.set_reset());
      bit_mask &= (rotated & gc.bit_mask()) * kAllBytes;
      break;
  }
  switch (gc.logical_function()) {
    case 1: data &= latches_; break;
    case 2: data |= latches_; break;
    case 3: data ^= latches_; break;
    default: break;
  }
  return (data & bit_mask) | (latches_ & ~bit_mask);
}

void VideoMemory::store(std::uint32_t address, std::uint32_t data, std::uint8_t planes) {
  std::uint8_t* cell = &bytes_[(address & (kPlaneBytes - 1)) * 4];
  std::uint32_t old;
  std::memcpy(&old, cell, 4);
  const std::uint32_t keep = ~plane_bytes(planes);
  const std::uint32_t merged = (old & keep) | (data & ~keep);
  std::memcpy(cell, &merged, 4);
  if (merged != old) touch(address);
}

namespace {

// Stores one cell: `data` holds the CPU byte in each plane's byte, `mask`
// the planes the write reaches; returns the bits that changed. Plain writes
// reach all four planes with no set/reset, so the data goes in as is.
template <bool kPlain>
std::uint32_t put_cell(std::uint8_t* cell, std::uint32_t data, std::uint32_t mask, std::uint32_t forced,
                       std::uint32_t set_bytes) {
  std::uint32_t old;
  std::memcpy(&old, cell, 4);
  const std::uint32_t merged = kPlain ? data : (old & ~mask) | (((data & ~forced) | set_bytes) & mask);
  std::memcpy(cell, &merged, 4);
  return merged ^ old;
}

// The CPU addresses [a, a + n) of one block; returns the bits that changed.
template <bool kPlain>
std::uint32_t write_chunk(std::uint8_t* bytes, std::uint32_t a, const std::uint8_t* src, std::size_t n, bool chain4,
                          std::uint32_t reached, std::uint32_t forced, std::uint32_t set_bytes) {
  std::uint32_t diff = 0;
  std::size_t i = 0;
  if (!chain4) {
    for (; i < n; ++i) diff |= put_cell<kPlain>(bytes + (a + i) * 4, src[i] * kAllBytes, reached, forced, set_bytes);
    return diff;
  }
  // Chain-4: four consecutive CPU addresses from a multiple of 4 fill one
  // cell, byte p of the run going to plane p.
  auto single = [&](std::uint32_t at, std::uint8_t value) {
    const std::uint32_t plane = 0xFFu << (8 * (at & 3));
    diff |= put_cell<false>(bytes + (at & ~3u) * 4, value * kAllBytes, reached & plane, forced, set_bytes);
  };
  for (; i < n && ((a + i) & 3) != 0; ++i) single(a + static_cast<std::uint32_t>(i), src[i]);
  for (; i + 4 <= n; i += 4) {
    std::uint32_t data;
    std::memcpy(&data, src + i, 4);
    diff |= put_cell<kPlain>(bytes + (a + i) * 4, data, reached, forced, set_bytes);
  }
  for (; i < n; ++i) single(a + static_cast<std::uint32_t>(i), src[i]);
  return diff;
}

}  // namespace

void VideoMemory::write_run(std::uint32_t address, const std::uint8_t* src, std::size_t count, std::uint8_t planes,
                            const GraphicsController& gc, bool chain4) {
  const std::uint32_t reached = plane_bytes(planes);
  const std::uint32_t forced = plane_bytes(gc.enable_set_reset());
  const std::uint32_t set_bytes = plane_bytes(gc.set_reset()) & forced;
  const bool plain = reached == 0xFFFFFFFFu && forced == 0;
  // A block in which a cell changed gets the run's stamp.
  const std::uint64_t run_stamp = stamp_ + 1;
  std::size_t i = 0;
  while (i < count) {
    const std::uint32_t a = (address + static_cast<std::uint32_t>(i)) & (kPlaneBytes - 1);
    const std::uint32_t block = a >> kBlockShift;
    const std::size_t n = std::min<std::size_t>(count - i, ((block + 1) << kBlockShift) - a);
    const std::uint32_t diff =
        plain ? write_chunk<true>(bytes_.data(), a, src + i, n, chain4, reached, forced, set_bytes)
              : write_chunk<false>(bytes_.data(), a, src + i, n, chain4, reached, forced, set_bytes);
    if (diff != 0) {
      block_stamp_[block] = run_stamp;
      stamp_ = run_stamp;
    }
    i += n;
  }
}


void VideoMemory::write(std::uint32_t address, std::uint8_t value, std::uint8_t planes, const GraphicsController& gc) {
  store(address, combine(value, gc), planes);
}

void VideoMemory::write_plane(int plane, std::uint32_t address, std::uint8_t value, const GraphicsController& gc) {
  store(address, combine(value, gc), static_cast<std::uint8_t>(1 << plane));
}

// Every read loads all four latches; read mode 1 answers with the colour
// compare result instead of a plane's byte.
std::uint8_t VideoMemory::read(std::uint32_t address, const GraphicsController& gc) {
  load_latches(address);
  if (!gc.read_mode_compare()) return static_cast<std::uint8_t>(latches_ >> (8 * gc.read_map()));
  const std::uint8_t care = gc.regs[GraphicsController::kColorDontCare] & 0x0F;
  const std::uint8_t colour = gc.regs[GraphicsController::kColorCompare] & 0x0F;
  const std::uint32_t differ = (latches_ ^ plane_bytes(colour)) & plane_bytes(care);
  const std::uint32_t any = differ | differ >> 8 | differ >> 16 | differ >> 24;
  return static_cast<std::uint8_t>(~any);
}

std::uint8_t VideoMemory::read_plane(int plane, std::uint32_t address) {
  load_latches(address);
  return static_cast<std::uint8_t>(latches_ >> (8 * plane));
}

}  // namespace pc
