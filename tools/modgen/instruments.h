// The show's instruments, synthesized from short recipes: drums, bass, chord
// pads, lead and effects as signed 8-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SynthInstrument {
  std::vector<std::int8_t> data;  // even length
  int loop_start = 0;             // bytes; loop_length 0 = plays once
  int loop_length = 0;
};

// Builds the recipe called `name`; false for an unknown name.
bool synthesize(const std::string& name, SynthInstrument& out);
