// Runs the whole show headless in this process and keeps a fingerprint of
// everything it produced: the trace, every frame and the sound, and the same
// cut into the parts between the trace's scene events.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"

struct ShowRunOptions {
  bool card = true;
  std::vector<std::string> args;  // more of the command line: --esc-at, --pools, --env
  bool hash_frames = true;
};

// 64-bit FNV-1a, continued from `hash`.
std::uint64_t fnv1a(const void* data, std::size_t bytes, std::uint64_t hash = 0xcbf29ce484222325ULL);

// What the show produced in one scene, from its scene_start event to its
// scene_end, or outside the scenes (before the first, between two, after the
// last), as the trace's scene events cut the run.
struct ShowPart {
  std::string scene;                              // empty outside the scenes
  pc::Nanos start = 0, end = 0;                   // times of the scene's events
  std::uint64_t first_frame = 0, last_frame = 0;  // retraces of the scene
  std::uint64_t frames = 0;
  std::uint64_t frames_hash = fnv1a(nullptr, 0);  // each frame's number and hash, in order
  std::int64_t samples = 0;                       // of the card, left and right pairs
  std::uint64_t sound_hash = fnv1a(nullptr, 0);
};

struct ShowOutput {
  int status = -1;
  std::string console;
  std::string trace;                                  // JSON Lines
  std::map<std::uint64_t, std::uint64_t> frame_hashes;  // retrace number -> pixels' hash
  std::uint64_t sound_hash = 0;                       // of the card's 16-bit output
  std::int64_t sound_frames = 0;
  std::vector<ShowPart> parts;  // outside the scenes, then each scene in order
};

ShowOutput run_whole_show(const ShowRunOptions& options);
