// The Gouraud polygon filler: rows, edges, colours and both row fillers,
// drawn into small buffers; and that nothing lands outside its buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/polygon.h"

namespace {

// Marks bytes the filler has not written; drawn() and the guard checks count any other value as a
// write.
constexpr std::uint8_t kUntouched = 0xEE;

// A buffer as text: '.' a byte the filler left alone, any other character a
// palette index given by the case's legend.
using Picture = std::vector<std::string>;

// Corners are {x, y, colour} in the order draw_polygon takes them. An empty `before` means every
// byte starts untouched, and `after` also gives the buffer's width and row count.
struct FillCase {
  const char* name;
  std::array<PolygonVertex, 4> corners;
  SpanFiller filler;
  Picture before;  // the buffer before drawing
  Picture after;   // the buffer afterwards
  std::vector<std::pair<char, std::uint8_t>> legend;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

// An unknown character fails the test and maps to 0, so the buffer comparison still runs and
// reports.
std::uint8_t byte_for(const FillCase& c, char ch) {
  if (ch == '.') return kUntouched;
  for (const auto& [key, value] : c.legend)
    if (key == ch) return value;
  ADD_FAILURE() << "no legend entry for '" << ch << "'";
  return 0;
}

// Rows are laid end to end with no gap, giving the width-by-rows layout passed to
// set_render_target.
std::vector<std::uint8_t> bytes_of(const FillCase& c, const Picture& picture) {
  std::vector<std::uint8_t> bytes;
  for (const std::string& row : picture)
    for (char ch : row) bytes.push_back(byte_for(c, ch));
  return bytes;
}

// Every test expects draw_polygon to leave every EdgeTable entry zeroed, whether it drew the
// polygon or refused it.
bool edge_table_clear(const RenderState& render) {
  return std::all_of(render.EdgeTable.begin(), render.EdgeTable.end(), [](const EdgeEntry& e) {
    return e.x[0] == 0 && e.x[1] == 0 && e.colour[0] == 0 && e.colour[1] == 0;
  });
}

class FillTest : public testing::TestWithParam<FillCase> {};

TEST_P(FillTest, BufferAfterwardsAndEdgeTableClear) {
  const FillCase& c = GetParam();
  const int width = static_cast<int>(c.after[0].size()), rows = static_cast<int>(c.after.size());
  // Without a `before` picture, the buffer starts as all '.', the same size as `after`.
  std::vector<std::uint8_t> buffer = bytes_of(c, c.before.empty() ? Picture(rows, std::string(width, '.')) : c.before);
  RenderState render;
  set_render_target(render, buffer.data(), static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows));
  render.span_filler = c.filler;
  render.PolygonVertices = c.corners;
  draw_polygon(render);
  EXPECT_EQ(buffer, bytes_of(c, c.after));
  EXPECT_TRUE(edge_table_clear(render));
}

// Right and bottom ends are exclusive: the diamond with tips on rows 0 and 20 fills only rows 1 to
// 19, and its widest row 10 covers x 0 to 19. Winding matters: the same flat-top rectangle fills
// when listed counter-clockwise and draws nothing when listed clockwise. With
// fill_spans_keep_brighter, bytes greater than the polygon's colour 50 stay.
const FillCase kFillCases[] = {
    {"PointedTopAndBottomRowsAreLeftOut",
     {{{10, 0, 0}, {0, 10, 0}, {10, 20, 0}, {20, 10, 0}}},
     fill_spans,
     {},
     {".....................",
      ".........##..........",
      "........####.........",
      ".......######........",
      "......########.......",
      ".....##########......",
      "....############.....",
      "...##############....",
      "..################...",
      ".##################..",
      "####################.",
      ".##################..",
      "..################...",
      "...##############....",
      "....############.....",
      ".....##########......",
      "......########.......",
      ".......######........",
      "........####.........",
      ".........##..........",
      "....................."},
     {{'#', 0}}},
    {"FlatTopListedCounterClockwiseFillsItsTopRow",
     {{{0, 0, 7}, {0, 4, 7}, {8, 4, 7}, {8, 0, 7}}},
     fill_spans,
     {},
     {"########.",
      "########.",
      "########.",
      "########.",
      "........."},
     {{'#', 7}}},
    {"FlatTopListedClockwiseDrawsNothing",
     {{{0, 0, 7}, {8, 0, 7}, {8, 4, 7}, {0, 4, 7}}},
     fill_spans,
     {},
     {".........",
      ".........",
      ".........",
      ".........",
      "........."},
     {}},
    {"EdgeGoingRightRoundsTowardsLargerX",
     {{{10, 0, 7}, {13, 4, 7}, {16, 4, 7}, {16, 0, 7}}},
     fill_spans,
     {},
     {"..........######.",
      "...........#####.",
      "............####.",
      ".............###.",
      "................."},
     {{'#', 7}}},
    {"EdgeGoingLeftRoundsTowardsLargerX",
     {{{13, 0, 7}, {10, 4, 7}, {16, 4, 7}, {16, 0, 7}}},
     fill_spans,
     {},
     {".............###.",
      ".............###.",
      "............####.",
      "...........#####.",
      "................."},
     {{'#', 7}}},
    {"ColourStepsDownAFlatTopEdge",
     {{{0, 0, 40}, {0, 4, 20}, {4, 4, 20}, {4, 0, 40}}},
     fill_spans,
     {},
     {"aaaa.",
      "bbbb.",
      "cccc.",
      "dddd.",
      "....."},
     {{'a', 40}, {'b', 35}, {'c', 30}, {'d', 25}}},
    {"PointedTopSkipsItsRowWithoutAdvancingTheColour",
     {{{4, 0, 40}, {0, 4, 20}, {4, 8, 20}, {8, 4, 20}}},
     fill_spans,
     {},
     {".........",
      "...aa....",
      "..bbbb...",
      ".cccccc..",
      "eeeeeeee.",
      ".eeeeee..",
      "..eeee...",
      "...ee....",
      "........."},
     {{'a', 40}, {'b', 35}, {'c', 30}, {'e', 20}}},
    {"ColourStepsAcrossARow",
     {{{0, 0, 10}, {0, 1, 10}, {4, 1, 20}, {4, 0, 20}}},
     fill_spans,
     {},
     {"pqrs.",
      "....."},
     {{'p', 10}, {'q', 12}, {'r', 15}, {'s', 17}}},
    {"RowOfOnePixelTakesTheLeftColour",
     {{{5, 0, 30}, {5, 1, 30}, {6, 1, 90}, {6, 0, 90}}},
     fill_spans,
     {},
     {".....#..",
      "........"},
     {{'#', 30}}},
    {"RowsWithEqualEndsDrawNothing",
     {{{5, 0, 30}, {5, 3, 30}, {5, 3, 30}, {5, 0, 30}}},
     fill_spans,
     {},
     {"........",
      "........",
      "........",
      "........"},
     {}},
    {"CornersOnOneRowDrawNothing",
     {{{0, 2, 30}, {2, 2, 30}, {6, 2, 30}, {4, 2, 30}}},
     fill_spans,
     {},
     {"........",
      "........",
      "........"},
     {}},
    {"KeepBrighterLeavesGreaterBytesAndCoversSmallerOnes",
     {{{0, 0, 50}, {0, 2, 50}, {6, 2, 50}, {6, 0, 50}}},
     fill_spans_keep_brighter,
     {"hhhlll.",
      "lllhhh.",
      "hlhlhl."},
     {"hhh###.",
      "###hhh.",
      "hlhlhl."},
     {{'#', 50}, {'h', 60}, {'l', 40}}},
    {"FillSpansOverwritesGreaterBytes",
     {{{0, 0, 50}, {0, 2, 50}, {6, 2, 50}, {6, 0, 50}}},
     fill_spans,
     {"hhhlll.",
      "lllhhh.",
      "hlhlhl."},
     {"######.",
      "######.",
      "hlhlhl."},
     {{'#', 50}, {'h', 60}, {'l', 40}}},
};

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Cases, FillTest, testing::ValuesIn(kFillCases),
                         [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

// A small buffer with guard bytes above, below and right of every row, and
// the filler's state between guards, so any stray write shows.
struct Guarded {
  // A pitch of 24 leaves 8 guard bytes right of each 16-byte row, and 4 guard rows lie above and
  // below, so memory holds (12 + 8) × 24 = 480 bytes.
  static constexpr int kWidth = 16, kRows = 12, kPitch = kWidth + 8, kGuardRows = 4;
  std::vector<std::uint8_t> memory = std::vector<std::uint8_t>((kRows + 2 * kGuardRows) * kPitch, kUntouched);
  // The 64-byte arrays sit on either side of RenderState in declaration order, so a write that
  // runs off the filler's state lands in one of them.
  struct {
    std::array<std::uint8_t, 64> before;
    RenderState render;
    std::array<std::uint8_t, 64> after;
  } state{};

  Guarded() {
    state.before.fill(kUntouched);
    state.after.fill(kUntouched);
    RenderState& r = state.render;
    // The target starts after the top guard rows, 4 × 24 = 96 bytes in.
    r.render_target = memory.data() + kGuardRows * kPitch;
    r.render_pitch = kPitch;
    r.render_width = kWidth;
    r.render_rows = kRows;
  }
  bool in_buffer(std::size_t i) const {
    // Example: i = 96 is row 4, column 0, inside the buffer; i = 112 is row 4, column 16, a
    // right-hand guard.
    const std::size_t row = i / kPitch, column = i % kPitch;
    return row >= kGuardRows && row < kGuardRows + kRows && column < kWidth;
  }
  // Checks every guard byte and the filler's settings.
  void expect_intact(const std::string& what) const {
    for (std::size_t i = 0; i < memory.size(); ++i) {
      if (!in_buffer(i)) {
        ASSERT_EQ(memory[i], kUntouched) << what << ": byte " << i;
      }
    }
    for (std::uint8_t b : state.before) ASSERT_EQ(b, kUntouched) << what;
    for (std::uint8_t b : state.after) ASSERT_EQ(b, kUntouched) << what;
    // The filler must also leave its target and pitch as they were set.
    ASSERT_EQ(state.render.render_target, memory.data() + kGuardRows * kPitch) << what;
    ASSERT_EQ(state.render.render_pitch, std::uint32_t{kPitch}) << what;
    ASSERT_TRUE(edge_table_clear(state.render)) << what;
  }
  // Counts across the whole memory, guards included, every byte that differs from kUntouched.
  int drawn() const {
    return static_cast<int>(std::count_if(memory.begin(), memory.end(), [](std::uint8_t b) { return b != kUntouched; }));
  }
};

struct RefusedCase {
  const char* name;
  std::array<PolygonVertex, 4> corners;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, DrawsNothingAndTouchesNothing) {
  // Both fillers are tried, each on a fresh guarded buffer.
  for (SpanFiller filler : {fill_spans, fill_spans_keep_brighter}) {
    Guarded g;
    g.state.render.span_filler = filler;
    g.state.render.PolygonVertices = GetParam().corners;
    draw_polygon(g.state.render);
    g.expect_intact(GetParam().name);
    EXPECT_EQ(g.drawn(), 0);
  }
}

// Each case reaches just past one side: y = -3 above, y = 13 below 12 rows, x = -1 on the left, x
// = 17 past 16 columns; the last uses the int16 extremes. The whole polygon is refused, not
// clipped.
INSTANTIATE_TEST_SUITE_P(
    OutsideTheBuffer, RefusedTest,
    testing::Values(RefusedCase{"RowsAboveTheBuffer", {{{4, -3, 9}, {0, 5, 9}, {8, 5, 9}, {8, -3, 9}}}},
                    RefusedCase{"RowsBelowTheBuffer", {{{4, 8, 9}, {0, 13, 9}, {8, 13, 9}, {8, 8, 9}}}},
                    RefusedCase{"ColumnsLeftOfTheBuffer", {{{-1, 0, 9}, {-1, 4, 9}, {8, 4, 9}, {8, 0, 9}}}},
                    RefusedCase{"RowWiderThanTheBuffer", {{{0, 0, 9}, {0, 4, 9}, {17, 4, 9}, {17, 0, 9}}}},
                    RefusedCase{"CornersFarOff",
                                {{{0, -32768, 0}, {-32768, 32767, 255}, {32767, 32767, 0}, {32767, -32768, 255}}}}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// With exclusive right and bottom ends, corners at 16 and 12 fill all 16 × 12 = 192 bytes and
// touch no guard.
TEST(PolygonLimits, CornersOnTheBufferEdgesFillItExactly) {
  Guarded g;
  g.state.render.PolygonVertices = {{{0, 0, 9}, {0, 12, 9}, {16, 12, 9}, {16, 0, 9}}};
  draw_polygon(g.state.render);
  g.expect_intact("whole buffer");
  EXPECT_EQ(g.drawn(), Guarded::kWidth * Guarded::kRows);
}

// A buffer taller than EdgeTable: 300 rows are drawn, 301 refused.
TEST(PolygonLimits, ThreeHundredRowsAreDrawnAndMoreRefused) {
  // Rows 50 to 349 are 300 rows; the first and last bytes checked are row 50 column 0 and row 349
  // column 3.
  std::vector<std::uint8_t> buffer(4 * 400, kUntouched);
  RenderState render;
  set_render_target(render, buffer.data(), 4, 400);
  render.PolygonVertices = {{{0, 50, 9}, {0, 350, 9}, {4, 350, 9}, {4, 50, 9}}};
  draw_polygon(render);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 9), 4 * 300);
  EXPECT_EQ(buffer[4 * 50], 9);
  EXPECT_EQ(buffer[4 * 349 + 3], 9);
  std::fill(buffer.begin(), buffer.end(), kUntouched);
  // Moving the bottom to 351 makes 301 rows, one more than the filler accepts, so nothing is
  // drawn.
  render.PolygonVertices[1].y = render.PolygonVertices[2].y = 351;
  draw_polygon(render);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 9), 0);
  EXPECT_TRUE(edge_table_clear(render));
}

