// The opening scene: two title pictures slide into a 320 x 240 unchained
// screen by hardware scrolling, then the palette fades to black.
#pragma once

#include <cstdint>

// floor(i * i / 16) for i = 0..63.
extern std::uint16_t EaseTable[64];
// The ColoRIX picture draw_opening_picture copies.
extern const std::uint8_t* opening_picture;

// Mode 0x13 made into 320 x 240 unchained, 60 Hz, with 480 lines of plane
// memory; memory cleared and every colour black.
void set_mode_320x240();
// Copies opening_picture (320 wide) into plane memory centred on line 360.
void draw_opening_picture();
void build_ease_table();
// The whole scene: 614 frames.
void opening_scene();
