// libFuzzer: any bytes through the module loader and 3,000 ticks of playback.
#include <cstddef>
#include <cstdint>

#include "platform/machine.h"
#include "player/engine.h"
#include "player/module_player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::MachineConfig config;
  config.environment = {"ULTRASND=220,1,1,11,7"};
  config.high_pool_bytes = 1 << 20;
  pc::Machine machine(config);
  pc::CurrentMachine current(machine);
  machine.console_sink = nullptr;
  try {
    start_module(data, size);
    for (int tick = 0; tick < 3000; ++tick) player_tick();
  } catch (const pc::ExtenderExit&) {
    // A module too large for the pools ends the program, as it should.
  }
  return 0;
}
