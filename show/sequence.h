// The show's running order: start-up, the scenes in order, then the exit
// path. It sits above every scene and every service of the shell.
#pragma once

struct Show;

// Start-up, the scenes in order, then the exit path. Never returns.
[[noreturn]] void run_show(Show& show);

// Gives the memory back to the mark and runs one scene, between its
// scene_start and scene_end trace events (and the host's scene observer).
void play_scene(Show& show, const char* name, void (*scene)(Show& show));

// The missing-card message line; clears music_on.
void report_no_sound_card(Show& show);
