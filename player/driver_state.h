// The card driver's state: the ports it writes and what init_card saved.
#pragma once

#include <cstdint>

struct DriverState {
  // Ports derived from base_port by load_module.
  std::uint16_t voice_select_port = 0x322;
  std::uint16_t register_select_port = 0x323;
  std::uint16_t data_low_port = 0x324;
  std::uint16_t memory_data_port = 0x327;

  std::uint8_t register_shadow = 0;     // register last selected by a card memory upload
  std::uint32_t saved_real_vector = 0;  // real-mode vector of the card's line before init_card
  bool eoi_to_secondary = false;        // player_tick also acknowledges the secondary controller
};

