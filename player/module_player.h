// Playing a module outside the show: a machine with the card, the module
// loaded and the card's timer driving the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/machine.h"

// Why `bytes` is not a four-channel, 31-instrument "M.K." module, or empty
// when it is one.
std::string module_problem(const std::uint8_t* bytes, std::size_t size);

// Loads `bytes` (kept by the caller) onto the current machine's card at port
// 0x220, line 11, and starts the music as the show's start-up does.
void start_module(const std::uint8_t* bytes, std::size_t size);

// Ticks until the song first goes back to an earlier order (its loop).
bool song_looped();
