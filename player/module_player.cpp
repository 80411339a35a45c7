#include "player/module_player.h"

#include <cstring>

#include "platform/io.h"
#include "player/card_detect.h"
#include "player/control.h"
#include "player/driver.h"
#include "player/engine.h"
#include "player/module.h"

namespace {
std::uint16_t last_order = 0;
bool looped = false;
}  // namespace

std::string module_problem(const std::uint8_t* bytes, std::size_t size) {
  constexpr const char* kNot = "not a 31-instrument \"M.K.\" module";
  if (size < kModuleHeaderBytes) return std::string(kNot) + " (shorter than its 1,084-byte header)";
  if (std::memcmp(bytes + 1080, "M.K.", 4) != 0) return std::string(kNot) + " (no \"M.K.\" at byte 1,080)";
  if (bytes[950] == 0 || bytes[950] > 128) return std::string(kNot) + " (its song length is not 1..128)";
  return {};
}

void start_module(const std::uint8_t* bytes, std::size_t size) {
  reset_player_state();
  use_module(bytes, size);
  base_port = 0x220;
  card_irq = 11;
  music_on = 1;
  last_order = 0;
  looped = false;
  pc::enable_interrupts();
  load_module();
  init_card();
  start_music();
}

bool song_looped() {
  if (order_position < last_order) looped = true;
  last_order = order_position;
  return looped;
}
