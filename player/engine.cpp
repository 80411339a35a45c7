#include "player/engine.h"

#include <algorithm>

#include "platform/io.h"
#include "platform/machine.h"
#include "player/card/registers.h"
#include "player/commands.h"
#include "player/control.h"
#include "player/driver.h"
#include "player/module.h"
#include "player/tables.h"

std::array<VoiceState, kChannels> Voices{};
std::uint16_t ticks_per_row = 6;
std::uint16_t tick_countdown = 1;
std::uint16_t current_row = 64;
std::uint16_t order_position = 0;
std::uint16_t break_row = 0;
std::uint8_t* row_pointer = nullptr;
std::uint16_t channel_mask = 0x00FF;

namespace {

constexpr std::uint16_t kPrimaryCommand = 0x20;
constexpr std::uint16_t kSecondaryCommand = 0xA0;
constexpr std::uint8_t kEndOfInterrupt = 0x20;

using namespace pc::card_reg;
constexpr std::uint8_t kReadCurrentHigh = kRead | kCurrentAddress;
constexpr std::uint8_t kReadCurrentLow = kRead | (kCurrentAddress + 1);
constexpr std::uint8_t kRampUp = 0x00;

std::uint16_t level_of(int volume) { return LevelTable[scaled_volume(volume)]; }

// A ramp from level `from` toward `to`, bounds in upper 8 bits.
void start_ramp(std::uint16_t from, std::uint16_t to) {
  write_register8(kRampControl, kStop);
  write_register8(kRampStart, static_cast<std::uint8_t>(std::min(from, to) >> 8));
  write_register8(kRampEnd, static_cast<std::uint8_t>(std::max(from, to) >> 8));
  write_register8(kRampControl, from >= to ? kRampDown : kRampUp);
}

bool restarts(const VoiceState& v) {
  return v.trigger == kTriggerRestart || (v.trigger == kTriggerInstrument && v.instrument != v.previous_instrument) ||
         (v.trigger == kTriggerNone && v.sample_offset != 0);
}

// The voice's current position as 16 bits of its card address.
std::uint16_t current_position() {
  const std::uint16_t high = read_register16(kReadCurrentHigh);
  const std::uint16_t low = read_register16(kReadCurrentLow);
  return static_cast<std::uint16_t>((high << 7) | ((low >> 9) & 0x7F));
}

void set_sample_bounds(const VoiceState& v) {
  write_address(kEndAddress, v.start_address + v.end_offset);
  write_address(kLoopStart, v.start_address + v.loop_start);
}

// An instrument cell without a note: the new instrument plays on from the
// byte offset the old one had reached. The voice is held while its three
// addresses change: a running voice could otherwise meet the old end address
// between the writes, stop there and restart in the wrong sample.
void swap_instrument(VoiceState& v) {
  std::uint16_t offset = 0;
  // With no previous instrument there is nothing to measure against: offset 0.
  if (v.previous_instrument >= 1 && v.previous_instrument <= kInstruments && v.end_offset > 0) {
    const auto previous_start = static_cast<std::uint16_t>(InstrumentTable[v.previous_instrument - 1].start_address);
    offset = static_cast<std::uint16_t>(current_position() - previous_start);
    if (offset >= v.end_offset) offset = static_cast<std::uint16_t>(v.end_offset - 1);
  }
  if (v.sample_offset == 0) v.sample_offset = offset;
  write_register8(kVoiceControl, kStop);
  write_address(kCurrentAddress, v.start_address + v.sample_offset);
  voice_delay();
  set_sample_bounds(v);
  write_register8(kVoiceControl, static_cast<std::uint8_t>(v.loop_mode));
  voice_delay();
}

void apply_voice(VoiceState& v, int channel) {
  if (v.trigger == kTriggerRestart) {
    write_register8(kVoiceControl, kStop);
    voice_delay();
    write_address(kCurrentAddress, v.start_address + v.sample_offset);
    voice_delay();
    if (v.instrument != v.previous_instrument) {
      set_sample_bounds(v);
      write_register8(kVoiceControl, kStop);
    }
  } else if (v.trigger == kTriggerInstrument) {
    if (v.instrument != v.previous_instrument) swap_instrument(v);
  } else if (v.sample_offset != 0) {
    write_address(kCurrentAddress, v.start_address + v.sample_offset);
    voice_delay();
  }
  const int target = (channel_mask >> channel) & 1 ? v.volume : 0;
  const std::uint16_t from = level_of(v.previous_volume), to = level_of(target);
  if ((from >> 8) == (to >> 8)) {
    write_register8(kRampControl, kStop);
    write_register16(kLevel, to);
  } else {
    start_ramp(from, to);
  }
  write_register16(kFrequency, v.frequency);
}

}  // namespace

int scaled_volume(int volume) { return (std::clamp(volume, 0, 63) * master_volume + 32) / 64; }

void player_tick() {
  // The interrupt return restores the flags the call found.
  const bool interrupts_were_on = pc::machine().interrupts_enabled();
  if (eoi_to_secondary) pc::out_byte(kSecondaryCommand, kEndOfInterrupt);
  pc::out_byte(kPrimaryCommand, kEndOfInterrupt);
  pc::enable_interrupts();
  write_register8(kTimerControl, 0x00);
  write_register8(kTimerControl, kTimer2Interrupt);
  song_position += 1;
  fade_restarting_voices();
  apply_voices();
  process_tick();
  pc::out_byte(register_select_port, register_shadow);
  if (!interrupts_were_on) pc::disable_interrupts();
}

void fade_restarting_voices() {
  for (int n = 0; n < kChannels; ++n) {
    VoiceState& v = Voices[n];
    if (!restarts(v)) continue;
    select_voice(n);
    const std::uint16_t level = level_of(v.previous_volume);
    v.previous_volume = 0;
    start_ramp(level, LevelTable[0]);
  }
}

void apply_voices() {
  for (int n = 0; n < kChannels; ++n) {
    select_voice(n);
    apply_voice(Voices[n], n);
  }
  // The restarted voices start together.
  for (int n = 0; n < kChannels; ++n) {
    VoiceState& v = Voices[n];
    if (v.trigger == kTriggerRestart) {
      select_voice(n);
      write_register8(kVoiceControl, static_cast<std::uint8_t>(v.loop_mode));
      voice_delay();
    }
    v.trigger = kTriggerNone;
    v.sample_offset = 0;
  }
}

void process_tick() {
  if (--tick_countdown != 0) {
    for (VoiceState& v : Voices) later_tick(v);
    return;
  }
  tick_countdown = ticks_per_row;
  if (current_row >= 64) {
    if (order_position >= song_length || order_position >= OrderList.size()) {
      order_position = restart_position < 0x78 ? restart_position : 0;
    }
    row_pointer = PatternBlock + OrderList[order_position] * kPatternBytes + break_row * 16u;
    current_row = break_row;
    break_row = 0;
    order_position += 1;
  }
  for (int n = 0; n < kChannels; ++n) row_tick(Voices[n], row_pointer + 4 * n);
  current_row += 1;
  row_pointer += 16;
}

void reset_engine_state() {
  Voices = {};
  ticks_per_row = 6;
  tick_countdown = 1;
  current_row = 64;
  order_position = 0;
  break_row = 0;
  row_pointer = nullptr;
  channel_mask = 0x00FF;
}
