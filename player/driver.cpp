/*
 * Low-level port access to the card. A register is chosen by writing its number to the register
 * select port, then its value moves through the data ports: 8-bit values at the high data port,
 * 16-bit ones as a word at the low data port. Voice registers act on the voice last chosen by
 * select_voice. On top of this sit the reset sequence, voice silencing, the timer-2 tick rate and
 * byte-wise uploads to card memory.
 */
#include "player/driver.h"

#include "platform/extender.h"
#include "player/card/registers.h"
#include "player/card_detect.h"
#include "player/engine_state.h"
#include "player/player.h"
#include "player/tables.h"

namespace {

using namespace pc::card_port;
using namespace pc::card_reg;

constexpr std::uint16_t kDelayPort = 0x300;
constexpr std::uint8_t kRampRateFast = 0x3F;

// The values read are dropped; only the reads themselves matter.
void clear_card_interrupts(Player& p) {
  read_register8(p, kDmaControl);
  read_register8(p, kSamplingControl);
  read_register8(p, kIrqSource);
}


}  // namespace

void out_card(Player& p, std::uint16_t offset, std::uint8_t value) { p.machine.out_byte(static_cast<std::uint16_t>(p.base_port + offset), value); }

void silence_voices(Player& p, int count) {
  for (int voice = 0; voice < count; ++voice) {
    select_voice(p, voice);
    write_register8(p, kRampRate, kRampRateFast);
    write_register16(p, kLevel, LevelTable[0]);
  }
}

int card_line(Player& p) { return p.card_irq == 2 ? 9 : p.card_irq; }

// Lines without a code give 0.
std::uint8_t latch_code(int line) {
  switch (line) {
    case 2: return 0x41;
    case 3: return 0x43;
    case 5: return 0x42;
    case 7: return 0x44;
    case 11: return 0x45;
    case 12: return 0x46;
    case 15: return 0x47;
    default: return 0x00;
  }
}

void select_voice(Player& p, int voice) { p.machine.out_byte(p.driver.voice_select_port, static_cast<std::uint8_t>(voice)); }

void write_register8(Player& p, std::uint8_t reg, std::uint8_t value) {
  p.machine.out_byte(p.driver.register_select_port, reg);
  out_card(p, kDataHigh, value);
}

void write_register16(Player& p, std::uint8_t reg, std::uint16_t value) {
  p.machine.out_byte(p.driver.register_select_port, reg);
  p.machine.out_word(p.driver.data_low_port, value);
}

std::uint8_t read_register8(Player& p, std::uint8_t reg) {
  p.machine.out_byte(p.driver.register_select_port, reg);
  return p.machine.in_byte(static_cast<std::uint16_t>(p.base_port + kDataHigh));
}

std::uint16_t read_register16(Player& p, std::uint8_t reg) {
  p.machine.out_byte(p.driver.register_select_port, reg);
  return p.machine.in_word(p.driver.data_low_port);
}

// Writes a whole address with fraction 0: bits 19..7 go to the high register, bits 6..0 to the top
// of the low one. Example: 0x12345 gives high 0x246 and low 0x8A00.
void write_address(Player& p, std::uint8_t high_register, std::uint32_t address) {
  write_register16(p, high_register, static_cast<std::uint16_t>((address >> 7) & 0x1FFF));
  write_register16(p, static_cast<std::uint8_t>(high_register + 1), static_cast<std::uint16_t>((address & 0x7F) << 9));
}

// Both delays only read ports: 6 reads of the base port here, n * 7 reads of port 0x300 below.
void voice_delay(Player& p) {
  for (int i = 0; i < 6; ++i) p.machine.in_byte(p.base_port);
}

void card_delay(Player& p, int n) {
  for (int i = 0; i < n * 7; ++i) p.machine.in_byte(kDelayPort);
}

void reset_card(Player& p) {
  write_register8(p, kReset, 0x00);
  voice_delay(p);
  write_register8(p, kReset, 0x01);
  voice_delay(p);
  write_register8(p, kDmaControl, 0);
  write_register8(p, kTimerControl, 0);
  write_register8(p, kSamplingControl, 0);
  write_register8(p, kActiveVoices, 0xCD);
  p.machine.in_byte(static_cast<std::uint16_t>(p.base_port + kIrqStatus));
  clear_card_interrupts(p);
  // Stops all 32 voice slots, highest first, before the first 14 are silenced.
  for (int voice = 31; voice >= 0; --voice) {
    select_voice(p, voice);
    write_register8(p, kVoiceControl, kStop);
    write_register8(p, kRampControl, kStop);
  }
  clear_card_interrupts(p);
  write_register8(p, kReset, 0x07);
  silence_voices(p, 14);
}

void set_tick_rate(Player& p, int hz) { write_register8(p, kTimer2Count, timer2_count(hz)); }

// register_shadow is set to each register before it is selected. The high register holds the
// address bits from 16 up; each byte then writes the low 16 address bits and the byte to the
// memory data port.
void write_card_memory(Player& p, const std::uint8_t* bytes, std::uint32_t address, std::uint32_t count) {
  p.driver.register_shadow = kMemoryHigh;
  write_register8(p, kMemoryHigh, static_cast<std::uint8_t>(address >> 16));
  p.driver.register_shadow = kMemoryLow;
  p.machine.out_byte(p.driver.register_select_port, kMemoryLow);
  for (std::uint32_t i = 0; i < count; ++i, ++address) {
    // Rewrites the high register when the address crosses a 64 KB boundary: start 0xFFFF with
    // count 2 writes high 0x00, then high 0x01 for 0x10000. i > 0 skips a start that already sits
    // on a boundary, set above.
    if (i > 0 && (address & 0xFFFF) == 0) {
      p.driver.register_shadow = kMemoryHigh;
      write_register8(p, kMemoryHigh, static_cast<std::uint8_t>(address >> 16));
      p.driver.register_shadow = kMemoryLow;
      p.machine.out_byte(p.driver.register_select_port, kMemoryLow);
    }
    p.machine.out_word(p.driver.data_low_port, static_cast<std::uint16_t>(address));
    p.machine.out_byte(p.driver.memory_data_port, bytes[i]);
  }
}
