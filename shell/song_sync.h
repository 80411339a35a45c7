// Scenes released by the song: song_reached, with a trace of each release.
#pragma once

#include <cstdint>

struct Show;

// song_reached, and the first time a scene is released at a new position a
// "song_sync" trace event with the time of the tick that reached it. Until
// then each asking goes to the show's song_observer too.
bool song_released(Show& show, std::uint32_t position);
