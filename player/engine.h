// The playback engine: one song tick per call of player_tick, which first
// writes the previous tick's results to the card and then reads the song.
#pragma once

#include "player/engine_state.h"

struct Player;

// The card's timer interrupt handler; the closing scene also calls it directly.
void player_tick(Player& p);
void fade_restarting_voices(Player& p);
void apply_voices(Player& p);
void process_tick(Player& p);

// Volume 0..63 scaled by master_volume: the LevelTable index.
int scaled_volume(const Player& p, int volume);
