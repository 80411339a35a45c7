// Starting and stopping the music, and the song position scenes wait for.
#pragma once

#include <cstdint>

struct Player;

// Yes when no music plays or the song has reached `tick`.
bool song_reached(const Player& p, std::uint32_t tick);

// Silences the four channels' state before the first tick.
void start_music(Player& p);
// Unhooks the card's line, stops the card and silences every voice.
void stop_music(Player& p);
