// The closing scene's two overlays: the box at the lower right out of which
// the turning emblem rises, and the caption typed below the panel; and the
// 256 turned emblems made at start-up. Nothing here touches the hardware.
#pragma once

#include <cstdint>

#include "scenes/closing/closing_state.h"
#include "scenes/closing/panel.h"
#include "scenes/closing/screen_writer.h"

inline constexpr std::uint8_t kEmblemInk = 0x70;
inline constexpr std::uint8_t kEmblemBackground = 0x71;
inline constexpr int kCaptionLength = 16;  // 15 characters and a blank

// EmblemRowOffsets[i] = 40i.
void fill_emblem_row_offsets(ClosingState& s);
// Turns emblem_angle on by 1/256 turn and writes the 40 x 40 emblem
// (`emblem`, row by row), turned that far about its centre, into rows 0..39
// of `frame`: each row a background byte, 40 pixels, a background byte.
void rotate_emblem(ClosingState& s, HalfSineView half_sine, const std::uint8_t* emblem, std::uint8_t* frame);
// The row offsets, then frames 0..255 in order into s.EmblemFrames: frame i
// holds the emblem turned by (i + 1)/256 turn.
void rotate_emblem_frames(ClosingState& s, HalfSineView half_sine, const std::uint8_t* emblem);

// One frame of the box and the emblem: the box's top edge one row higher,
// the part of the emblem that has risen, the next emblem frame.
void draw_emblem_box(ClosingState& s, ScreenWriter& screen);

// Character `code` of the glyph bank as an 8 x 16 box, background included,
// with its top-left pixel at byte `offset`.
void draw_glyph(const std::uint8_t* glyph_bank, std::uint8_t code, std::uint32_t offset, ScreenWriter& screen);
// The caption's next character, for its first 16 frames.
void draw_caption_step(ClosingState& s, const std::uint8_t* glyph_bank, const char* caption, ScreenWriter& screen);
