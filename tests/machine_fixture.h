// A whole fresh virtual PC for one test, its console kept.
#pragma once

#include <string>
#include <utility>

#include "pc/pc.h"

struct FreshMachine {
  // A fault that leaves the machine waiting for ever fails the test instead.
  static constexpr pc::Nanos kTimeLimit = 15LL * 60 * pc::kNanosPerSecond;

  explicit FreshMachine(pc::PcConfig config = {}) : pc(std::move(config)) {
    machine.console_sink = [this](std::string_view text) { console += text; };
    machine.time_limit = kTimeLimit;
  }
  pc::Pc pc;
  pc::Machine& machine = pc.machine;
  std::string console;
};
