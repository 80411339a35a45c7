// The module fuzz target: any bytes through the checks tessera-modplay makes;
// what passes goes through the loader and the engine's song (no card), then
// a few hundred ticks of playback with every register write landing on the
// card model, on a machine with nothing else plugged in.
#include <cstddef>
#include <cstdint>

#include <memory>

#include "platform/machine.h"
#include "player/card/sound_card.h"
#include "player/engine.h"
#include "player/module_player.h"
#include "player/player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!module_problem(data, size).empty()) return 0;
  summarize_module(data, size);
  measure_song(data, size, 1, 20'000);

  pc::MachineConfig config;
  config.environment = {"ULTRASND=220,1,1,11,7"};
  config.low_pool_bytes = 64 * 1024;
  config.high_pool_bytes = 320 * 1024;
  pc::Machine machine(config);
  pc::SoundCard card(machine, 0x220, 11);
  const auto player = std::make_unique<Player>(machine);
  start_module(*player, data, size);
  for (int tick = 0; tick < 300; ++tick) player_tick(*player);
  card.catch_up(machine.now());
  return 0;
}
