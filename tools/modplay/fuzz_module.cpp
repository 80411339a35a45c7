// The module fuzz target: any bytes through the checks tessera-modplay makes;
// what passes has its warnings and its written length read, is completed
// where its sample data is cut, and is loaded onto the card model on a
// machine with nothing else plugged in, plays a few hundred ticks with every
// register write landing on the card, then follows its song through the
// engine alone, as the song's length is found.
#include <cstddef>
#include <cstdint>

#include <memory>
#include <vector>

#include "platform/machine.h"
#include "player/card/sound_card.h"
#include "player/engine.h"
#include "tools/modplay/module_player.h"
#include "player/player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!module_problem(data, size).empty()) return 0;
  (void)module_warnings(data, size);
  (void)read_as_written(data, size, 60);
  std::vector<std::uint8_t> bytes(data, data + size);
  complete_sample_data(bytes);
  data = bytes.data();
  size = bytes.size();
  const ModuleSummary summary = summarize_module(data, size);

  pc::MachineConfig config;
  config.environment = {"ULTRASND=220,1,1,11,7"};
  config.low_pool_bytes = 16 * 1024;
  config.high_pool_bytes = static_cast<std::uint32_t>(summary.patterns) * 1024 + 4096;  // the patterns, no more
  pc::Machine machine(config);
  pc::SoundCard card(machine, 0x220, 11);
  const auto player = std::make_unique<Player>(machine);
  start_module(*player, data, size);
  for (int tick = 0; tick < 120; ++tick) player_tick(*player);
  card.catch_up(machine.now());

  SongWatch watch(1);
  for (int tick = 0; tick < 4000 && !watch.ended(); ++tick) {
    watch.at_tick(*player);
    process_tick(*player);
  }
  return 0;
}
