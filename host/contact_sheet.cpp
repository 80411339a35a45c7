/*
 * Draws the show's assets onto one fixed-width canvas and writes it as a PNG: the 256 glyphs,
 * sample text, the closing caption, every embedded picture that passes the RIX3 check, the ring
 * disc at several sizes, and each text page as its particles assemble it. All section tops,
 * including the wrapped picture rows from lay_out, are worked out first, because Canvas takes its
 * height once at construction. The expanded glyph bank must be attached to the canvas before
 * anything draws text.
 */
#include "host/contact_sheet.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "assets/caption/caption.h"
#include "assets/pictures/pictures.h"
#include "common/glyph_bank.h"
#include "host/png.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/text_pages/particles.h"
#include "scenes/text_pages/ring_discs.h"

namespace host {

namespace {

constexpr int kWidth = 672;
constexpr int kMargin = 12;
constexpr std::uint32_t kBackground = 0x202028;
constexpr std::uint32_t kCaption = 0xC8C8D0;
constexpr std::uint32_t kPaper = 0x101850;
constexpr std::uint32_t kInk = 0xFFFFFF;
// A RIX3 picture's pixels start after a 10-byte head and a 768-byte palette of 256 three-byte
// entries, which draw_picture reads at data + 10.
constexpr std::size_t kRixHeader = 10 + 768;
constexpr int kPageWidth = 320;
constexpr int kPageHeight = 200;
constexpr std::uint32_t kPageBackground = 0x440050;  // DAC (17, 0, 20)
constexpr int kRingSizesShown[] = {0, 5, 10, 15, 20};
// The closing scene's colours behind and in its caption.
constexpr std::uint32_t kCaptionPaper = 0x0C3C4C;
constexpr std::uint32_t kCaptionInk = 0xFFFFFF;
constexpr int kCaptionBlock = 20 + 16 + kMargin;  // label, the line, a gap

const char* const kSample[] = {
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG.",
    "the quick brown fox jumps over the lazy dog!",
    "0123456789  !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
    "Greetings fly out to every demo group on the net.",
};

// Pixels of width kWidth and a fixed height, starting as kBackground; put drops anything outside,
// so drawing may run past the edges. glyphs must point at an expanded bank before glyph or text is
// called.
class Canvas {
 public:
  explicit Canvas(int height) : height_(height), pixels_(static_cast<std::size_t>(kWidth) * height, kBackground) {}
  void put(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < kWidth && y < height_) pixels_[static_cast<std::size_t>(y) * kWidth + x] = c;
  }
  void fill(int x, int y, int w, int h, std::uint32_t c) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) put(x + i, y + j, c);
  }
  // A glyph from the bank, as the show draws it: 8 columns of 16 rows.
  void glyph(int x, int y, unsigned char code, std::uint32_t ink, std::uint32_t paper) {
    // Each code has 128 bytes, stored a column at a time: 16 bytes per column, one per row, where
    // any nonzero byte is ink. Code 65 starts at byte 8,320.
    const std::uint8_t* g = glyphs + 128 * code;
    for (int col = 0; col < 8; ++col)
      for (int row = 0; row < 16; ++row) put(x + col, y + row, g[16 * col + row] ? ink : paper);
  }
  void text(int x, int y, const std::string& s, std::uint32_t ink, std::uint32_t paper) {
    for (std::size_t i = 0; i < s.size(); ++i) glyph(x + 8 * static_cast<int>(i), y, static_cast<unsigned char>(s[i]), ink, paper);
  }
  int height() const { return height_; }
  const std::uint8_t* glyphs = nullptr;  // the expanded font the text is drawn with
  const std::uint32_t* data() const { return pixels_.data(); }

 private:
  int height_;
  std::vector<std::uint32_t> pixels_;
};

struct Placed {
  const EmbeddedPicture* picture;
  int width, height, x, y;
};

// Width and height are little-endian words at bytes 4 to 7. The zoomed width must fit between the
// margins (648 pixels), so 320 wide passes at zoom 2 (640) but not at zoom 3. The pixel bytes must
// also fit in the data after the header.
bool valid_rix(const EmbeddedPicture& p, int& width, int& height) {
  if (p.data == nullptr || p.size < kRixHeader || p.data[0] != 'R' || p.data[1] != 'I' || p.data[2] != 'X' ||
      p.data[3] != '3')
    return false;
  width = p.data[4] | p.data[5] << 8;
  height = p.data[6] | p.data[7] << 8;
  return width > 0 && height > 0 && p.zoom >= 1 && width * p.zoom <= kWidth - 2 * kMargin &&
         static_cast<std::size_t>(width) * height <= p.size - kRixHeader;
}

