// The playback engine's state: the four channels and the position in the song.
#pragma once

#include <array>
#include <cstdint>

struct VoiceState {
  std::uint32_t start_address;    // card address of the instrument's first byte
  std::uint16_t frequency;        // card frequency value written every tick
  std::uint16_t volume;           // 0..63
  std::uint16_t previous_volume;  // volume before the last processed tick
  std::uint16_t finetune_offset;  // start of the finetune row in PeriodTable
  std::uint16_t loop_start;       // bytes
  std::uint16_t loop_length;      // bytes
  std::uint16_t end_offset;       // bytes from start_address to the end address
  std::uint16_t period;           // 0 before the first note and after a cut
  std::uint8_t command;           // 0..15
  std::uint8_t parameter;
  std::uint8_t vibrato_position;
  std::uint8_t vibrato_depth;     // 0..15
  std::uint8_t vibrato_speed;     // speed x 16
  std::uint16_t porta_target;     // also the period a delayed note starts with
  std::uint8_t porta_speed;
  std::uint16_t row_tick;         // 0 on the row's first tick
  std::uint8_t instrument;        // 0..31, 0 = none yet
  std::uint8_t previous_instrument;
  std::array<std::uint16_t, 3> arpeggio_periods;
  std::uint16_t arpeggio_step;    // 0, 1, 2
  std::uint16_t trigger;          // 0 nothing, 1 instrument cell without a restart, 2 restart
  std::uint16_t loop_mode;        // voice control: 0 once, 8 loop
  std::uint16_t sample_offset;    // byte offset to (re)start at, 0 = none
};

inline constexpr int kChannels = 4;
inline constexpr std::uint8_t kTriggerNone = 0;
inline constexpr std::uint8_t kTriggerInstrument = 1;
inline constexpr std::uint8_t kTriggerRestart = 2;

// The song's progress and the four channels.
struct EngineState {
  std::array<VoiceState, kChannels> Voices{};
  std::uint16_t ticks_per_row = 6;
  std::uint16_t tick_countdown = 1;     // ticks left in the row
  std::uint16_t current_row = 64;       // 64: the next tick starts the next order
  std::uint16_t order_position = 0;     // next entry of OrderList
  std::uint16_t break_row = 0;          // row the next pattern starts at
  std::uint8_t* row_pointer = nullptr;  // next row's cells in PatternBlock
  std::uint16_t channel_mask = 0x00FF;  // bit n clear: channel n is heard at volume 0
  // The last row read, for a host that follows the song (tessera-modplay).
  std::uint32_t rows_read = 0;
  std::uint16_t row_order = 0;          // its entry of OrderList
  std::uint16_t row_number = 0;         // 0..63
};
