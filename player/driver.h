// The sound card driver: register access, reset, initialisation with timer 2
// and its interrupt routing, and writes to card memory.
#pragma once

#include <cstdint>

struct Player;

struct DriverState {
  // Ports derived from base_port by load_module.
  std::uint16_t voice_select_port = 0x322;
  std::uint16_t register_select_port = 0x323;
  std::uint16_t data_low_port = 0x324;
  std::uint16_t memory_data_port = 0x327;

  std::uint8_t register_shadow = 0;     // register last selected by a card memory upload
  std::uint32_t saved_real_vector = 0;  // real-mode vector of the card's line before init_card
  bool eoi_to_secondary = false;        // player_tick also acknowledges the secondary controller
};

// Line the card's interrupt arrives on: card_irq, with line 2 taken as 9.
int card_line(Player& p);
// Interrupt latch code of a bus line (0x00: the card's interrupt stays unconnected).
std::uint8_t latch_code(int line);

void select_voice(Player& p, int voice);
void write_register8(Player& p, std::uint8_t reg, std::uint8_t value);
void write_register16(Player& p, std::uint8_t reg, std::uint16_t value);
std::uint8_t read_register8(Player& p, std::uint8_t reg);
std::uint16_t read_register16(Player& p, std::uint8_t reg);
// Writes a 20-bit card address to a high/low register pair (8-bit samples).
void write_address(Player& p, std::uint8_t high_register, std::uint32_t address);
// Six dummy reads of the mix control port.
void voice_delay(Player& p);
// n x 7 dummy reads of port 0x300.
void card_delay(Player& p, int n);

// The song's tick rate, fixed: speed commands set ticks per row only.
inline constexpr int kTickRate = 60;
// Timer 2's count for a tick rate (it counts 320 us units up to 256).
constexpr std::uint8_t timer2_count(int hz) { return static_cast<std::uint8_t>(256 - 3125 / hz); }

void reset_card(Player& p);
void init_card(Player& p);
void set_tick_rate(Player& p, int hz);

// Writes `count` bytes to card memory from `address` upward.
void write_card_memory(Player& p, const std::uint8_t* bytes, std::uint32_t address, std::uint32_t count);
