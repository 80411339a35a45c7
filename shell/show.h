// The show's state: the machine it runs on and one struct per module. This
// is the one header of the show that names the state of the modules above
// it (each scene's), so that a routine anywhere takes the whole show.
#pragma once

#include <cstdint>
#include <functional>

#include "common/common_state.h"
#include "platform/machine.h"
#include "player/player.h"
#include "render/polygon.h"
#include "scenes/closing/closing_state.h"
#include "scenes/dot_cloud/dot_cloud_state.h"
#include "scenes/opening/opening_state.h"
#include "scenes/rotozoom/rotozoom_state.h"
#include "scenes/text_pages/text_pages_state.h"
#include "scenes/torus/torus_state.h"
#include "scenes/twin_cubes/twin_cubes_state.h"
#include "shell/shell_state.h"

// A scene beginning or ending, as the running order reports it to the host.
struct SceneChange {
  enum Kind { start, end } kind;
  const char* scene;            // the scene's name, as in the trace
  pc::Nanos time;               // virtual time
  std::uint64_t frame;          // vertical retraces so far
  std::uint32_t song_position;  // player ticks so far
};

// A scene asking whether the song has reached a position it waits for
// (song_released), each time until it has.
struct SongAsk {
  std::uint32_t position;  // player ticks
  bool released;           // the song is there: the scene goes on
  pc::Nanos time;          // virtual time of the asking
  pc::Nanos reached_time;  // of the tick that set the song's position
};

// Everything the show's routines keep between calls, as a fresh program has
// it, and the machine they program. A run starts from a new Show.
struct Show {
  explicit Show(pc::Machine& machine) : machine(machine), player(machine) {}
  Show(const Show&) = delete;
  Show& operator=(const Show&) = delete;

  pc::Machine& machine;
  ShellState shell;
  CommonState common;
  Player player;
  OpeningState opening;
  RotozoomState rotozoom;
  DotCloudState dot_cloud;
  TextPagesState text_pages;
  TwinCubeState twin_cubes;
  TorusState torus;
  ClosingState closing;
  RenderState render;  // the polygon filler, shared by the cube and torus scenes

  // The host's, when it follows the scenes and the song; the show only
  // calls them.
  std::function<void(const SceneChange&)> scene_observer;
  std::function<void(const SongAsk&)> song_observer;
};
