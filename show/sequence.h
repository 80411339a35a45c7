// The show's running order: start-up, the scenes in order, then the exit
// path. It sits above every scene and every service of the shell.
#pragma once

#include <array>

struct Show;

// The scenes' names in the order run_show plays them, as the trace and the
// host's start points name them.
inline constexpr std::array<const char*, 8> SceneNames = {"opening",    "rotozoom", "dot_cloud",   "text_page_1",
                                                          "twin_cubes", "torus",    "text_page_2", "closing"};

// Start-up, the scenes in order, then the exit path. Never returns.
[[noreturn]] void run_show(Show& show);

// Gives the memory back to the mark and runs one scene, between its
// scene_start and scene_end trace events (and the host's scene observer).
void play_scene(Show& show, const char* name, void (*scene)(Show& show));

// The missing-card message line; clears music_on.
void report_no_sound_card(Show& show);
