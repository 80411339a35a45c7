/*
 * Runs one channel's share of each tick. row_tick decodes the channel's 4-byte cell, takes its
 * instrument and note into the VoiceState and runs the command's first-tick action; later_tick
 * then runs the continuous effect on each remaining tick of the row. The two share state only
 * through VoiceState: row_tick stores command and parameter (which first_tick may rewrite to a
 * remembered speed or depth), and later_tick reads them back while counting row_tick up from 0.
 * Pitch is held as a period clamped to the channel's finetune row of PeriodTable, the sounding
 * frequency comes from it through frequency_of, and volume stays within 0..63.
 */
#include "player/commands.h"

#include <algorithm>

#include "player/module_state.h"
#include "player/player.h"
#include "player/tables.h"

namespace {

constexpr std::uint8_t kArpeggio = 0x0;
constexpr std::uint8_t kPortaUp = 0x1;
constexpr std::uint8_t kPortaDown = 0x2;
constexpr std::uint8_t kTonePorta = 0x3;
constexpr std::uint8_t kVibrato = 0x4;
constexpr std::uint8_t kTonePortaSlide = 0x5;
constexpr std::uint8_t kVibratoSlide = 0x6;
constexpr std::uint8_t kSampleOffset = 0x9;
constexpr std::uint8_t kVolumeSlide = 0xA;
constexpr std::uint8_t kPositionJump = 0xB;
constexpr std::uint8_t kSetVolume = 0xC;
constexpr std::uint8_t kPatternBreak = 0xD;
constexpr std::uint8_t kExtended = 0xE;
constexpr std::uint8_t kSetSpeed = 0xF;

constexpr std::uint8_t kFinePortaUp = 0x1;
constexpr std::uint8_t kFinePortaDown = 0x2;
constexpr std::uint8_t kRetrigger = 0x9;
constexpr std::uint8_t kFineVolumeUp = 0xA;
constexpr std::uint8_t kFineVolumeDown = 0xB;
constexpr std::uint8_t kNoteCut = 0xC;
constexpr std::uint8_t kNoteDelay = 0xD;

constexpr int kMaxVolume = 63;

struct Cell {
  std::uint8_t instrument;
  std::uint16_t period;
  std::uint8_t command;
  std::uint8_t parameter;
};

// The instrument takes its high nibble from byte 0 and its low nibble from byte 2's high nibble;
// the period is byte 0's low nibble over byte 1. Example: bytes 0x11 0xAC 0x3A 0x05 give
// instrument 0x13, period 0x1AC, command 0xA, parameter 0x05.
Cell decode(const std::uint8_t* c) {
  return {static_cast<std::uint8_t>((c[0] & 0xF0) | (c[2] >> 4)), static_cast<std::uint16_t>((c[0] & 0x0F) << 8 | c[1]),
          static_cast<std::uint8_t>(c[2] & 0x0F), c[3]};
}

// Period j of the channel's finetune row (0 lowest note .. 35 highest).
std::uint16_t note_period(const VoiceState& v, int j) { return PeriodTable[v.finetune_offset + std::clamp(j, 0, kNotes - 1)]; }
// The lowest note has the largest period, so lowest() is the upper clamp of a period and highest()
// the lower one.
std::uint16_t lowest(const VoiceState& v) { return note_period(v, 0); }
std::uint16_t highest(const VoiceState& v) { return note_period(v, kNotes - 1); }

void sound_period(VoiceState& v) { v.frequency = frequency_of(v.period); }

// `number` is 1-based; row_tick passes only 1..kInstruments. The finetune's low 4 bits times
// kNotes pick the channel's row in PeriodTable.
void take_instrument(Player& p, VoiceState& v, int number) {
  const Instrument& in = p.module.InstrumentTable[number - 1];
  v.previous_instrument = v.instrument;
  v.instrument = static_cast<std::uint8_t>(number);
  v.volume = std::min<std::uint16_t>(in.volume, kMaxVolume);
  v.trigger = kTriggerInstrument;
  v.start_address = in.start_address;
  v.end_offset = in.length;
  v.loop_start = in.loop_start;
  v.loop_length = in.loop_length;
  v.finetune_offset = static_cast<std::uint16_t>((in.finetune & 15) * kNotes);
  v.loop_mode = 0;
  // A loop length of 0..2 means no loop. A longer loop sets loop_mode 8 and, when it fits inside
  // the sample, ends the sample at the loop's end; a loop running past the sample keeps the full
  // length.
  if (v.loop_length > 2) {
    v.loop_mode = 8;
    if (v.loop_start + v.loop_length <= in.length) v.end_offset = static_cast<std::uint16_t>(v.loop_start + v.loop_length);
  }
}

// Only ED with a nonzero delay counts; ED0 plays the note at once.
bool is_delayed_note(const Cell& c) { return c.command == kExtended && (c.parameter >> 4) == kNoteDelay && (c.parameter & 15) != 0; }

// The cell's period is mapped to a note index and back through the channel's finetune row, so the
// target always lies on that row. Tone portamento (3 and 5) only sets the target and keeps the
// current pitch and trigger; a delayed note clears the trigger and waits for later_tick_extended
// to start it.
void take_note(VoiceState& v, const Cell& c) {
  v.porta_target = note_period(v, note_of_period(c.period));
  if (c.command == kTonePorta || c.command == kTonePortaSlide) return;
  if (is_delayed_note(c)) {
    v.trigger = kTriggerNone;
    return;
  }
  v.trigger = kTriggerRestart;
  v.vibrato_position = 0;
  v.period = v.porta_target;
  sound_period(v);
}

// The sum is clamped in int, so a slide below 0 stops at 0 instead of wrapping the unsigned
// volume.
void slide_volume(VoiceState& v, int delta) { v.volume = static_cast<std::uint16_t>(std::clamp(int{v.volume} + delta, 0, kMaxVolume)); }

// Steps toward porta_target without passing it: period 400, target 380, speed 8 gives 392, 384,
// 380, then no change.
void tone_portamento(VoiceState& v, int speed) {
  if (v.period < v.porta_target) {
    v.period = static_cast<std::uint16_t>(std::min(v.period + speed, int{v.porta_target}));
  } else if (v.period > v.porta_target) {
    v.period = static_cast<std::uint16_t>(std::max(v.period - speed, int{v.porta_target}));
  }
  sound_period(v);
}

// The position gains 4 times the speed nibble per tick and wraps at 256; below 128 the period is
// lowered, from 128 up it is raised. With speed nibble 4 the position gains 16 and a cycle takes
// 16 ticks. Only the frequency moves; the stored period stays as it was.
void vibrato(VoiceState& v) {
  v.vibrato_position = static_cast<std::uint8_t>(v.vibrato_position + 4 * (v.vibrato_speed >> 4));
  const int delta = VibratoTable[(v.vibrato_position / 4) & 31] * v.vibrato_depth / 128;
  const int heard = v.vibrato_position < 128 ? v.period - delta : v.period + delta;
  v.frequency = frequency_of(static_cast<std::uint16_t>(std::clamp(heard, int{highest(v)}, int{lowest(v)})));
}

// Fine slides act once, on the row's first tick, by the low nibble.
void first_tick_extended(VoiceState& v, int sub, int x) {
  switch (sub) {
    case kFinePortaUp:
      // On period 0 (no note, or after a cut) there is nothing to slide.
      if (v.period != 0) v.period = static_cast<std::uint16_t>(std::max(v.period - x, int{highest(v)}));
      break;
    case kFinePortaDown: v.period = static_cast<std::uint16_t>(std::min(v.period + x, int{lowest(v)})); break;
    case kFineVolumeUp: slide_volume(v, x); break;
    case kFineVolumeDown: slide_volume(v, -x); break;
    default: break;
  }
}

// Runs once per row after the cell is taken; some cases rewrite v.parameter so later_tick sees the
// remembered value.
void first_tick(Player& p, VoiceState& v) {
  const int xx = v.parameter, x = xx >> 4, y = xx & 15;
  switch (v.command) {
    // Precomputes base note, base + x and base + y semitones; note_period clamps past the row's
    // last note. later_tick cycles through them by arpeggio_step.
    case kArpeggio: {
      const int j = note_of_period(v.period);
      v.arpeggio_periods = {note_period(v, j), note_period(v, j + x), note_period(v, j + y)};
      break;
    }
    // Parameter 0 reuses the last speed; the speed is written back to the parameter because
    // later_tick passes the parameter to tone_portamento.
    case kTonePorta: {
      const int speed = xx != 0 ? xx : v.porta_speed;
      v.porta_speed = static_cast<std::uint8_t>(speed);
      v.parameter = static_cast<std::uint8_t>(speed);
      break;
    }
    // Zero nibbles keep the previous depth or speed; the speed is kept in the high nibble so the
    // rebuilt parameter has the cell's layout.
    case kVibrato:
      if (y != 0) v.vibrato_depth = static_cast<std::uint8_t>(y);
      if (x != 0) v.vibrato_speed = static_cast<std::uint8_t>(x * 16);
      v.parameter = static_cast<std::uint8_t>(v.vibrato_speed | v.vibrato_depth);
      break;
    // The offset is xx * 256 bytes capped to the last byte: xx 0x40 on a 0x3000-byte sample gives
    // 0x4000, capped to 0x2FFF. xx 0 keeps the previous offset.
    case kSampleOffset:
      // Without data (end offset 0) there is no byte to start at.
      if (xx != 0 && v.end_offset != 0) v.sample_offset = static_cast<std::uint16_t>(std::min(xx * 256, v.end_offset - 1));
      break;
    case kPositionJump:
      p.engine.current_row = 63;
      p.engine.order_position = static_cast<std::uint16_t>(xx);
      break;
    case kSetVolume: v.volume = static_cast<std::uint16_t>(std::min(xx, kMaxVolume)); break;
    // The parameter holds two decimal digits as hex nibbles, so 0x25 gives row 25; a low nibble
    // above 9 still counts in full, so 0x1F gives 25.
    case kPatternBreak: {
      p.engine.current_row = 63;
      const int digits = std::min(xx, 0x63);
      // D5E and D5F would start past the pattern's last row: row 63 instead.
      p.engine.break_row = static_cast<std::uint16_t>(std::min((digits >> 4) * 10 + (digits & 15), 63));
      break;
    }
    case kExtended: first_tick_extended(v, x, y); break;
    // 0 and values from 32 up change nothing.
    case kSetSpeed:
      if (xx >= 1 && xx <= 31) p.engine.ticks_per_row = p.engine.tick_countdown = static_cast<std::uint16_t>(xx);
      break;
    default: break;
  }
}

// Retrigger, cut and delay fire when the row's tick count equals the low nibble, so a nibble of 0
// never fires. Retrigger resets row_tick to 0, so it fires again every x ticks.
void later_tick_extended(VoiceState& v, int sub, int x) {
  if (x == 0 || v.row_tick != x) return;
  switch (sub) {
    case kRetrigger:
      v.row_tick = 0;
      v.trigger = kTriggerRestart;
      break;
    case kNoteCut:
      v.period = 0;
      v.frequency = 0;
      break;
    case kNoteDelay:
      v.trigger = kTriggerRestart;
      v.vibrato_position = 0;
      v.period = v.porta_target;
      sound_period(v);
      break;
    default: break;
  }
}

}  // namespace

