// Starting and stopping the card and the music, and the song position scenes
// wait for. Card initialisation routes the card's line to the engine's tick,
// so it sits here, above the driver and the engine.
#pragma once

#include <cstdint>

struct Player;

// Yes when no music plays or the song has reached `tick`.
bool song_reached(const Player& p, std::uint32_t tick);

// Resets the card, starts timer 2 at the tick rate and routes its line to
// player_tick.
void init_card(Player& p);

// Silences the four channels' state before the first tick.
void start_music(Player& p);
// Unhooks the card's line, stops the card and silences every voice.
void stop_music(Player& p);