std::string caption(const Placed& p) {
  return std::string(p.picture->name) + " " + std::to_string(p.width) + "x" + std::to_string(p.height);
}

// Pictures flow left to right, each under its caption, wrapping at the
// sheet's width; returns the height used.
int lay_out(std::vector<Placed>& placed, int top) {
  int x = kMargin, y = top, row_height = 0;
  for (Placed& p : placed) {
    // A cell is as wide as the zoomed picture or its caption at 8 pixels a character, whichever is
    // wider.
    const int w = std::max(p.width * p.picture->zoom, 8 * static_cast<int>(caption(p).size()));
    // A cell that would cross the right margin starts a new row, placed below the tallest cell of
    // the row before.
    if (x + w > kWidth - kMargin) {
      x = kMargin;
      y += row_height + kMargin;
      row_height = 0;
    }
    p.x = x;
    p.y = y;
    x += w + kMargin;
    // Twenty rows are kept for the caption above the picture.
    row_height = std::max(row_height, p.height * p.picture->zoom + 20);
  }
  // This is the height from top to the bottom of the last row; it is 0 when nothing is placed.
  return y + row_height - top;
}

void draw_picture(Canvas& canvas, const Placed& p) {
  const std::uint8_t* palette = p.picture->data + 10;
  const std::uint8_t* pixels = p.picture->data + kRixHeader;
  canvas.text(p.x, p.y, caption(p), kCaption, kBackground);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* c = palette + 3 * pixels[static_cast<std::size_t>(y) * p.width + x];
      // Widens a 6-bit DAC level to 8 bits, copying its top two bits into the low ones, so 63
      // becomes 255 and 32 becomes 130.
      const auto widen = [](std::uint8_t v) { return static_cast<std::uint32_t>(((v & 63) << 2) | ((v & 63) >> 4)); };
      const int zoom = p.picture->zoom;
      // Each source pixel becomes a zoom-by-zoom square below the caption line.
      canvas.fill(p.x + x * zoom, p.y + 20 + y * zoom, zoom, zoom, widen(c[0]) << 16 | widen(c[1]) << 8 | widen(c[2]));
    }
}

// A text page as the particles assemble it: one ink pixel per target.
void draw_text_page(Canvas& canvas, const EmbeddedText& text, int x, int y) {
  TextPagesState page;
  page.params.page_text = text.data;
  page.params.page_length = text.length;
  // Sized for kTargetsPerByte targets per byte of text; build_text_targets reports in target_count
  // how many it filled, and only those are drawn.
  std::vector<Target> targets(static_cast<std::size_t>(text.length) * kTargetsPerByte);
  page.TargetList = targets.data();
  build_text_targets(page, canvas.glyphs);
  canvas.text(x, y,
              std::string(text.name) + " " + std::to_string(text.length) + " bytes, " +
                  std::to_string(page.target_count) + " ink",
              kCaption, kBackground);
  canvas.fill(x, y + 20, kPageWidth, kPageHeight, kPageBackground);
  for (std::uint32_t i = 0; i < page.target_count; ++i) canvas.put(x + targets[i].x, y + 20 + targets[i].y, kInk);
}

// The ring disc as the text pages show it at a few of its sizes.
void draw_ring_sizes(Canvas& canvas, int top) {
  std::vector<std::uint8_t> plane(kRingPlaneBytes);
  canvas.text(kMargin, top, "RingImages sizes 0, 5, 10, 15, 20", kCaption, kBackground);
  int x = kMargin;
  for (int size : kRingSizesShown) {
    // The scale passed grows by 8 per size step: 256 at size 0, 416 at size 20.
    scale_ring_bitmap(RingBitmapImage + kRixPixels, static_cast<std::uint16_t>(256 + 8 * size), plane.data());
    for (int r = 0; r < kRingBitmapSize; ++r)
      for (int u = 0; u < kRingBitmapSize; ++u) {
        // Each plane row is kRingImageRowBytes long, with 8 pixels to a byte and the leftmost
        // pixel in the most significant bit.
        const bool ink = (plane[r * kRingImageRowBytes + u / 8] >> (7 - (u & 7))) & 1;
        canvas.put(x + u, top + 20 + r, ink ? 0x2C0038 : kPageBackground);  // DAC (11, 0, 14)
      }
    x += kRingBitmapSize + kMargin;
  }
}

}  // namespace