// Corners going down, up and down again make a side longer than the
// polygon; its extra rows must not run past EdgeTable.
TEST(PolygonLimits, ZigZagSidesStayInsideEdgeTable) {
  // `after` follows RenderState directly, so an edge walk that runs past EdgeTable's end writes
  // into it.
  struct {
    RenderState render;
    std::array<std::uint8_t, 4096> after;
  } state{};
  state.after.fill(kUntouched);
  std::vector<std::uint8_t> buffer(8 * 290, kUntouched);
  set_render_target(state.render, buffer.data(), 8, 290);
  // Going round the corners, the sides run down 289 rows, up 288, down 289 and back up 290, far
  // more rows than the polygon's height of 290.
  state.render.PolygonVertices = {{{0, 0, 9}, {2, 289, 9}, {4, 1, 9}, {8, 290, 9}}};
  draw_polygon(state.render);
  EXPECT_TRUE(std::all_of(state.after.begin(), state.after.end(), [](std::uint8_t b) { return b == kUntouched; }));
  EXPECT_TRUE(edge_table_clear(state.render));
}

// Thousands of quadrilaterals of every shape and order, most of them
// reaching outside the buffer, some far off; the guards must hold.
TEST(PolygonLimits, AnyCornersStayInsideTheGuards) {
  std::uint32_t seed = 12345;
  const auto next = [&seed](int lo, int hi) {
    // A linear congruential step; the shift drops the low bits, which repeat over short cycles.
    // The range lo..hi is inclusive; the full int16 range needs 65,536 values, which fits in
    // uint32.
    seed = seed * 1103515245u + 12345u;
    return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
  };
  Guarded g;
  int polygons_drawn = 0;
  for (int n = 0; n < 20000; ++n) {
    // Every third polygon inside the buffer, one in ten anywhere at all.
    const int low = n % 3 == 0 ? 0 : n % 10 == 1 ? -32768 : -8;
    const int high = n % 3 == 0 ? Guarded::kRows : n % 10 == 1 ? 32767 : 24;
    for (PolygonVertex& c : g.state.render.PolygonVertices)
      c = {static_cast<std::int16_t>(next(low, high)), static_cast<std::int16_t>(next(low, high)),
           static_cast<std::int16_t>(next(-32768, 32767))};
    g.state.render.span_filler = n % 2 ? fill_spans : fill_spans_keep_brighter;
    const int before = g.drawn();
    draw_polygon(g.state.render);
    // Counts only polygons that changed at least one byte; one that rewrites bytes with their own
    // values is not counted.
    polygons_drawn += g.drawn() != before;
    g.expect_intact("polygon " + std::to_string(n));
    // An ASSERT failure in expect_intact returns only from that helper, so the loop must check and
    // stop, or one fault would be reported thousands of times.
    if (HasFatalFailure()) return;
    // Clearing every 64 polygons keeps new drawing visible to drawn(), and keeps
    // fill_spans_keep_brighter from only ever meeting bright bytes.
    if (n % 64 == 0) std::fill(g.memory.begin(), g.memory.end(), kUntouched);
  }
  // Guards against the test passing because every polygon was refused.
  EXPECT_GT(polygons_drawn, 100);
}

}  // namespace
