// The four-channel module: its header, order list and patterns as the
// engine reads them, and its instruments uploaded to card memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

extern std::array<std::uint8_t, kModuleHeaderBytes> ModuleHeader;
extern std::uint8_t song_length;
extern std::uint8_t restart_position;
extern std::array<std::uint8_t, 128> OrderList;
extern std::uint8_t* PatternBlock;
extern std::uint32_t pattern_count;  // patterns in PatternBlock
extern std::array<Instrument, kInstruments> InstrumentTable;
extern std::uint16_t channel_count;
extern std::uint16_t master_volume;
extern std::uint32_t card_memory_top;
extern const std::array<std::uint8_t, 4> PanTable;

// The module bytes load_module reads: the embedded ModuleImage unless a
// host chose another (the bytes must outlive playback). Bytes past `size`
// read as zero.
void use_module(const std::uint8_t* bytes, std::size_t size);

// Resets the card, builds the structures above and uploads the samples.
void load_module();
// Delta-decodes `count` bytes at `source` in place and writes them to card
// memory from `card_address` upward.
void upload_sample(std::uint8_t* source, std::uint32_t card_address, std::uint32_t count);
