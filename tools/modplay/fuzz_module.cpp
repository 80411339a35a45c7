// libFuzzer: any bytes through the module loader and 3,000 ticks of playback.
#include <cstddef>
#include <cstdint>

#include <memory>
#include <new>

#include "pc/pc.h"
#include "player/engine.h"
#include "player/module_player.h"
#include "player/player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::PcConfig config;
  config.machine.environment = {"ULTRASND=220,1,1,11,7"};
  config.machine.high_pool_bytes = 1 << 20;
  config.display = false;
  pc::Pc pc(config);
  pc.machine.console_sink = nullptr;
  const auto player = std::make_unique<Player>(pc.machine);
  try {
    start_module(*player, data, size);
    for (int tick = 0; tick < 3000; ++tick) player_tick(*player);
  } catch (const std::bad_alloc&) {
    // A module too large for the pools ends the program, as it should.
  }
  return 0;
}
