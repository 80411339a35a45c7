/*
 * Turns a page's glyphs into a list of target pixels and flies particles to them. move_particles
 * places each particle between its start and its target over 64 frames. A particle that has
 * arrived is respawned from the next emitter position towards the next TargetList entry, and the
 * pixel it reached is logged in LandedList. Once the index passes the real targets,
 * count_finish_frames counts 104 frames and then parks the particles.
 */
#include "scenes/text_pages/particles.h"

#include <algorithm>

#include "common/tables.h"

namespace {

constexpr std::int32_t kEmitterRadius = 100;
constexpr std::int16_t kCentreX = 160;
constexpr std::int16_t kCentreY = 100;
constexpr int kGlyphBytes = 128;
constexpr int kCellWidth = 8;
constexpr int kLineHeight = 16;

// (from * (64 - t)) >> 6 + (to * t) >> 6, each product shifted on its own.
std::int16_t between(std::int16_t from, std::int16_t to, int t) {
  // Example: from 0 to 100 at t = 32 gives 0 + 50 = 50; at t = 64 the first term is 0 and the
  // result is exactly `to`.
  return static_cast<std::int16_t>(((from * (kFlightFrames - t)) >> 6) + ((to * t) >> 6));
}

// Sends a landed particle off again from the next emitter position towards
// the next target; a park entry sends it from the park position, unseen.
void respawn(TextPagesState& s, Particle& p) {
  const EmitterPosition e = s.params.emitter_routine(s);
  p.from_x = static_cast<std::int16_t>(e.x + kCentreX);
  p.from_y = static_cast<std::int16_t>(e.y + kCentreY);
  const Target t = s.TargetList[s.target_index];
  if (t.x == kParkPosition.x) {
    p.from_x = static_cast<std::int16_t>(kParkPosition.x);
    p.from_y = static_cast<std::int16_t>(kParkPosition.y);
  }
  p.to_x = static_cast<std::int16_t>(t.x);
  p.to_y = static_cast<std::int16_t>(t.y);
  // Reaching target_count sets all_issued, which stops further respawns and starts the 104-frame
  // finish count.
  if (s.target_index >= s.target_count) {
    s.target_index = 0;
    s.all_issued = true;
    s.finish_frames = 0;
  }
  ++s.target_index;
  p.progress = 0;
  // A particle is respawned only at progress 64, where cur equals its old target, so this logs the
  // pixel just reached: at most one entry per particle, 450 per frame.
  s.LandedList[s.landed_count++] = {static_cast<std::uint16_t>(p.cur_x), static_cast<std::uint16_t>(p.cur_y)};
}

}  // namespace

void build_emitter_table(TextPagesState& state) {
  for (int i = 0; i < 256; ++i)
    state.EmitterTable[i] = static_cast<std::int16_t>((SineTable[2 * i] * kEmitterRadius) >> 9);
}

EmitterPosition next_emitter_position(TextPagesState& state) {
  const int e = state.emitter_toggle;
  const auto p = static_cast<std::uint8_t>(state.EmitterPhases[e] + state.EmitterSteps[e]);
  state.EmitterPhases[e] = p;
  state.emitter_toggle = static_cast<std::uint8_t>(e ^ 1);
  // Adding 64, a quarter of the 256 steps, reads the table a quarter turn on, and y keeps 3/4 of
  // it, so the emitter moves on an ellipse round the centre.
  const std::int16_t quarter_on = state.EmitterTable[static_cast<std::uint8_t>(p + 64)];
  return {state.EmitterTable[p], static_cast<std::int16_t>((quarter_on * 3) >> 2)};
}

void build_text_targets(TextPagesState& state, const std::uint8_t* glyph_bank) {
  const TextPageParams& page = state.params;
  std::fill_n(state.TargetList, page.page_length * kTargetsPerByte, kParkPosition);
  std::uint32_t count = 0;
  std::uint16_t x0 = 0, y0 = 0;
  for (std::uint32_t i = 0; i < page.page_length; ++i) {
    const std::uint8_t b = page.page_text[i];
    if (b == kLineBreak) {
      y0 = static_cast<std::uint16_t>(y0 + kLineHeight);
      x0 = 0;
    }
    const std::uint8_t* glyph = glyph_bank + kGlyphBytes * b;
    // A glyph is 128 bytes, 16 per column and column by column, so one text byte yields at most
    // 128 targets, the room kTargetsPerByte leaves it.
    for (int x = 0; x < kCellWidth; ++x)
      for (int y = 0; y < kLineHeight; ++y)
        if (glyph[kLineHeight * x + y] != 0)
          state.TargetList[count++] = {static_cast<std::uint16_t>(x0 + x), static_cast<std::uint16_t>(y0 + y)};
    x0 = static_cast<std::uint16_t>(x0 + kCellWidth);
  }
  state.target_count = count;
  state.target_index = 0;
}

void park_particles(TextPagesState& state) {
  for (int j = 0; j < kParticleCount; ++j) {
    Particle& p = state.ParticleTable[j];
    p.from_x = p.to_x = static_cast<std::int16_t>(kParkPosition.x);
    p.from_y = p.to_y = static_cast<std::int16_t>(kParkPosition.y);
    p.progress = static_cast<std::int16_t>((kParticleCount - j) & 63);
  }
}

bool count_finish_frames(TextPagesState& state) {
  if (state.all_issued) ++state.finish_frames;
  if (state.finish_frames < kFinishFrames) return true;
  state.page_done = true;
  state.finish_frames = 0;
  state.all_issued = false;
  park_particles(state);
  return false;
}

void move_particles(TextPagesState& state) {
  state.landed_count = 0;
  for (Particle& p : state.ParticleTable) {
    // The position uses progress before it is advanced; a respawned particle is set to 0 and
    // advanced to 1 below.
    const int t = p.progress;
    p.cur_x = between(p.from_x, p.to_x, t);
    p.cur_y = between(p.from_y, p.to_y, t);
    if (t >= kFlightFrames && !state.all_issued) respawn(state, p);
    if (p.progress < kFlightFrames) ++p.progress;
  }
}
