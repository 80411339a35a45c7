// A torus ready to draw outside the scene: mesh, normals, its three work
// buffers and a 208 x 194 render target, for tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "render/polygon.h"
#include "scenes/torus/torus_state.h"

struct TorusOnBuffer {
  TorusOnBuffer() {
    build_torus(torus);
    compute_face_normals(torus);
    place_torus_work_buffers(torus, &work[0], &work[kTorusWorkBufferBytes], &work[2 * kTorusWorkBufferBytes]);
    set_render_target(render, buffer.data(), 208, 194);
  }
  TorusState torus;
  std::vector<std::uint8_t> work = std::vector<std::uint8_t>(3 * kTorusWorkBufferBytes);
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(208 * 194);
  RenderState render;
};
