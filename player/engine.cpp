/*
 * Plays one song tick per call of player_tick. It acknowledges the interrupt, re-arms the card's
 * timer 2, and writes the voice state the previous tick computed to the card; only then does
 * process_tick read the song, so each row is heard one tick after it is read. The Voices array is
 * the handoff: row_tick and later_tick fill it, and fade_restarting_voices and apply_voices turn
 * it into register writes and clear its one-shot fields. Every register write follows a
 * select_voice, since voice registers act on the selected voice.
 */
#include "player/engine.h"

#include <algorithm>

#include "platform/pic.h"
#include "player/card/registers.h"
#include "player/commands.h"
#include "player/driver.h"
#include "player/module.h"
#include "player/player.h"
#include "player/tables.h"

namespace {

using namespace pc::card_reg;
constexpr std::uint8_t kReadCurrentHigh = kRead | kCurrentAddress;
constexpr std::uint8_t kReadCurrentLow = kRead | (kCurrentAddress + 1);
constexpr std::uint8_t kRampUp = 0x00;

// With master_volume 54, volume 63 gives index (63 × 54 + 32) / 64 = 53, which is level 0xFA80.
std::uint16_t level_of(const Player& p, int volume) { return LevelTable[scaled_volume(p, volume)]; }

// A ramp from level `from` toward `to`, bounds in upper 8 bits.
void start_ramp(Player& p, std::uint16_t from, std::uint16_t to) {
  // The ramp is stopped before its bounds change, and start is always the lower bound, with the
  // control write setting the direction. From 0xFA80 to 0x0E00 this sets start 0x0E, end 0xFA and
  // a downward ramp.
  write_register8(p, kRampControl, kStop);
  write_register8(p, kRampStart, static_cast<std::uint8_t>(std::min(from, to) >> 8));
  write_register8(p, kRampEnd, static_cast<std::uint8_t>(std::max(from, to) >> 8));
  write_register8(p, kRampControl, from >= to ? kRampDown : kRampUp);
}

bool restarts(const VoiceState& v) {
  return v.trigger == kTriggerRestart || (v.trigger == kTriggerInstrument && v.instrument != v.previous_instrument) ||
         (v.trigger == kTriggerNone && v.sample_offset != 0);
}

// The voice's current position as 16 bits of its card address.
std::uint16_t current_position(Player& p) {
  const std::uint16_t high = read_register16(p, kReadCurrentHigh);
  const std::uint16_t low = read_register16(p, kReadCurrentLow);
  // The high register's bits go above bit 6, and bits 9..15 of the low register fill bits 0..6.
  // The result is cut to 16 bits, so it is only compared with a start address cut the same way.
  return static_cast<std::uint16_t>((high << 7) | ((low >> 9) & 0x7F));
}

void set_sample_bounds(Player& p, const VoiceState& v) {
  write_address(p, kEndAddress, v.start_address + v.end_offset);
  write_address(p, kLoopStart, v.start_address + v.loop_start);
}

// An instrument cell without a note: the new instrument plays on from the
// byte offset the old one had reached. The voice is held while its three
// addresses change: a running voice could otherwise meet the old end address
// between the writes, stop there and restart in the wrong sample.
void swap_instrument(Player& p, VoiceState& v) {
  std::uint16_t offset = 0;
  // With no previous instrument there is nothing to measure against: offset 0.
  if (v.previous_instrument >= 1 && v.previous_instrument <= kInstruments && v.end_offset > 0) {
    const auto previous_start = static_cast<std::uint16_t>(p.module.InstrumentTable[v.previous_instrument - 1].start_address);
    // Both sides are 16-bit, so the difference wraps across a 64K boundary: start 0x12000 and
    // position 0x12345 read as 0x2000 and 0x2345, giving offset 0x345.
    offset = static_cast<std::uint16_t>(current_position(p) - previous_start);
    // Keeps the new instrument inside its data: with end_offset 1000, a measured 1500 becomes 999.
    if (offset >= v.end_offset) offset = static_cast<std::uint16_t>(v.end_offset - 1);
  }
  if (v.sample_offset == 0) v.sample_offset = offset;
  write_register8(p, kVoiceControl, kStop);
  write_address(p, kCurrentAddress, v.start_address + v.sample_offset);
  voice_delay(p);
  set_sample_bounds(p, v);
  write_register8(p, kVoiceControl, static_cast<std::uint8_t>(v.loop_mode));
  voice_delay(p);
}

void apply_voice(Player& p, VoiceState& v, int channel) {
  // A restart leaves the voice stopped at its new position, and apply_voices starts it in its
  // second pass; bounds are rewritten only when the instrument changed.
  if (v.trigger == kTriggerRestart) {
    write_register8(p, kVoiceControl, kStop);
    voice_delay(p);
    write_address(p, kCurrentAddress, v.start_address + v.sample_offset);
    voice_delay(p);
    if (v.instrument != v.previous_instrument) {
      set_sample_bounds(p, v);
      write_register8(p, kVoiceControl, kStop);
    }
  } else if (v.trigger == kTriggerInstrument) {
    if (v.instrument != v.previous_instrument) swap_instrument(p, v);
  } else if (v.sample_offset != 0) {
    write_address(p, kCurrentAddress, v.start_address + v.sample_offset);
    voice_delay(p);
  }
  // A channel whose channel_mask bit is clear keeps running but goes to the level of volume 0.
  const int target = (p.engine.channel_mask >> channel) & 1 ? v.volume : 0;
  const std::uint16_t from = level_of(p, v.previous_volume), to = level_of(p, target);
  // Ramp bounds hold only upper bytes, so levels sharing one (0xF100 and 0xF180) cannot be spanned
  // by a ramp, and the level is written directly.
  if ((from >> 8) == (to >> 8)) {
    write_register8(p, kRampControl, kStop);
    write_register16(p, kLevel, to);
  } else {
    start_ramp(p, from, to);
  }
  write_register16(p, kFrequency, v.frequency);
}

}  // namespace