bool write_contact_sheet(const std::string& path, std::string& error) {
  std::vector<std::uint8_t> bank(kGlyphBankBytes);
  expand_font(bank.data());

  std::vector<Placed> placed;
  std::vector<std::string> broken;
  for (const EmbeddedPicture& p : embedded_pictures()) {
    int w, h;
    if (valid_rix(p, w, h)) {
      placed.push_back({&p, w, h, 0, 0});
    } else {
      broken.push_back(p.name);
    }
  }
  const int glyph_top = kMargin + 20;
  // The glyph grid is 16 rows of 16 pixels, so the samples start at 32 + 256 + 12 = 300.
  const int sample_top = glyph_top + 16 * 16 + kMargin;
  // The gap holds four 16-row sample lines, plus the two inverted lines and their margins.
  const int caption_top = sample_top + 16 * 4 + 2 * 32 + 2 * kMargin;
  // Each picture that fails the check takes a 20-row message line above the pictures.
  const int pictures_top = caption_top + kCaptionBlock + 20 * static_cast<int>(broken.size());
  const int rings_top = pictures_top + lay_out(placed, pictures_top) + kMargin;
  const int pages_top = rings_top + 20 + kRingBitmapSize + kMargin;
  // Text pages sit two to a row, rounded up, so 3 pages take 2 rows.
  const int page_rows = (static_cast<int>(embedded_texts().size()) + 1) / 2;
  const int height = pages_top + page_rows * (20 + kPageHeight + kMargin);
  Canvas canvas(height);
  // The bank must be attached before any text or glyph is drawn.
  canvas.glyphs = bank.data();

  // The glyph set: 16 x 16 cells, code = 16 * row + column.
  canvas.text(kMargin, kMargin, "Glyphs 0..255 (GlyphBank, 1x)", kCaption, kBackground);
  for (int code = 0; code < 256; ++code)
    canvas.glyph(kMargin + 8 * (code % 16), glyph_top + 16 * (code / 16), static_cast<unsigned char>(code), kInk, kPaper);
  // Running text at 1x, light on dark and dark on light.
  int y = sample_top;
  for (const char* line : kSample) {
    canvas.text(kMargin, y, line, kInk, kPaper);
    y += 16;
  }
  canvas.text(kMargin, y + kMargin, kSample[0], kPaper, 0xE8E8E0);
  canvas.text(kMargin, y + kMargin + 16, kSample[1], kPaper, 0xE8E8E0);
  // The closing caption as the scene types it, its ending 0 included.
  canvas.text(kMargin, caption_top, "Caption (16 bytes, 8x16 glyphs)", kCaption, kBackground);
  for (int n = 0; n < 16; ++n)
    canvas.glyph(kMargin + 8 * n, caption_top + 20, static_cast<unsigned char>(Caption[n]), kCaptionInk, kCaptionPaper);
  // Starts 20 rows high because the loop adds 20 before drawing each line, which puts the first
  // message at caption_top + kCaptionBlock.
  y = caption_top + kCaptionBlock - 20;
  for (const std::string& name : broken) canvas.text(kMargin, y += 20, "not a RIX3 picture: " + name, 0xFF6060, kBackground);
  for (const Placed& p : placed) draw_picture(canvas, p);
  draw_ring_sizes(canvas, rings_top);
  // Even-numbered pages go in the left column and odd ones in the right, one row per pair,
  // matching the page_rows sum.
  for (std::size_t i = 0; i < embedded_texts().size(); ++i)
    draw_text_page(canvas, embedded_texts()[i], kMargin + static_cast<int>(i % 2) * (kPageWidth + kMargin),
                   pages_top + static_cast<int>(i / 2) * (20 + kPageHeight + kMargin));

  return write_png(path, kWidth, canvas.height(), canvas.data(), 1.0, error);
}

}  // namespace host
