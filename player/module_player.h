// Playing a module outside the show: the module loaded onto the card at port
// 0x220, line 11, and the card's timer driving the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Player;

// Why `bytes` is not a four-channel, 31-instrument "M.K." module, or empty
// when it is one.
std::string module_problem(const std::uint8_t* bytes, std::size_t size);

// Loads `bytes` (kept by the caller) onto the card of a fresh player's
// machine and starts the music as the show's start-up does.
void start_module(Player& p, const std::uint8_t* bytes, std::size_t size);

// Watches the order position for the song's loop.
struct LoopWatch {
  std::uint16_t last_order = 0;
  bool looped = false;
};

// Whether the song has gone back to an earlier order (its loop) by now.
bool song_looped(const Player& p, LoopWatch& watch);
