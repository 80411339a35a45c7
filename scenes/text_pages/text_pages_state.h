// The text pages' state: the page parameters run_show writes, the targets
// and particles, the two emitters, the ring discs and the break-up. The
// member initialisers are a fresh show's values; the emitters, the ring
// motion and the colour tables carry over from the first page to the second.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kParticleCount = 450;
inline constexpr int kRingCount = 5;
inline constexpr int kRingSizes = 40;
inline constexpr int kRingShifts = 8;
inline constexpr int kRingImageCount = kRingSizes * kRingShifts;  // 320

struct TextPagesState;

struct EmitterPosition {
  std::int16_t x, y;  // offset from the screen centre
};

EmitterPosition next_emitter_position(TextPagesState& state);

struct TextPageParams {
  const std::uint8_t* page_text = nullptr;
  std::uint32_t page_length = 0;  // bytes, line breaks included
  std::uint32_t page_hold = 0;    // frames the finished text stays
  EmitterPosition (*emitter_routine)(TextPagesState&) = next_emitter_position;
  std::uint32_t intro_hold = 0;  // frames of rings alone after the intro
  std::uint32_t intro_step = 4;  // weight step of the intro fade
};

struct Target {
  std::uint16_t x, y;
};

struct Particle {
  std::int16_t from_x, to_x, from_y, to_y, cur_x, cur_y;
  std::int16_t progress;  // 0..64
};

struct ProjectedRing {
  std::int16_t x, y;  // where the top-left corner of the disc's image goes
  std::int16_t z;     // depth, -80..80
};

// Ring discs: 320 one-bit images (40 sizes x 8 bit offsets) and the plane
// they are exclusive-ored into, all taken before the memory mark; the
// motion carries over from the first page to the second.
struct RingDiscState {
  std::array<std::uint8_t*, kRingImageCount> RingImages{};
  std::uint8_t* RingPlane = nullptr;
  std::uint16_t ring_scale = 256;  // 8.8
  std::array<ProjectedRing, kRingCount> ProjectedRings{};
  std::uint16_t ring_clock = 0;
};

// Break-up: a one-bit copy of the text, and the palette fading to black
// round the white text.
struct BreakUpState {
  std::uint8_t* BreakUpBuffer = nullptr;
  std::array<std::uint8_t, 48> BreakUpPalette{};
  std::array<std::uint8_t, 48> BreakUpTarget{};  // colours 0..7 stay black
  std::array<std::uint8_t, 48> BreakUpWork{};
  std::uint16_t break_up_clock = 0;
};

struct TextPagesState {
  TextPageParams params;

  // page_length * 128 entries, park entries after the real ones.
  Target* TargetList = nullptr;
  std::uint32_t target_count = 0;
  std::uint32_t target_index = 0;
  std::array<Particle, kParticleCount> ParticleTable{};
  Target* LandedList = nullptr;  // up to 450 per frame
  std::uint32_t landed_count = 0;
  bool all_issued = false;
  std::uint32_t finish_frames = 0;
  bool page_done = false;
  std::uint16_t back_page = 0;  // 0 or 8000

  // The two emitters wander on an ellipse round the screen centre, one
  // forward by one step, the other backward by two, taking turns.
  std::array<std::int16_t, 256> EmitterTable{};
  std::array<std::uint8_t, 2> EmitterPhases = {0, 50};
  std::array<std::int8_t, 2> EmitterSteps = {1, -2};
  std::uint8_t emitter_toggle = 0;

  // Colour 0 background, colour 1 rings: white before the first page's
  // intro, black before the second's.
  std::array<std::uint8_t, 6> IntroStartColours = {63, 63, 63, 63, 63, 63};
  std::array<std::uint8_t, 6> fade_buffer{};

  RingDiscState rings;
  BreakUpState break_up;
};
