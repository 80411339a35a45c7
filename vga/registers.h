// Small routines that program the VGA's registers: retrace wait, border,
// attribute palette, planar write set-up, display start.
#pragma once

#include <cstdint>

// Writes `value` to register `index` behind an index/data port pair.
void write_indexed(std::uint16_t index_port, std::uint16_t data_port, std::uint8_t index, std::uint8_t value);
// Whether input status 1 shows the vertical retrace now.
bool in_vertical_retrace();

// Returns at the start of the next vertical retrace (a whole frame later
// when called during one).
void wait_retrace();
// Border colour: attribute register 0x11, leaving the display on.
void set_overscan(std::uint8_t colour);
// Attribute palette entries 0..15 = 0..15, then the display back on.
void reset_attribute_palette();
// Map mask = m, enable set/reset = m, set/reset = v.
void set_write_planes(std::uint8_t mask, std::uint8_t value);
// Graphics controller bit mask.
void set_bit_mask(std::uint8_t mask);
// Display start (CRTC 0x0C high byte, 0x0D low byte).
void set_start_address(std::uint16_t address);
