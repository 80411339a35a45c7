// The two title pictures of the opening scene.
#include <algorithm>
#include <cmath>
#include <vector>

#include "pictures.h"
#include "quantize.h"
#include "relief.h"

namespace {

// Backdrop of both title pictures, in 6-bit units; also darkened for their shadows.
constexpr Colour kBackground = {25, 25, 38};

struct Stop {
  double at;
  Colour colour;
};

// Stops must be non-empty and in rising order of at. Outside the stops the end colours hold.
// Inside, the two stops around t are interpolated: with the gold stops, t = 0.46 lies halfway
// between 0.42 and 0.5.
Colour ramp(const std::vector<Stop>& stops, double t) {
  if (t <= stops.front().at) return stops.front().colour;
  for (std::size_t i = 1; i < stops.size(); ++i)
    if (t <= stops[i].at)
      return mix(stops[i - 1].colour, stops[i].colour, (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
  return stops.back().colour;
}

// Light scales brightness by up to ±90%. Above 0.2 it also blends toward white and reaches full
// white at light 0.825, where (light - 0.2) × 1.6 reaches 1.
Colour lit(Colour base, double light) {
  const Colour c = scale(base, 1 + 0.9 * light);
  return light > 0.2 ? mix(c, {63, 63, 63}, std::min(1.0, (light - 0.2) * 1.6)) : c;
}

// Pixels marked `free` get colours first..first+count-1 (skipping `skip`),
// chosen to fit the colours asked for them.
void fill_quantized(IndexedPicture& p, const std::vector<int>& free, const std::vector<Colour>& wanted,
                    const std::vector<int>& indices) {
  // free and wanted must run in parallel. Because the quantized palette is sorted dark to light,
  // indices[0] takes the darkest colour. If there are fewer distinct colours than indices, the
  // later indices are left unset.
  const Quantized q = quantize(wanted, static_cast<int>(indices.size()));
  for (std::size_t j = 0; j < q.palette.size(); ++j) p.set_colour(indices[j], q.palette[j]);
  for (std::size_t i = 0; i < free.size(); ++i) p.pixels[free[i]] = static_cast<std::uint8_t>(indices[q.index_of_pixel[i]]);
}

std::vector<int> index_range(int first, int last, int skip = -1) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i)
    if (i != skip) v.push_back(i);
  return v;
}

}  // namespace

IndexedPicture make_opening_picture1(const std::map<std::string, LetterSet>& fonts) {
  constexpr int kWidth = 320, kHeight = 97;
  TextLine logo{&fonts.at("logo"), "SEED", 6, 12};
  logo.left = std::round((kWidth - logo.width()) / 2);
  logo.top = 5;
  TextLine under{&fonts.at("small"), "presents", 2, 3};
  under.left = std::round((kWidth - under.width()) / 2);
  under.top = logo.top + logo.height() + 6;

  const Relief relief = make_relief(logo, kWidth, kHeight, 4.5);
  // Chrome: sky above the horizon, earth below it.
  const std::vector<Stop> chrome = {{0.0, {8, 16, 40}},   {0.28, {26, 42, 62}}, {0.49, {60, 62, 63}},
                                    {0.51, {26, 16, 10}}, {0.74, {54, 30, 10}}, {1.0, {63, 56, 34}}};
  IndexedPicture p;
  p.width = kWidth;
  p.height = kHeight;
  p.pixels.assign(kWidth * kHeight, 0);
  p.set_colour(0, kBackground);
  std::vector<int> free;
  std::vector<Colour> wanted;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The shadow is the logo's coverage shifted 3 pixels right and down. It darkens the backdrop
      // by up to 55%.
      const double shadow = relief.at(relief.cover, x - 3, y - 3);
      Colour c = scale(kBackground, 1 - 0.55 * shadow);
      const double ink = relief.at(relief.cover, x, y);
      if (ink > 0) {
        const double light = relief.at(relief.light, x, y);
        // t runs from 0 at the logo's top to 1 at its bottom, so the chrome's sharp horizon near
        // 0.5 cuts across the letters. Brighter bevel pixels take a slightly higher stop.
        const double t = (y + 0.5 - logo.top) / logo.height() - 0.12 * light;
        Colour face = lit(ramp(chrome, t), light);
        // Pixels less than one pixel deep into the ink fade toward near-black, which gives each
        // letter a dark rim.
        const double rim = std::clamp(relief.at(relief.depth, x, y), 0.0, 1.0);
        face = mix({4, 4, 12}, face, rim);
        c = mix(c, face, ink);
      }
      const double word = under.coverage(x, y);
      if (word > 0) {
        const double t = (y + 0.5 - under.top) / under.height();
        c = mix(c, mix({63, 63, 63}, {40, 46, 60}, t), word);
      }
      const int i = y * kWidth + x;
      // Pixels with no shadow, logo or word stay colour 0 and use no quantizer slot.
      if (shadow == 0 && ink == 0 && word == 0) continue;
      free.push_back(i);
      wanted.push_back(c);
    }
  // 107 slots, indices 1 to 107, for everything drawn; index 0 stays the plain backdrop.
  fill_quantized(p, free, wanted, index_range(1, 107));
  return p;
}

IndexedPicture make_opening_picture2(const std::map<std::string, LetterSet>& fonts) {
  constexpr int kWidth = 320, kHeight = 60;
  constexpr std::uint8_t kBlack = 0, kBack = 7;
  TextLine title{&fonts.at("title"), "TESSERA", 4, 10};
  title.left = std::round((kWidth - title.width()) / 2);
  // Centred vertically, then raised by one line.
  title.top = std::round((kHeight - title.height()) / 2) - 1;
  const Relief relief = make_relief(title, kWidth, kHeight, 3);
  const std::vector<Stop> gold = {{0.0, {63, 60, 40}}, {0.42, {60, 44, 14}}, {0.5, {36, 20, 6}}, {1.0, {58, 42, 18}}};

  IndexedPicture p;
  p.width = kWidth;
  p.height = kHeight;
  p.pixels.assign(kWidth * kHeight, kBack);
  p.set_colour(kBlack, {0, 0, 0});
  p.set_colour(kBack, kBackground);
  const auto inked = [&](int x, int y) { return relief.at(relief.cover, x, y) >= 0.5; };
  std::vector<int> free;
  std::vector<Colour> wanted;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int i = y * kWidth + x;
      if (inked(x, y)) {
        const double light = relief.at(relief.light, x, y);
        const double t = (y + 0.5 - title.top) / title.height() - 0.1 * light;
        free.push_back(i);
        wanted.push_back(lit(ramp(gold, t), light));
      } else if (inked(x - 1, y) || inked(x + 1, y) || inked(x, y - 1) || inked(x, y + 1)) {
        p.pixels[i] = kBlack;  // a thin black outline keeps the edge crisp
      } else if (inked(x - 3, y - 3)) {
        free.push_back(i);
        wanted.push_back(scale(kBackground, 0.5));
      }
    }
  // Indices 1 to 15 without the backdrop's 7 leave 14 colours for the gold and the shadow.
  fill_quantized(p, free, wanted, index_range(1, 15, kBack));
  return p;
}
