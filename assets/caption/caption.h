// The closing scene's caption: 15 characters typed one per frame below the
// colour panel, then a 0 whose blank glyph ends the line.
#pragma once

extern const char Caption[16];
