// The score: a small text language for the show's module (see
// assets/music/score.txt for the syntax, in its header comment).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ScoreInstrument {
  std::string recipe;  // empty: unused slot
  int volume = 0;
  int finetune = 0;
};

struct Score {
  std::string title;
  std::array<ScoreInstrument, 31> instruments;
  std::vector<std::array<std::uint8_t, 1024>> patterns;
  std::vector<int> orders;
  int restart = 0;
};

// Parses the score text; on failure returns false with a message naming the line.
bool parse_score(const std::string& text, Score& score, std::string& error);
