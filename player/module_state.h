// The four-channel module as the engine reads it: its header, order list and
// patterns, and its instruments in card memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "assets/music/module_image.h"

inline constexpr std::size_t kModuleHeaderBytes = 1084;
inline constexpr std::size_t kPatternBytes = 1024;
inline constexpr int kInstruments = 31;

struct Instrument {
  std::uint32_t start_address;  // card address of the first sample byte (0 when empty)
  std::uint16_t length;         // bytes (0 when empty)
  std::uint8_t volume;          // header volume as stored, 0..64
  std::uint8_t finetune;        // header finetune as stored, 0..15
  std::uint16_t loop_start;     // bytes
  std::uint16_t loop_length;    // bytes, ending at the last sample byte at most
};

// Instrument byte counts are 16-bit: longer instruments keep their first
// 65,534 bytes.
inline constexpr std::uint32_t kMaxInstrumentBytes = 0xFFFE;

inline constexpr std::array<std::uint8_t, 4> PanTable = {6, 8, 8, 6};

struct ModuleState {
  std::array<std::uint8_t, kModuleHeaderBytes> ModuleHeader{};
  std::uint8_t song_length = 0;
  std::uint8_t restart_position = 0;
  std::array<std::uint8_t, 128> OrderList{};
  std::uint8_t* PatternBlock = nullptr;  // taken from the pools before the mark
  std::uint32_t pattern_count = 0;       // patterns in PatternBlock
  std::array<Instrument, kInstruments> InstrumentTable{};
  std::uint16_t channel_count = 4;
  std::uint16_t master_volume = 54;
  std::uint32_t card_memory_top = 0;     // first free card address
  bool delta_samples = true;             // samples stored as differences (the show's own module)

  // The module bytes load_module reads (see use_module).
  const std::uint8_t* source_bytes = ModuleImage;
  std::size_t source_size = ModuleImageSize;
  // The stored samples are decoded in this copy, so the module itself stays
  // intact and can be loaded again.
  std::array<std::uint8_t, kMaxInstrumentBytes> SampleScratch{};
};
