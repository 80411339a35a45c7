#include "player/control.h"

std::uint8_t music_on = 0;
std::uint32_t song_position = 0;

bool song_reached(std::uint32_t tick) { return music_on == 0 || song_position >= tick; }

void start_music() {}
void stop_music() {}
