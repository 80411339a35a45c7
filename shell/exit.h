// The show's two ways out: the exit path (the end of the running order and
// ESC) and the fatal path after exhausted memory.
#pragma once

struct Show;

// Text mode, music stopped, timer at 18.2 Hz, back to DOS. Never returns.
[[noreturn]] void exit_show(Show& show);

// "Couldn't allocate memory for program!" and the exit path, with a failing
// exit code. Never returns.
[[noreturn]] void fatal_no_memory(Show& show);
