// The particle text: every ink pixel of a page's text becomes a target, and
// 450 particles fly from two wandering emitters to the targets in text
// order, landing one pixel each.
#pragma once

#include <cstdint>

#include "scenes/text_pages/text_pages_state.h"

inline constexpr std::uint8_t kLineBreak = 0xFF;
inline constexpr int kTargetsPerByte = 128;  // TargetList entries per text byte
inline constexpr Target kParkPosition = {330, 641};  // off the screen
inline constexpr std::uint32_t kFinishFrames = 104;  // after the last target
inline constexpr int kFlightFrames = 64;

// Entry i = (SineTable[2i] * 100) >> 9: 100 cos over 256 steps.
void build_emitter_table(TextPagesState& state);
// Fills the first page_length * 128 entries of TargetList with the park
// position, then writes one entry per ink pixel of the text's glyphs in
// `glyph_bank`, character by character, each column by column; sets
// target_count and target_index.
void build_text_targets(TextPagesState& state, const std::uint8_t* glyph_bank);
// Every particle at the park position, record j with progress (450 - j) & 63
// so they set off on different frames.
void park_particles(TextPagesState& state);
// The counting part of a particle frame: true when the particle plane is to
// be cleared; 104 frames after the last target ends the page instead and
// parks the particles for the next one.
bool count_finish_frames(TextPagesState& state);
// One frame of flight: positions, respawns at the emitters towards the next
// targets, and the pixels reached this frame into LandedList.
void move_particles(TextPagesState& state);
