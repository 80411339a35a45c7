#include "player/driver.h"

#include "platform/extender.h"
#include "platform/io.h"
#include "player/card/registers.h"
#include "player/card_detect.h"
#include "player/engine.h"
#include "player/tables.h"

std::uint16_t voice_select_port = 0x322;
std::uint16_t register_select_port = 0x323;
std::uint16_t data_low_port = 0x324;
std::uint16_t memory_data_port = 0x327;
std::uint8_t register_shadow = 0;
std::uint32_t saved_real_vector = 0;
bool eoi_to_secondary = false;

namespace {

using namespace pc::card_port;
using namespace pc::card_reg;

constexpr std::uint16_t kDelayPort = 0x300;
constexpr std::uint8_t kRampRateFast = 0x3F;

void out_card(std::uint16_t offset, std::uint8_t value) { pc::out_byte(static_cast<std::uint16_t>(base_port + offset), value); }

void clear_card_interrupts() {
  read_register8(kDmaControl);
  read_register8(kSamplingControl);
  read_register8(kIrqSource);
}

void silence_voices(int count) {
  for (int voice = 0; voice < count; ++voice) {
    select_voice(voice);
    write_register8(kRampRate, kRampRateFast);
    write_register16(kLevel, LevelTable[0]);
  }
}

}  // namespace

int card_line() { return card_irq == 2 ? 9 : card_irq; }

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

void select_voice(int voice) { pc::out_byte(voice_select_port, static_cast<std::uint8_t>(voice)); }

void write_register8(std::uint8_t reg, std::uint8_t value) {
  pc::out_byte(register_select_port, reg);
  out_card(kDataHigh, value);
}

void write_register16(std::uint8_t reg, std::uint16_t value) {
  pc::out_byte(register_select_port, reg);
  pc::out_word(data_low_port, value);
}

std::uint8_t read_register8(std::uint8_t reg) {
  pc::out_byte(register_select_port, reg);
  return pc::in_byte(static_cast<std::uint16_t>(base_port + kDataHigh));
}

std::uint16_t read_register16(std::uint8_t reg) {
  pc::out_byte(register_select_port, reg);
  return pc::in_word(data_low_port);
}

void write_address(std::uint8_t high_register, std::uint32_t address) {
  write_register16(high_register, static_cast<std::uint16_t>((address >> 7) & 0x1FFF));
  write_register16(static_cast<std::uint8_t>(high_register + 1), static_cast<std::uint16_t>((address & 0x7F) << 9));
}

void voice_delay() {
  for (int i = 0; i < 6; ++i) pc::in_byte(base_port);
}

void card_delay(int n) {
  for (int i = 0; i < n * 7; ++i) pc::in_byte(kDelayPort);
}

void reset_card() {
  write_register8(kReset, 0x00);
  voice_delay();
  write_register8(kReset, 0x01);
  voice_delay();
  write_register8(kDmaControl, 0);
  write_register8(kTimerControl, 0);
  write_register8(kSamplingControl, 0);
  write_register8(kActiveVoices, 0xCD);
  pc::in_byte(static_cast<std::uint16_t>(base_port + kIrqStatus));
  clear_card_interrupts();
  for (int voice = 31; voice >= 0; --voice) {
    select_voice(voice);
    write_register8(kVoiceControl, kStop);
    write_register8(kRampControl, kStop);
  }
  clear_card_interrupts();
  write_register8(kReset, 0x07);
  silence_voices(14);
}

void set_tick_rate(int hz) { write_register8(kTimer2Count, static_cast<std::uint8_t>(256 - 3125 / hz)); }

void init_card() {
  current_row = 64;
  order_position = 0;
  ticks_per_row = 6;
  tick_countdown = 1;
  build_frequency_table();
  out_card(kMixControl, 0x0B);
  write_register8(kReset, 0x00);
  card_delay(16);
  write_register8(kReset, 0x01);
  card_delay(16);
  write_register8(kDmaControl, 0);
  write_register8(kTimerControl, 0);
  write_register8(kSamplingControl, 0);
  write_register8(kActiveVoices, 0x0D);
  silence_voices(14);
  out_card(kRegisterControl, 5);
  out_card(kMixControl, 0x08);
  out_card(kLatch, 0x00);
  out_card(kRegisterControl, 0);
  out_card(kMixControl, 0x4B);
  out_card(kLatch, latch_code(card_irq));
  out_card(kMixControl, 0x09);
  write_register8(kReset, 0x03);
  write_register8(kTimer2Count, 0xCC);
  write_register8(kTimerControl, 0x08);
  out_card(kTimerSelect, 0x04);
  out_card(kTimerData, 0x02);

  const int line = card_line();
  eoi_to_secondary = line > 7;
  // Lines past 15 do not exist: nothing is routed (their latch code is 0 anyway).
  if (line <= 15) {
    pc::set_irq_vector(line, player_tick);
    saved_real_vector = pc::install_real_mode_stub(line, player_tick, pc::memory_pools().low_current);
    pc::set_irq_masked(line, false);
  }
  set_tick_rate(60);
}

void write_card_memory(const std::uint8_t* bytes, std::uint32_t address, std::uint32_t count) {
  register_shadow = kMemoryHigh;
  write_register8(kMemoryHigh, static_cast<std::uint8_t>(address >> 16));
  register_shadow = kMemoryLow;
  pc::out_byte(register_select_port, kMemoryLow);
  for (std::uint32_t i = 0; i < count; ++i, ++address) {
    if (i > 0 && (address & 0xFFFF) == 0) {
      register_shadow = kMemoryHigh;
      write_register8(kMemoryHigh, static_cast<std::uint8_t>(address >> 16));
      register_shadow = kMemoryLow;
      pc::out_byte(register_select_port, kMemoryLow);
    }
    pc::out_word(data_low_port, static_cast<std::uint16_t>(address));
    pc::out_byte(memory_data_port, bytes[i]);
  }
}
