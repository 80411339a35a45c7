// What one channel does on a row's first tick (reading its cell) and on the
// row's later ticks (the continuous effects).
#pragma once

#include <cstdint>

#include "player/engine_state.h"

struct Player;

// Reads the 4-byte cell of the channel and runs its first-tick action.
void row_tick(Player& p, VoiceState& v, const std::uint8_t* cell);
// Runs the later-tick action of the channel's current command.
void later_tick(VoiceState& v);
