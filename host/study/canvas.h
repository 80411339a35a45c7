// Drawing into a picture: filled rectangles, lines and text in the show's
// own 8 x 16 font. Everything is clipped to the picture.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/picture.h"

namespace host {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

Picture blank_picture(int width, int height, std::uint32_t colour);
void fill_rect(Picture& p, int x, int y, int width, int height, std::uint32_t colour);
// Mixes `colour` into the rectangle at `alpha` (0..256).
void tint_rect(Picture& p, int x, int y, int width, int height, std::uint32_t colour, int alpha);
void frame_rect(Picture& p, int x, int y, int width, int height, std::uint32_t colour);
// Text with its top left at (x, y); returns the x after it.
int draw_text(Picture& p, int x, int y, std::string_view text, std::uint32_t colour);
inline int text_width(std::string_view text) { return static_cast<int>(text.size()) * kGlyphWidth; }
// `src` copied with its top left at (x, y).
void blit(Picture& dst, const Picture& src, int x, int y);

}  // namespace host
