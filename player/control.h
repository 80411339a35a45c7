// Starting and stopping the music, and the song position scenes wait for.
#pragma once

#include <cstdint>

extern std::uint8_t music_on;        // 1 when the card was found and the module plays
extern std::uint32_t song_position;  // player ticks since the card's timer started

// Yes when no music plays or the song has reached `tick`.
bool song_reached(std::uint32_t tick);

// Silences the four channels' state before the first tick.
void start_music();
// Unhooks the card's line, stops the card and silences every voice.
void stop_music();

// Puts the whole player back as a fresh program has it.
void reset_player_state();
