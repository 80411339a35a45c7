// A fresh virtual PC made current for one test.
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"

struct FreshMachine {
  explicit FreshMachine(pc::MachineConfig config = {}) : machine(config), current(machine) {
    machine.console_sink = [this](std::string_view text) { console += text; };
  }
  pc::Machine machine;
  pc::CurrentMachine current;
  std::string console;
};
