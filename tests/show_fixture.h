// A fresh show on a fresh virtual PC, for tests of the show's routines.
#pragma once

#include <memory>
#include <utility>

#include "machine_fixture.h"
#include "shell/show.h"

struct FreshShow : FreshMachine {
  explicit FreshShow(pc::PcConfig config = {})
      : FreshMachine(std::move(config)), state(std::make_unique<Show>(machine)), show(*state) {}
  std::unique_ptr<Show> state;
  Show& show;
};
