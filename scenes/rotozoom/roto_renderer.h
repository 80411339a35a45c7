// The rotating picture: a 128 x 128 picture tiled 2 x 2 into a 256 x 256
// texture, turned, zoomed and swayed into RotoBuffer at half resolution.
#pragma once

#include <cstdint>

#include "scenes/rotozoom/rotozoom_state.h"

// Writes the picture's rows twice side by side, then all of it again below.
void build_tile_texture(std::uint8_t* texture, const std::uint8_t* picture);
void build_zoom_table(std::int16_t* zoom_table);
// One tick: angle, zoom and sway.
void update_roto(RotoState& roto);
// The frame's steps and start position, with their 16-bit truncations.
void roto_params(RotoState& roto, const std::int16_t* half_sine_table);
// roto_params, then all 100 row pairs of RotoBuffer.
void render_rotozoom(RotoState& roto, const std::int16_t* half_sine_table);
