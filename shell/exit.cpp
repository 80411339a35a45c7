/*
 * Takes the show back to DOS. Both paths stop the music when it is on, give channel 0 divisor 0
 * (65,536) and exit through the extender; the fatal path first records its reason and prints its
 * message.
 */
#include "shell/exit.h"

#include "player/control.h"
#include "shell/console.h"
#include "shell/show.h"
#include "shell/timer.h"
#include "shell/video_mode.h"

namespace {

constexpr char kNoMemoryMessage[] = "Couldn't allocate memory for program!$";

// Music off, timer to 18.2 Hz, back to DOS.
[[noreturn]] void leave(Show& show, int code) {
  // music_on is 0 when no card was found, and then the music is left alone.
  if (show.player.music_on == 1) stop_music(show.player);
  program_timer_square_wave(show.machine, 0);
  show.machine.extender.exit(code);
}

}  // namespace

void exit_show(Show& show) {
  set_video_mode(show.machine, kTextMode);
  // Only a fatal reason gives exit code 1; the end and ESC give 0.
  leave(show, show.shell.exit_reason == ExitReason::fatal ? 1 : 0);
}

void fatal_no_memory(Show& show) {
  show.shell.exit_reason = ExitReason::fatal;
  set_video_mode(show.machine, kTextMode);
  print_dos(show.machine, kNoMemoryMessage);
  leave(show, 1);
}
