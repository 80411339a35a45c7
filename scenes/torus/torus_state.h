// The torus scene's state: the mesh and normals built at its start, the
// per-frame work buffers, and the motion.
#pragma once

#include <array>
#include <cstdint>

#include "platform/extender.h"

struct Show;

inline constexpr int kTorusRings = 14;
inline constexpr int kProfilePoints = 18;
inline constexpr int kTorusVertexCount = kTorusRings * kProfilePoints;  // 252
inline constexpr int kTorusFaceCount = kTorusVertexCount;
inline constexpr int kFaceCorners = 4;

struct TorusPoint {
  std::int16_t x, y, z;
  friend bool operator==(const TorusPoint&, const TorusPoint&) = default;
};

// Corner count (always 4), tag (the face number in the per-frame copies)
// and four indices into TorusVertices.
struct TorusFace {
  std::uint8_t count;
  std::uint8_t tag;
  std::uint8_t corners[kFaceCorners];
};

// The light's direction, turned with the torus; 11520 long.
struct LightVector {
  std::int32_t x, y, z;
};

// A face turned towards the viewer, with its rotated corners.
struct VisibleFace {
  std::uint8_t count;
  std::uint8_t tag;
  TorusPoint corners[kFaceCorners];
};
static_assert(sizeof(VisibleFace) == 26);

inline constexpr std::uint8_t kNoNode = 0xFF;

// A node of the far-to-near list of visible faces; node i is VisibleFaces[i].
struct SortNode {
  std::uint16_t key;
  const VisibleFace* record;
  std::uint8_t next;
  std::uint8_t previous;
};

struct ScreenCorner {
  std::int16_t x, y;
};

// A visible face projected, in drawing order.
struct ProjectedFace {
  std::uint8_t count;
  std::uint8_t tag;
  ScreenCorner corners[kFaceCorners];
};
static_assert(sizeof(ProjectedFace) == 18);

// Shades of faces f - 19 .. f + 19 are read as FaceShades[252 + f + d].
inline constexpr int kFaceShadeBytes = 3 * kTorusFaceCount;

struct TorusState {
  // Built at the scene's start.
  std::array<TorusPoint, kTorusVertexCount> TorusVertices{};
  std::array<TorusFace, kTorusFaceCount> TorusFaces{};
  std::array<TorusPoint, kTorusFaceCount> FaceNormals{};

  // Added to the rotated torus; it flies in from far above and to the left.
  TorusPoint TorusPosition{-600, -2000, 9700};

  // Work buffers of one frame, at least kTorusFaceCount records each.
  TorusPoint* MovedVertices = nullptr;
  VisibleFace* VisibleFaces = nullptr;
  SortNode* SortNodes = nullptr;
  ProjectedFace* ProjectedFaces = nullptr;
  std::uint16_t visible_face_count = 0;
  LightVector light{};
  std::array<std::uint8_t, kFaceShadeBytes> FaceShades{};

  // The display: the frame buffer (208 x 194, the screen's x 56..263,
  // y 3..196) and the palette the fade starts from and the one it uploads next.
  std::uint8_t* TorusBackBuffer = nullptr;
  std::uint8_t* TorusSavedPalette = nullptr;
  std::uint8_t* TorusFadePalette = nullptr;
  std::uint16_t torus_fade_step = 0;

  // The scene's copy of the retrace-locked timer: ticks not yet consumed by
  // the main loop, its period, the IRQ0 handler it replaced, and the step it
  // runs every tick inside the interrupt (none until the fade).
  std::uint16_t torus_ticks = 1;
  std::uint16_t torus_retrace_period = 0;
  pc::IrqHandler saved_timer_vector;
  void (*frame_hook)(Show& show) = nullptr;
};
