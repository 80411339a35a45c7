// The third scene: 900 dots turning in space, each frame kept in a ring of
// 50 one-bit bitmaps and shown as strips of older and older frames in the
// four bit planes in turn, then a fade to white.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "scenes/dot_cloud/dot_cloud_state.h"

struct Show;

inline constexpr std::uint32_t kEchoBitmapRequest = 8004;  // 8000 bytes, aligned up to 4
inline constexpr std::uint32_t kFadeTicks = 1000;
inline constexpr std::uint32_t kFadeSongPosition = 0xA0D;
inline constexpr std::uint32_t kSpinRampTicks = 200;
inline constexpr std::uint8_t kBorderColour = 16;

// DAC colours 0..15 from PlaneCycle entry `entry` and ShadePalette.
void load_plane_palette(pc::Machine& m, const DotCloudState& s, int entry);
// Strips 0..48 of the ring into the plane the map mask enables, then
// echo_current cleared.
void compose_echo(pc::Machine& m, DotCloudState& s);
// The ring taken and cleared, mode 0x0D, the cloud and its tables, the
// border, the counters and the angles reset.
void set_up_dot_cloud(Show& show);
// One pass of the frame loop after the retrace wait; false once the fade
// has reached white and the scene is to end.
bool dot_cloud_pass(Show& show);
// Returns in mode 0x0D with both display pages cleared, all planes enabled,
// colours 0..15 white and colour 16 black as the border.
void dot_cloud_scene(Show& show);
