// One frame of the lit torus, drawn far to near into the render target:
// rotate and move, keep the faces turned towards the viewer, shade them by
// the light, sort, project, and fill each with the average shades of the
// faces around its corners.
#pragma once

#include <cstdint>

#include "common/rotation.h"
#include "render/polygon.h"
#include "scenes/torus/torus_state.h"

inline constexpr std::int32_t light_scale = 11520;
// The view axis in the 208 x 194 frame buffer.
inline constexpr int kTorusViewColumn = 104;
inline constexpr int kTorusViewRow = 97;

// Each of the frame's three work buffers.
inline constexpr std::uint32_t kTorusWorkBufferBytes = 0xF000;  // 61,440

// Lays the frame's work arrays into three buffers of kTorusWorkBufferBytes:
// MovedVertices and then ProjectedFaces in the first, VisibleFaces in the
// second, SortNodes in the third.
void place_torus_work_buffers(TorusState& torus, std::uint8_t* first, std::uint8_t* second, std::uint8_t* third);

// The light's direction for the angles (512 steps per turn).
LightVector build_light_vector(const Angles& angles);
// The light's component along a normal, wrapped into -256..255.
std::int16_t light_dot(const LightVector& light, const TorusPoint& normal);
// MovedVertices = TorusVertices turned by the matrix m0..m8 (512 = 1.0),
// plus TorusPosition.
void rotate_torus(TorusState& torus, const std::int32_t* matrix);
// VisibleFaces and visible_face_count: the faces turned towards the viewer,
// tagged with their numbers; FaceShades: every face's shade, three times.
void cull_and_shade_faces(TorusState& torus);
// Links node i for VisibleFaces[i], farthest first, later faces first among
// equal keys; returns the first node (kNoNode when there are none).
std::uint8_t depth_sort_faces(SortNode* nodes, const VisibleFace* faces, std::uint16_t count);
// Writes the listed faces' corners in perspective, in list order.
void project_sorted_faces(ProjectedFace* out, const SortNode* nodes, std::uint8_t first);
// Fills the projected faces in order, each corner shaded by the four faces
// around it.
void draw_sorted_faces(RenderState& render, const TorusState& torus);

// All of the above for one frame, the torus turned by `angles`.
void draw_torus_frame(TorusState& torus, RenderState& render, const Angles& angles);

// One tick of motion: the angles grow by 3, 2, 1 and the torus flies
// towards its resting place (0, 4, 1680); `ticks` times.
void advance_torus(TorusState& torus, Angles& angles, std::uint32_t ticks);