// Clamps to 0..63, scales by master_volume / 64 and rounds to nearest: 40 with master 54 gives
// (2160 + 32) / 64 = 34.
int scaled_volume(const Player& p, int volume) { return (std::clamp(volume, 0, 63) * p.module.master_volume + 32) / 64; }

void player_tick(Player& p) {
  // The interrupt return restores the flags the call found.
  const bool interrupts_were_on = p.machine.interrupts_enabled();
  if (p.tick_observer) p.tick_observer();
  // Both controllers are acknowledged, secondary first, before interrupts are enabled, so other
  // lines can be served during the long tick.
  if (p.driver.eoi_to_secondary) p.machine.out_byte(pc::PicPair::kSecondaryCommand, pc::PicPair::kEndOfInterrupt);
  p.machine.out_byte(pc::PicPair::kPrimaryCommand, pc::PicPair::kEndOfInterrupt);
  p.machine.enable_interrupts();
  write_register8(p, kTimerControl, 0x00);
  write_register8(p, kTimerControl, kTimer2Interrupt);
  p.song_position += 1;
  p.song_position_ns = p.machine.now();
  // The fade must read previous_volume before apply_voices does, and process_tick runs last so its
  // results wait for the next tick's writes.
  fade_restarting_voices(p);
  apply_voices(p);
  process_tick(p);
  // Restores the register a card memory upload had selected, since this tick's writes changed the
  // selection under it.
  p.machine.out_byte(p.driver.register_select_port, p.driver.register_shadow);
  if (!interrupts_were_on) p.machine.disable_interrupts();
}

void fade_restarting_voices(Player& p) {
  for (int n = 0; n < kChannels; ++n) {
    VoiceState& v = p.engine.Voices[n];
    if (!restarts(v)) continue;
    select_voice(p, n);
    const std::uint16_t level = level_of(p, v.previous_volume);
    // Zero makes apply_voice's ramp for this voice begin at the bottom level.
    v.previous_volume = 0;
    start_ramp(p, level, LevelTable[0]);
  }
}

void apply_voices(Player& p) {
  for (int n = 0; n < kChannels; ++n) {
    select_voice(p, n);
    apply_voice(p, p.engine.Voices[n], n);
  }
  // The restarted voices start together.
  for (int n = 0; n < kChannels; ++n) {
    VoiceState& v = p.engine.Voices[n];
    if (v.trigger == kTriggerRestart) {
      select_voice(p, n);
      write_register8(p, kVoiceControl, static_cast<std::uint8_t>(v.loop_mode));
      voice_delay(p);
    }
    // Cleared for every voice, so a trigger or offset acts on one tick only.
    v.trigger = kTriggerNone;
    v.sample_offset = 0;
  }
}

void process_tick(Player& p) {
  // The countdown starts at 1 and current_row at 64, so the first call reads row 0 of the first
  // order at once.
  if (--p.engine.tick_countdown != 0) {
    for (VoiceState& v : p.engine.Voices) later_tick(v);
    return;
  }
  p.engine.tick_countdown = p.engine.ticks_per_row;
  // An order_position past song_length or the 128-entry list goes back to restart_position when
  // that is below 0x78, else to order 0.
  if (p.engine.current_row >= 64) {
    if (p.engine.order_position >= p.module.song_length || p.engine.order_position >= p.module.OrderList.size()) {
      p.engine.order_position = p.module.restart_position < 0x78 ? p.module.restart_position : 0;
    }
    // With order entry 3 and break_row 10, the row pointer lands 3 × 1024 + 10 × 16 = 3232 bytes
    // into PatternBlock.
    p.engine.row_pointer = p.module.PatternBlock + p.module.OrderList[p.engine.order_position] * kPatternBytes + p.engine.break_row * 16u;
    p.engine.current_row = p.engine.break_row;
    p.engine.break_row = 0;
    p.engine.order_position += 1;
  }
  p.engine.rows_read += 1;
  p.engine.row_order = static_cast<std::uint16_t>(p.engine.order_position - 1);
  p.engine.row_number = p.engine.current_row;
  for (int n = 0; n < kChannels; ++n) row_tick(p, p.engine.Voices[n], p.engine.row_pointer + 4 * n);
  p.engine.current_row += 1;
  p.engine.row_pointer += 16;
}
