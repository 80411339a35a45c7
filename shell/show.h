// The show's main routine, its exit paths and its console lines.
#pragma once

#include <cstdint>

// Why the show ended; the host reports it.
enum class ExitReason { end, esc, fatal };
extern ExitReason exit_reason;

// Start-up, the scenes in order, then the exit path. Never returns.
[[noreturn]] void run_show();

// Text mode, music stopped, timer at 18.2 Hz, back to DOS. Never returns.
[[noreturn]] void exit_show();

// "Couldn't allocate memory for program!" and the exit path, with a failing
// exit code. Never returns.
[[noreturn]] void fatal_no_memory();

// Prints a text ending in '$' (not printed) through DOS function 9.
void print_dos(const char* text);

// The missing-card message line; clears music_on.
void report_no_sound_card();

// Mode 0x0D cleared, identity attribute palette, colours 0..16 and the
// border black.
void blank_screen();

// Shared buffer kept for the whole show: 320 x 200 bytes, 4-byte aligned.
extern std::uint8_t* VirtualScreen;

// Gives the memory back to the mark and runs one scene, between its
// scene_start and scene_end trace events.
void play_scene(const char* name, void (*scene)());

// Resets the show's module-level state so a test can run it again.
void reset_show_state();
