// Display memory: four 64 KB planes and the four latches, reached by the
// CPU through the sequencer's map mask and the graphics controller's read
// and write logic.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

struct GraphicsController;
struct Sequencer;

class VideoMemory {
 public:
  static constexpr std::uint32_t kPlaneBytes = 0x10000;

  // A CPU write/read at plane address `address` (already decoded from the
  // window); `planes` is the set of planes the access reaches.
  void write(std::uint32_t address, std::uint8_t value, std::uint8_t planes, const GraphicsController& gc);
  std::uint8_t read(std::uint32_t address, const GraphicsController& gc);
  // Chain-4: one plane, picked by the CPU address.
  void write_plane(int plane, std::uint32_t address, std::uint8_t value, const GraphicsController& gc);
  std::uint8_t read_plane(int plane, std::uint32_t address);

  // `count` CPU writes to consecutive addresses from `address` while the
  // graphics controller writes whole bytes (gc.writes_whole_bytes()): each
  // plane gets its byte of `src` or what set/reset forces. Chain-4 picks each
  // byte's plane from its address. No latch plays a part, so runs are stored
  // a cell at a time.
  void write_run(std::uint32_t address, const std::uint8_t* src, std::size_t count, std::uint8_t planes,
                 const GraphicsController& gc, bool chain4);

  // Stores a byte in one plane, bypassing the write logic.
  void poke(int plane, std::uint32_t address, std::uint8_t value) {
    std::uint8_t& byte = bytes_[(address & (kPlaneBytes - 1)) * 4 + plane];
    if (byte != value) touch(address);
    byte = value;
  }
  // Stores a byte in every plane of `planes`, bypassing the write logic.
  void poke_planes(std::uint32_t address, std::uint8_t value, std::uint8_t planes) {
    store(address, value * 0x01010101u, planes);
  }
  std::uint8_t plane_byte(int plane, std::uint32_t address) const {
    return bytes_[(address & (kPlaneBytes - 1)) * 4 + plane];
  }
  // All four planes of one address, plane p in byte p.
  const std::uint8_t* quad(std::uint32_t address) const { return &bytes_[(address & (kPlaneBytes - 1)) * 4]; }
  std::uint32_t latches() const { return latches_; }
  void clear() {
    bytes_.fill(0);
    touch_all();
  }

  // Change stamps: every store that changes a byte marks its block of
  // addresses with a new stamp, so a reader that noted `stamp()` can tell
  // whether a range of addresses changed since.
  static constexpr int kBlockShift = 7;
  static constexpr std::uint32_t kBlockBytes = 1u << kBlockShift;
  static constexpr std::uint32_t kBlocks = kPlaneBytes >> kBlockShift;
  std::uint64_t stamp() const { return stamp_; }
  // Whether the block of `address` changed after stamp `since`.
  bool block_changed_since(std::uint32_t address, std::uint64_t since) const {
    return block_stamp_[(address & (kPlaneBytes - 1)) >> kBlockShift] > since;
  }

 private:
  std::uint32_t combine(std::uint8_t value, const GraphicsController& gc) const;
  void store(std::uint32_t address, std::uint32_t data, std::uint8_t planes);
  void load_latches(std::uint32_t address);
  void touch(std::uint32_t address) { block_stamp_[(address & (kPlaneBytes - 1)) >> kBlockShift] = ++stamp_; }
  void touch_all() { block_stamp_.fill(++stamp_); }

  // Plane-interleaved: address a of plane p is byte 4a + p, so one 32-bit
  // load fetches what the four planes hold at an address.
  std::array<std::uint8_t, kPlaneBytes * 4> bytes_{};
  std::uint32_t latches_ = 0;
  std::uint64_t stamp_ = 1;
  std::array<std::uint64_t, kBlocks> block_stamp_{};
};

}  // namespace pc
