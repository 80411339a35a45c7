// The opening scene: two title pictures slide into a 320 x 240 unchained
// screen by hardware scrolling, then the palette fades to black.
#pragma once

#include <cstdint>

#include "platform/machine.h"

struct Show;

// Mode 0x13 made into 320 x 240 unchained, 60 Hz, with 480 lines of plane
// memory; memory cleared and every colour black.
void set_mode_320x240(pc::Machine& m);
// Copies opening_picture (320 wide) into plane memory centred on line 360.
void draw_opening_picture(Show& show);
// Fills the 64 entries of EaseTable.
void build_ease_table(std::uint16_t* ease_table);
// The whole scene: 614 frames.
void opening_scene(Show& show);