void row_tick(Player& p, VoiceState& v, const std::uint8_t* cell_bytes) {
  const Cell c = decode(cell_bytes);
  v.previous_volume = v.volume;
  // Instrument numbers above 31 name no instrument: the cell has none.
  if (c.instrument >= 1 && c.instrument <= kInstruments) take_instrument(p, v, c.instrument);
  if (c.period != 0) take_note(v, c);
  v.arpeggio_step = 0;
  v.command = c.command;
  v.parameter = c.parameter;
  // Commands 7 and up, except note cut and delay, sound the period at once; cut and delay keep the
  // old frequency until their tick.
  const bool delay_or_cut = c.command == kExtended && ((c.parameter >> 4) == kNoteCut || (c.parameter >> 4) == kNoteDelay);
  if (c.command >= 7 && !delay_or_cut) sound_period(v);
  first_tick(p, v);
  // later_tick raises row_tick before acting, so the row's second tick sees 1.
  v.row_tick = 0;
}

void later_tick(VoiceState& v) {
  v.previous_volume = v.volume;
  v.row_tick += 1;
  // From the row's second tick the step runs 1, 2, 0, 1, ...
  v.arpeggio_step = static_cast<std::uint16_t>((v.arpeggio_step + 1) % 3);
  // An empty command (0 with parameter 0) does nothing, but the counters above still advance.
  if (v.command == 0 && v.parameter == 0) return;
  const int xx = v.parameter, x = xx >> 4, y = xx & 15;
  switch (v.command) {
    case kArpeggio: v.frequency = frequency_of(v.arpeggio_periods[v.arpeggio_step]); break;
    case kPortaUp: v.period = static_cast<std::uint16_t>(std::max(v.period - xx, int{highest(v)})); sound_period(v); break;
    case kPortaDown: v.period = static_cast<std::uint16_t>(std::min(v.period + xx, int{lowest(v)})); sound_period(v); break;
    case kTonePorta: tone_portamento(v, v.parameter); break;
    case kVibrato: vibrato(v); break;
    // x slides up and y down, so with both set they partly cancel: 0x31 gives +2.
    case kTonePortaSlide: slide_volume(v, x - y); tone_portamento(v, v.porta_speed); break;
    case kVibratoSlide: slide_volume(v, x - y); vibrato(v); break;
    // Here an up nibble wins: 0x35 slides up 3 and the 5 is ignored.
    case kVolumeSlide: slide_volume(v, x != 0 ? x : -y); break;
    case kExtended: later_tick_extended(v, x, y); break;
    default: break;
  }
}
