// Runs the whole show headless in this process and keeps a fingerprint of
// everything it produced: the trace, every frame and the sound.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ShowRunOptions {
  bool card = true;
  std::vector<std::string> args;  // more of the command line: --esc-at, --pools, --env
  bool hash_frames = true;
};

struct ShowOutput {
  int status = -1;
  std::string console;
  std::string trace;                                  // JSON Lines
  std::map<std::uint64_t, std::uint64_t> frame_hashes;  // retrace number -> pixels' hash
  std::uint64_t sound_hash = 0;                       // of the card's 16-bit output
  std::int64_t sound_frames = 0;
};

ShowOutput run_whole_show(const ShowRunOptions& options);

// 64-bit FNV-1a, continued from `hash`.
std::uint64_t fnv1a(const void* data, std::size_t bytes, std::uint64_t hash = 0xcbf29ce484222325ULL);
