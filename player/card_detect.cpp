#include "player/card_detect.h"

#include <cstring>

#include "platform/dos.h"
#include "player/player.h"

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char kName[] = "ULTRASND=";
constexpr std::size_t kNameLength = sizeof kName - 1;
}  // namespace

std::uint32_t parse_env_number(const char*& position, std::uint32_t base) {
  // The value's terminating zero ends the search: a value with fewer numbers
  // than asked for yields 0 for the missing ones instead of reading on into
  // the next environment string.
  while (*position != '\0' && !is_digit(*position)) ++position;
  std::uint32_t number = 0;
  while (is_digit(*position)) number = number * base + static_cast<std::uint32_t>(*position++ - '0');
  if (*position != '\0') ++position;
  return number;
}

bool detect_card(Player& p) {
  const char* entry = p.machine.dos.environment_block();
  while (*entry != '\0') {
    if (std::strncmp(entry, kName, kNameLength) == 0) {
      const char* position = entry + kNameLength;
      p.base_port = static_cast<std::uint16_t>(parse_env_number(position, 16));
      parse_env_number(position, 16);
      parse_env_number(position, 16);
      p.card_irq = static_cast<std::uint16_t>(parse_env_number(position, 10) & 0xFF);
      p.music_on = 1;
      return true;
    }
    entry += std::strlen(entry) + 1;
  }
  return false;
}
