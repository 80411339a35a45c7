#include "vga/adapter/video_memory.h"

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

void VideoMemory::write_run(std::uint32_t address, const std::uint8_t* src, std::size_t count, std::uint8_t planes,
                            const GraphicsController& gc, bool chain4) {
  if (count == 0) return;
  const std::uint32_t reached = plane_bytes(planes);
  const std::uint32_t forced = plane_bytes(gc.enable_set_reset());
  const std::uint32_t set_bytes = plane_bytes(gc.set_reset()) & forced;
  // One cell: the four planes of a plane address; `data` holds the CPU
  // byte in each plane's byte, `mask` the planes the write reaches. A cell
  // that changes marks its block with the run's stamp.
  const std::uint64_t run_stamp = stamp_ + 1;
  bool changed = false;
  auto put = [&](std::uint32_t cell_address, std::uint32_t data, std::uint32_t mask) {
    cell_address &= kPlaneBytes - 1;
    std::uint8_t* cell = &bytes_[cell_address * 4];
    std::uint32_t old;
    std::memcpy(&old, cell, 4);
    const std::uint32_t merged = (old & ~mask) | (((data & ~forced) | set_bytes) & mask);
    if (merged == old) return;
    std::memcpy(cell, &merged, 4);
    block_stamp_[cell_address >> kBlockShift] = run_stamp;
    changed = true;
  };
  std::size_t i = 0;
  if (!chain4) {
    for (; i < count; ++i) put(address + static_cast<std::uint32_t>(i), src[i] * kAllBytes, reached);
  } else {
    // Four consecutive CPU addresses from a multiple of 4 fill one cell,
    // byte p of the run going to plane p.
    std::uint32_t a = address;
    for (; i < count && (a & 3) != 0; ++i, ++a) put(a & ~3u, src[i] * kAllBytes, reached & (0xFFu << (8 * (a & 3))));
    for (; i + 4 <= count; i += 4, a += 4) {
      std::uint32_t data;
      std::memcpy(&data, src + i, 4);
      put(a, data, reached);
    }
    for (; i < count; ++i, ++a) put(a & ~3u, src[i] * kAllBytes, reached & (0xFFu << (8 * (a & 3))));
  }
  if (changed) stamp_ = run_stamp;
}

bool VideoMemory::changed_since(std::uint64_t since, std::uint32_t first, std::uint32_t span) const {
  first &= kPlaneBytes - 1;
  const std::uint32_t last = first + span;
  const std::uint32_t end_block = last < kPlaneBytes ? last >> kBlockShift : kBlocks - 1;
  for (std::uint32_t b = first >> kBlockShift; b <= end_block; ++b)
    if (block_stamp_[b] > since) return true;
  if (last >= kPlaneBytes)
    for (std::uint32_t b = 0; b <= ((last & (kPlaneBytes - 1)) >> kBlockShift); ++b)
      if (block_stamp_[b] > since) return true;
  return false;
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
