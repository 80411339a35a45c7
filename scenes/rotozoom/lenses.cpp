#include "scenes/rotozoom/lenses.h"

#include <algorithm>

#include "common/tables.h"

namespace {

constexpr int kCentre = 37;
constexpr int kBallRadius2 = 31 * 31;
constexpr int kSphere2 = 1594;
constexpr std::uint16_t kLensXMax = 179;
constexpr std::uint16_t kSecondBallPhase = 0x18;

// Largest s with s * s <= n, by subtracting the odd numbers in turn.
int odd_sum_sqrt(int n) {
  int s = 0;
  for (int odd = 1; n - odd >= 0; odd += 2) {
    n -= odd;
    ++s;
  }
  return s;
}

// Source rows above the top or below the bottom of RotoBuffer read the
// nearest edge row, in the same column: the ball shows the picture's edge
// stretched instead of memory outside the buffer.
std::int32_t clamped_source(std::int32_t offset) {
  const std::int32_t row = std::clamp(offset >> 8, 0, kRotoHeight - 1);
  return row * kRotoWidth + (offset & 0xFF);
}

void gather(LensState& l, const std::uint8_t* roto_buffer, std::int32_t pos) {
  const bool inside = pos + kLensLowestSource >= 0 &&
                      pos + kLensHighestSource < static_cast<std::int32_t>(kRotoBufferBytes);
  for (int cell = 0; cell < kLensCells; ++cell) {
    const std::int32_t e = l.LensTable[cell];
    if (e == 0) continue;
    l.LensBuffer[cell] = roto_buffer[inside ? pos + e : clamped_source(pos + e)];
  }
}

// Row and column exchanged; colour 0 leaves the picture pixel as it was;
// rows past the bottom of RotoBuffer are not written.
void scatter(const LensState& l, std::uint8_t* roto_buffer, int row, std::int32_t pos) {
  const int rows = std::min(kLensBox, kRotoHeight - row);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < kLensBox; ++x) {
      const std::uint8_t v = l.LensBuffer[x * kLensBox + y];
      if (v != 0) roto_buffer[pos + y * kRotoWidth + x] = v | 0x80;
    }
}

}  // namespace

int place_ball(LensState& l, int ball) {
  const int p = (l.lens_phase + (ball == 0 ? 0 : kSecondBallPhase)) & 127;
  const int row = (l.HopTable[l.lens_hop[ball]] + l.SwingTable[p]) >> 1;
  const int col = (l.lens_x[ball] + l.SwingTable[(p + 32) & 127]) >> 1;
  l.lens_pos = static_cast<std::uint16_t>(row * kRotoWidth + col);
  return row;
}

void build_lens_table(LensState& l) {
  for (int i = 0; i < kLensBox; ++i)
    for (int j = 0; j < kLensBox; ++j) {
      const int a = i - kCentre, b = j - kCentre;
      const int d = a * a + b * b;
      std::int32_t entry = 0;
      if (d < kBallRadius2) {
        const int z = odd_sum_sqrt(kSphere2 - d) + 1;
        const int da = (-15 * a) / (z - 15);
        const int db = (-15 * b) / (z - 15);
        entry = (kCentre + da) * kRotoWidth + (kCentre + db);
      }
      l.LensTable[i * kLensBox + j] = entry;
    }
}

void build_lens_paths(LensState& l) {
  for (int n = 0; n <= 44; ++n) {
    l.HopTable[n] = static_cast<std::uint16_t>((n * n) >> 4);
    l.HopTable[88 - n] = l.HopTable[n];
  }
  l.HopTable[89] = 0;
  for (int k = 0; k < 128; ++k) l.SwingTable[k] = static_cast<std::uint16_t>(((SineTable[4 * k] * 80) >> 9) + 80);
}

void update_lens_clocks(LensState& l) {
  ++l.lens_phase;
  for (std::uint16_t& hop : l.lens_hop)
    if (++hop == 90) hop = 0;
}

void update_lens_x(LensState& l) {
  for (int ball = 0; ball < 2; ++ball) {
    if (l.lens_dir[ball] == 0) {
      if (l.lens_x[ball] == kLensXMax)
        l.lens_dir[ball] = 1;
      else
        ++l.lens_x[ball];
    } else {
      if (l.lens_x[ball] == 0)
        l.lens_dir[ball] = 0;
      else
        --l.lens_x[ball];
    }
  }
}

void draw_lenses(LensState& l, std::uint8_t* roto_buffer) {
  // The second ball gathers after the first is written: it shows the first.
  for (int ball = 0; ball < 2; ++ball) {
    const int row = place_ball(l, ball);
    gather(l, roto_buffer, l.lens_pos);
    scatter(l, roto_buffer, row, l.lens_pos);
  }
}
