// The sound card driver: register access, reset, initialisation with timer 2
// and its interrupt routing, and writes to card memory.
#pragma once

#include <cstdint>

// Ports derived from base_port by load_module.
extern std::uint16_t voice_select_port;
extern std::uint16_t register_select_port;
extern std::uint16_t data_low_port;
extern std::uint16_t memory_data_port;

extern std::uint8_t register_shadow;      // register last selected by a card memory upload
extern std::uint32_t saved_real_vector;   // real-mode vector of the card's line before init_card

// Line the card's interrupt arrives on: card_irq, with line 2 taken as 9.
int card_line();
// Interrupt latch code of a bus line (0x00: the card's interrupt stays unconnected).
std::uint8_t latch_code(int line);
// Whether player_tick sends end-of-interrupt to the secondary controller too.
extern bool eoi_to_secondary;

void select_voice(int voice);
void write_register8(std::uint8_t reg, std::uint8_t value);
void write_register16(std::uint8_t reg, std::uint16_t value);
std::uint8_t read_register8(std::uint8_t reg);
std::uint16_t read_register16(std::uint8_t reg);
// Writes a 20-bit card address to a high/low register pair (8-bit samples).
void write_address(std::uint8_t high_register, std::uint32_t address);
// Six dummy reads of the mix control port.
void voice_delay();
// n x 7 dummy reads of port 0x300.
void card_delay(int n);

void reset_card();
void init_card();
void set_tick_rate(int hz);

// Writes `count` bytes to card memory from `address` upward.
void write_card_memory(const std::uint8_t* bytes, std::uint32_t address, std::uint32_t count);
