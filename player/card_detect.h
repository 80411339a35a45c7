// Finding the sound card from the ULTRASND variable of the DOS environment.
#pragma once

#include <cstdint>

struct Player;

// Reads a number at `position` in `base` (only '0'..'9' count as digits),
// skipping what comes before it; moves `position` past the number and the
// character behind it, but never past the end of the string.
std::uint32_t parse_env_number(const char*& position, std::uint32_t base);

// Looks for "ULTRASND=" in the machine's DOS environment; on success sets
// base_port, card_irq and music_on = 1.
bool detect_card(Player& p);
