// Small routines that program the VGA's registers: retrace wait, border,
// attribute palette, planar write set-up, display start.
#pragma once

#include <cstdint>

#include "platform/machine.h"

// Writes `value` to register `index` behind an index/data port pair.
void write_indexed(pc::Machine& m, std::uint16_t index_port, std::uint16_t data_port, std::uint8_t index, std::uint8_t value);
// Map mask (sequencer register 2): the planes a window write reaches.
void set_map_mask(pc::Machine& m, std::uint8_t planes);
// Whether input status 1 shows the vertical retrace now.
bool in_vertical_retrace(pc::Machine& m);

// Returns at the start of the next vertical retrace (a whole frame later
// when called during one).
void wait_retrace(pc::Machine& m);
// Returns once the vertical retrace is over (at once outside one).
void wait_retrace_end(pc::Machine& m);
// Returns once a vertical retrace runs (at once inside one).
void wait_retrace_start(pc::Machine& m);
// Border colour: attribute register 0x11, leaving the display on.
void set_overscan(pc::Machine& m, std::uint8_t colour);
// Attribute palette entries 0..15 = 0..15, then the display back on.
void reset_attribute_palette(pc::Machine& m);
// Map mask = m, enable set/reset = m, set/reset = v.
void set_write_planes(pc::Machine& m, std::uint8_t mask, std::uint8_t value);
// Graphics controller bit mask.
void set_bit_mask(pc::Machine& m, std::uint8_t mask);
// Turns mode 0x13 into the unchained 320 x 240 mode: 25 MHz dot clock,
// chain-4 off, 240 doubled lines at 60 Hz, 80 bytes per line.
void program_unchained_320x240(pc::Machine& m);
// Display start (CRTC 0x0C high byte, 0x0D low byte).
void set_start_address(pc::Machine& m, std::uint16_t address);
