// Two glass balls hopping over the rotating picture, each showing the
// picture behind it magnified, mirrored and tinted.
#pragma once

#include <cstdint>

#include "scenes/rotozoom/rotozoom_state.h"

inline constexpr int kLensInsideEntries = 2997;
// Extremes of a LensTable entry: box rows and columns -3..77.
inline constexpr std::int32_t kLensLowestSource = -3 * 256 - 3;
inline constexpr std::int32_t kLensHighestSource = 77 * 256 + 77;

// Once at start-up.
void build_lens_table(LensState& lenses);
// HopTable and SwingTable, at the scene's set-up.
void build_lens_paths(LensState& lenses);
// Once per tick, after update_roto.
void update_lens_clocks(LensState& lenses);
void update_lens_x(LensState& lenses);
// Puts a ball's box for this frame into lens_pos and returns its top row.
int place_ball(LensState& lenses, int ball);
// Once per frame over the drawn `roto_buffer`: ball 0, then ball 1.
void draw_lenses(LensState& lenses, std::uint8_t* roto_buffer);
