// The last scene: a colour panel of palette entries reloaded 44 times per
// frame while the beam runs, the caption typed below it and the emblem
// rising in its box, with every interrupt line masked, the interval timer
// as a stopwatch, the music ticked from the frame loop and ESC polled.
#pragma once

#include <cstdint>

struct Show;

inline constexpr std::uint16_t kClosingLastFrame = 0x834;  // 2,100: the next frame ends the scene

// Start-up: the 256 turned emblems, kept for the whole show below the mark.
void rotate_emblems(Show& show);

// The set-up: the tables and panel frames, the mode, the colours and the
// fade-in of colour 0, then every interrupt line masked.
void closing_set_up(Show& show);
// One pass of the frame loop, from the retrace; false when the scene ends
// (after frame 2,100 or on ESC at the keyboard port).
bool closing_pass(Show& show);
void closing_scene(Show& show);
