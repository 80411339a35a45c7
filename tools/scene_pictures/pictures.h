// The pictures the scenes show.
#pragma once

#include <map>
#include <string>

#include "letters.h"
#include "picture.h"

// 320 x 97: the group's shaded logo "SEED" over "presents"; colours 0..107,
// background colour 0.
IndexedPicture make_opening_picture1(const std::map<std::string, LetterSet>& fonts);
// 320 x 60: the title "TESSERA"; colours 0..15, background colour 7,
// colour 0 black.
IndexedPicture make_opening_picture2(const std::map<std::string, LetterSet>& fonts);
// 128 x 128, seamless when tiled: a stone mosaic; colours 1..69, grout 255,
// colour 0 black and unused.
IndexedPicture make_roto_picture();
// 112 x 112: four concentric rings round a central dot, ink in rows and
// columns 12..100; pixels 0 (background) and 1 (ink). The show uses only
// the pixels; the palette is for looking at it.
IndexedPicture make_ring_picture();
// 256 x 128, seamless when tiled: soft shapes on a 32-texel grid, values
// 0..31 (colour components for the closing scene's panel), mostly 0.
IndexedPicture make_pattern_texture();
// 40 x 42: the group's emblem, a sprouting seed in a ring, ink 0x70 on
// background 0x71 in rows 0..39; rows 40 and 41 background.
IndexedPicture make_emblem_image();
