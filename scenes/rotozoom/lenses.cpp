#include "scenes/rotozoom/lenses.h"

#include <algorithm>

#include "common/tables.h"
#include "scenes/rotozoom/roto_renderer.h"

std::int32_t LensTable[kLensCells];
std::uint8_t* LensBuffer = nullptr;
std::uint16_t HopTable[90];
std::uint16_t SwingTable[128];

std::uint16_t lens_phase = 0;
std::uint16_t lens_hop[2] = {0, 35};
std::uint16_t lens_x[2] = {0, 130};
std::uint16_t lens_dir[2] = {0, 0};
std::uint16_t lens_pos = 0;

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

void gather(std::int32_t pos) {
  const bool inside = pos + kLensLowestSource >= 0 &&
                      pos + kLensHighestSource < static_cast<std::int32_t>(kRotoBufferBytes);
  for (int cell = 0; cell < kLensCells; ++cell) {
    const std::int32_t e = LensTable[cell];
    if (e == 0) continue;
    LensBuffer[cell] = RotoBuffer[inside ? pos + e : clamped_source(pos + e)];
  }
}

// Row and column exchanged; colour 0 leaves the picture pixel as it was;
// rows past the bottom of RotoBuffer are not written.
void scatter(int row, std::int32_t pos) {
  const int rows = std::min(kLensBox, kRotoHeight - row);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < kLensBox; ++x) {
      const std::uint8_t v = LensBuffer[x * kLensBox + y];
      if (v != 0) RotoBuffer[pos + y * kRotoWidth + x] = v | 0x80;
    }
}

}  // namespace

int place_ball(int ball) {
  const int p = (lens_phase + (ball == 0 ? 0 : kSecondBallPhase)) & 127;
  const int row = (HopTable[lens_hop[ball]] + SwingTable[p]) >> 1;
  const int col = (lens_x[ball] + SwingTable[(p + 32) & 127]) >> 1;
  lens_pos = static_cast<std::uint16_t>(row * kRotoWidth + col);
  return row;
}

void build_lens_table() {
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
      LensTable[i * kLensBox + j] = entry;
    }
}

void build_lens_paths() {
  for (int n = 0; n <= 44; ++n) {
    HopTable[n] = static_cast<std::uint16_t>((n * n) >> 4);
    HopTable[88 - n] = HopTable[n];
  }
  HopTable[89] = 0;
  for (int k = 0; k < 128; ++k) SwingTable[k] = static_cast<std::uint16_t>(((SineTable[4 * k] * 80) >> 9) + 80);
}

void update_lens_clocks() {
  ++lens_phase;
  for (std::uint16_t& hop : lens_hop)
    if (++hop == 90) hop = 0;
}

void update_lens_x() {
  for (int ball = 0; ball < 2; ++ball) {
    if (lens_dir[ball] == 0) {
      if (lens_x[ball] == kLensXMax)
        lens_dir[ball] = 1;
      else
        ++lens_x[ball];
    } else {
      if (lens_x[ball] == 0)
        lens_dir[ball] = 0;
      else
        --lens_x[ball];
    }
  }
}

void draw_lenses() {
  // The second ball gathers after the first is written: it shows the first.
  for (int ball = 0; ball < 2; ++ball) {
    const int row = place_ball(ball);
    gather(lens_pos);
    scatter(row, lens_pos);
  }
}

void reset_lens_state() {
  lens_phase = 0;
  lens_hop[0] = 0;
  lens_hop[1] = 35;
  lens_x[0] = 0;
  lens_x[1] = 130;
  lens_dir[0] = lens_dir[1] = 0;
  lens_pos = 0;
}
