// The sound card driver: register access, reset, the tick rate, and writes
// to card memory (initialisation, which routes the card's line to the
// engine, is in control.h).
#pragma once

#include <cstdint>

struct Player;

// A byte to the port at `offset` from the base port.
void out_card(Player& p, std::uint16_t offset, std::uint8_t value);
// Ramp rate fast and level 0 on the first `count` voices.
void silence_voices(Player& p, int count);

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
void set_tick_rate(Player& p, int hz);

// Writes `count` bytes to card memory from `address` upward.
void write_card_memory(Player& p, const std::uint8_t* bytes, std::uint32_t address, std::uint32_t count);
