// The command line of the tessera executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace host {

// A frame to write as PNG: the one on screen at virtual time `at`.
struct Snap {
  pc::Nanos at;
  std::string path;
};

struct Options {
  bool help = false;
  bool headless = false;
  bool card = true;
  std::optional<std::string> trace_path;  // "-" is standard error
  std::optional<std::string> wav_path;    // the card's output as a WAV file
  std::vector<pc::Nanos> esc_at;
  std::vector<std::string> environment;   // the show's DOS environment, in order
  std::uint32_t low_pool_kb = 400;
  std::uint32_t high_pool_kb = 16384;
  std::vector<Snap> snaps;
  std::optional<std::string> frames_dir;  // every displayed frame as PNG
  int frames_every = 1;
  std::optional<std::string> contact_sheet;  // write it and exit
  bool raw = false;                          // PNG files one pixel per pixel
  bool verbose = false;                      // sound problems on standard error
  bool list_scenes = false;                  // print the scenes and exit
  // Where the show begins for the viewer: a scene by its trace name, or a
  // virtual time; the machine runs without output up to there.
  std::optional<std::string> start_scene;
  std::optional<pc::Nanos> start_at;
  std::optional<std::string> record_path;  // the show as MP4 or Matroska video
  // Every port access from the start point on as JSON Lines, of the
  // devices in the set (host/study/devices.h).
  std::optional<std::string> port_log_path;
  std::uint32_t port_log_devices = ~0u;
  // The frame on screen at a moment beside the port accesses of its scan
  // lines, as PNG.
  std::vector<Snap> beams;
  // The show from the start point to its end as one picture (a headless run).
  std::optional<std::string> timeline_path;
};

// Default ULTRASND value: the emulated card at port 0x220, line 11.
inline constexpr const char* kDefaultUltrasnd = "220,1,1,11,7";

// Parses argv; on a bad command line returns nullopt and sets `error` to a
// one-line message.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

std::string usage();

// Plain decimal seconds of virtual time: digits with at most one point ("12",
// "63.5", ".5"), no sign, exponent or hexadecimal, at most a day.
bool parse_seconds(const std::string& text, pc::Nanos& out);
// The one-line complaint about `text` given to `option` as seconds.
std::string seconds_error(const std::string& option, const std::string& text);

// Whether `name` is one of the show's scenes (by the trace's names), and
// their names, comma-separated, for a message.
bool is_scene(const std::string& name);
std::string scene_list();

}  // namespace host
