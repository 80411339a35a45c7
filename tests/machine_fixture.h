// A whole fresh virtual PC for one test, its console kept.
#pragma once

#include <string>
#include <utility>

#include "pc/pc.h"

struct FreshMachine {
  explicit FreshMachine(pc::PcConfig config = {}) : pc(std::move(config)) {
    machine.console_sink = [this](std::string_view text) { console += text; };
  }
  pc::Pc pc;
  pc::Machine& machine = pc.machine;
  std::string console;
};
