/*
 * Releases a scene once the player has reached a song position. Until that position is released,
 * each asking above the highest released position is reported to song_observer, if one is set. The
 * first successful asking records the position and emits a song_sync trace event.
 */
#include "shell/song_sync.h"

#include "player/control.h"
#include "shell/show.h"

bool song_released(Show& show, std::uint32_t position) {
  pc::Machine& m = show.machine;
  const bool reached = song_reached(show.player, position);
  // Once a position is released, askings at it or below no longer reach the observer.
  if (position > show.shell.released_position && show.song_observer) {
    show.song_observer({position, reached, m.now(), show.player.song_position_ns});
  }
  if (!reached) return false;
  if (position > show.shell.released_position) {
    // Later askings at this position return true without a new trace event.
    show.shell.released_position = position;
    m.trace.event(m.now(), "song_sync",
                  {{"position", std::int64_t{position}},
                   {"frame", static_cast<std::int64_t>(m.retraces())},
                   {"song_position", std::int64_t{show.player.song_position}},
                   {"reached_ns", std::int64_t{show.player.song_position_ns}}});
  }
  return true;
}
