// A song without a card: counts the player's song position at the card
// timer's 60.1 Hz, as the playing module would.
#pragma once

#include "platform/clock.h"
#include "platform/scheduler.h"
#include "player/player.h"

class FakeSong : public pc::TimedDevice {
 public:
  explicit FakeSong(Player& player) : player_(player) { player_.machine.scheduler.add(this); }
  ~FakeSong() override { player_.machine.scheduler.remove(this); }
  pc::Nanos next_event() const override { return pc::time_of_tick(player_.song_position + 1, 601) * 10; }
  void run_event(pc::Nanos) override { ++player_.song_position; }

 private:
  Player& player_;
};
