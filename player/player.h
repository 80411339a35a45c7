// The module player's whole state and the machine it drives: card settings
// from ULTRASND, the driver's ports, the loaded module and the song's
// progress. The show owns one; tessera-modplay makes its own.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/machine.h"
#include "player/driver_state.h"
#include "player/engine_state.h"
#include "player/module_state.h"

struct Player {
  explicit Player(pc::Machine& machine) : machine(machine) {}
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  pc::Machine& machine;
  // Runs when the module's patterns find no room in the pools; the show
  // points it at its fatal path. It must not return.
  std::function<void()> no_memory = [] { throw std::bad_alloc(); };
  // Runs at the start of every tick, before the tick's writes make the last
  // row read audible; the show leaves it empty, tessera-modplay follows the
  // song with it.
  std::function<void()> tick_observer;

  // From ULTRASND (detect_card).
  std::uint16_t base_port = 0x220;  // first field, read as hexadecimal
  std::uint16_t card_irq = 11;      // fourth field, decimal

  std::uint8_t music_on = 0;        // 1 when the card was found and the module plays
  std::uint32_t song_position = 0;  // player ticks since the card's timer started
  pc::Nanos song_position_ns = 0;   // virtual time of the tick that set song_position

  DriverState driver;
  ModuleState module;
  EngineState engine;
};
