// The show: the machine it runs on and the state of every module, its main
// routine, its exit paths and its console lines.
#pragma once

#include <cstdint>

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

// Everything the show's routines keep between calls, as a fresh program has
// it, and the machine they program. A run starts from a new Show.
struct Show {
  explicit Show(pc::Machine& machine);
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
};

// Start-up, the scenes in order, then the exit path. Never returns.
[[noreturn]] void run_show(Show& show);

// Text mode, music stopped, timer at 18.2 Hz, back to DOS. Never returns.
[[noreturn]] void exit_show(Show& show);

// "Couldn't allocate memory for program!" and the exit path, with a failing
// exit code. Never returns.
[[noreturn]] void fatal_no_memory(Show& show);

// Prints a text ending in '$' (not printed) through DOS function 9.
void print_dos(pc::Machine& m, const char* text);

// The missing-card message line; clears music_on.
void report_no_sound_card(Show& show);

// Mode 0x0D cleared, identity attribute palette, colours 0..16 and the
// border black.
void blank_screen(pc::Machine& m);

// Gives the memory back to the mark and runs one scene, between its
// scene_start and scene_end trace events.
void play_scene(Show& show, const char* name, void (*scene)(Show& show));

// song_reached, and the first time a scene is released at a new position a
// "song_sync" trace event with the time of the tick that reached it.
bool song_released(Show& show, std::uint32_t position);
