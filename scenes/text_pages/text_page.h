// The text pages as the show runs them: the rings turning behind, the text
// flying in as particles, the hold, the rings fading out and the break-up,
// all drawn into the hidden one of two display pages and shown by flipping.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "scenes/text_pages/text_pages_state.h"

struct Show;

inline constexpr std::uint16_t kPageBytes = 8000;  // the second page's offset
inline constexpr int kIntroEnd = 65;               // the intro's last weight step

// One page, as TextPageParams say; returns with all 256 colours black.
void show_text_page(Show& show);
// The fade from IntroStartColours to PageColours with the rings turning,
// then intro_hold frames of rings alone.
void text_intro(Show& show);
// Clears plane 2 of the back page, or ends the particle phase.
void start_particle_frame(Show& show);
// Every particle on screen as one pixel of plane 2 of the back page.
void draw_particles(Show& show);
// The pixels landed this frame into plane 3 of both pages.
void draw_landed(Show& show);
// Shows the back page and makes the other one the back page.
void flip_pages(Show& show);

// Start-up: RingPlane and the 320 images, taken before the memory mark.
void build_ring_images(Show& show);
// The discs' next frame into plane 0 of the back page, and their motion.
void animate_rings(Show& show);
// The five discs into RingPlane, RingPlane into plane 0 of the back page,
// then RingPlane cleared.
void draw_ring_plane(Show& show);

// The finished text of plane 3 torn apart over 71 frames while colours
// 0..7 fade to black; returns with page 0 shown.
void break_up_page(Show& show);
// BreakUpBuffer into planes 2 and 3 of page 0.
void show_break_up(pc::Machine& m, const std::uint8_t* buffer);
