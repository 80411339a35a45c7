/*
 * Reduces colours by median cut. Each box is a list of pixel indices. The box with the best spread
 * score is split at its median along its widest channel until the asked count is reached or no box
 * can split. Box means seed the palette, six rounds of nearest-colour reassignment with
 * re-averaging refine it, and a last pass fixes each pixel's index. The palette is then sorted by
 * luminance and the indices are remapped to match.
 */
#include "quantize.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Box = std::vector<int>;  // indices into the pixel list

double channel(const Colour& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; }

// The widest channel of a box and its extent.
std::pair<int, double> widest(const std::vector<Colour>& px, const Box& box) {
  int best = 0;
  // Starting below zero means even a box with no spread gets a channel, and ties keep the earlier
  // channel, so an all-equal box reports red with range 0.
  double best_range = -1;
  for (int k = 0; k < 3; ++k) {
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (int i : box) {
      lo = std::min(lo, channel(px[i], k));
      hi = std::max(hi, channel(px[i], k));
    }
    if (hi - lo > best_range) best_range = hi - lo, best = k;
  }
  return {best, best_range};
}

Colour mean(const std::vector<Colour>& px, const Box& box) {
  Colour sum;
  for (int i : box) sum = {sum.r + px[i].r, sum.g + px[i].g, sum.b + px[i].b};
  return scale(sum, 1.0 / static_cast<double>(box.size()));
}

double distance2(Colour a, Colour b) {
  // Green weighs most, blue least, as the eye sees differences.
  const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

int nearest(const std::vector<Colour>& palette, Colour c) {
  int best = 0;
  // Strict < keeps the lowest index when two entries are equally near.
  for (int j = 1; j < static_cast<int>(palette.size()); ++j)
    if (distance2(palette[j], c) < distance2(palette[best], c)) best = j;
  return best;
}

}  // namespace

Quantized quantize(const std::vector<Colour>& px, int colours) {
  Box all(px.size());
  for (int i = 0; i < static_cast<int>(px.size()); ++i) all[i] = i;
  std::vector<Box> boxes = {all};
  while (static_cast<int>(boxes.size()) < colours) {
    // Split the box with the widest spread, weighted by its size.
    int pick = -1;
    double pick_score = 0;
    for (int b = 0; b < static_cast<int>(boxes.size()); ++b) {
      if (boxes[b].size() < 2) continue;
      // Spread is weighted by the square root of the box size: a range of 10 over 100 pixels
      // scores 100 and beats a range of 30 over 4 pixels, which scores 60. A box with zero spread
      // scores 0 and never wins, since the comparison is strict.
      const double score = widest(px, boxes[b]).second * std::sqrt(static_cast<double>(boxes[b].size()));
      if (score > pick_score) pick_score = score, pick = b;
    }
    // Every box left is a single colour or a single pixel, so the palette ends up shorter than
    // asked.
    if (pick < 0) break;
    const int k = widest(px, boxes[pick]).first;
    Box& box = boxes[pick];
    std::sort(box.begin(), box.end(), [&](int a, int b) { return channel(px[a], k) < channel(px[b], k); });
    // The upper half takes the rest after floor(size/2): a box of 5 keeps 2 and gives 3.
    Box upper(box.begin() + static_cast<long>(box.size() / 2), box.end());
    box.resize(box.size() / 2);
    boxes.push_back(std::move(upper));
  }
  Quantized q;
  for (const Box& box : boxes) q.palette.push_back(mean(px, box));
  q.index_of_pixel.resize(px.size());
  // A palette entry that draws no pixels in a round keeps its previous value rather than dividing
  // by zero.
  for (int round = 0; round < 6; ++round) {
    std::vector<Colour> sum(q.palette.size());
    std::vector<int> count(q.palette.size());
    for (int i = 0; i < static_cast<int>(px.size()); ++i) {
      const int j = nearest(q.palette, px[i]);
      q.index_of_pixel[i] = j;
      sum[j] = {sum[j].r + px[i].r, sum[j].g + px[i].g, sum[j].b + px[i].b};
      ++count[j];
    }
    for (int j = 0; j < static_cast<int>(q.palette.size()); ++j)
      if (count[j] > 0) q.palette[j] = scale(sum[j], 1.0 / count[j]);
  }
  // The loop's indices were chosen before its last averaging step, so each pixel is matched again
  // against the final palette.
  for (int i = 0; i < static_cast<int>(px.size()); ++i) q.index_of_pixel[i] = nearest(q.palette, px[i]);
  // Dark to light, so neighbouring indices look alike.
  std::vector<int> order(q.palette.size());
  for (int j = 0; j < static_cast<int>(order.size()); ++j) order[j] = j;
  const auto light = [](Colour c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return light(q.palette[a]) < light(q.palette[b]); });
  std::vector<int> rank(order.size());
  std::vector<Colour> sorted;
  // rank maps an old index to its sorted position: if old entry 3 is the darkest, rank[3] is 0.
  for (int j = 0; j < static_cast<int>(order.size()); ++j) rank[order[j]] = j, sorted.push_back(q.palette[order[j]]);
  q.palette = sorted;
  for (int& i : q.index_of_pixel) i = rank[i];
  return q;
}
