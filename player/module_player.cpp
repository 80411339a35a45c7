/*
 * Checks that a buffer holds a 31-instrument "M.K." module, starts it on a fresh player, and
 * notices when the song loops.
 */
#include "player/module_player.h"

#include <cstring>

#include "player/control.h"
#include "player/driver.h"
#include "player/engine.h"
#include "player/module.h"
#include "player/player.h"

std::string module_problem(const std::uint8_t* bytes, std::size_t size) {
  constexpr const char* kNot = "not a 31-instrument \"M.K.\" module";
  if (size < kModuleHeaderBytes) return std::string(kNot) + " (shorter than its 1,084-byte header)";
  if (std::memcmp(bytes + 1080, "M.K.", 4) != 0) return std::string(kNot) + " (no \"M.K.\" at byte 1,080)";
  if (bytes[950] == 0 || bytes[950] > 128) return std::string(kNot) + " (its song length is not 1..128)";
  return {};
}

// The source must be set before load_module reads it, and init_card runs once the samples are on
// the card, before start_music.
void start_module(Player& p, const std::uint8_t* bytes, std::size_t size) {
  use_module(p, bytes, size);
  p.music_on = 1;
  p.machine.enable_interrupts();
  load_module(p);
  init_card(p);
  start_music(p);
}

bool song_looped(const Player& p, LoopWatch& watch) {
  // A drop in order_position marks the loop, and the flag then stays set.
  if (p.engine.order_position < watch.last_order) watch.looped = true;
  watch.last_order = p.engine.order_position;
  return watch.looped;
}
