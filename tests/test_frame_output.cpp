// Snapshots land on the frame shown at their virtual time; snaps the show
// never reached are reported, not silently dropped.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/frame_output.h"
#include "host/png.h"
#include "vga/palette.h"
#include "vga/registers.h"
#include "vga_fixture.h"

namespace {

// Width and height from a PNG's header, or 0 x 0.
std::pair<int, int> png_size(const std::string& path) {
  // Reads the 8-byte signature and the IHDR chunk's width and height, which PNG stores big-endian
  // at bytes 16 and 20; a short or non-PNG file gives 0 x 0.
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  if (!in || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
  const auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
  return {be32(16), be32(20)};
}

std::string temp_path(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("tessera_test_") + name)).string();
}

}  // namespace

// The snaps are listed out of time order; each must still land on the frame shown at its time, the
// 9 s one never comes, and it is reported instead of written.
TEST(SnapShooter, WritesTheFrameOnScreenAtEachTime) {
  VgaMachine f(0x13);
  const std::string a = temp_path("a.png"), b = temp_path("b.png"), late = temp_path("late.png");
  // Removes a leftover file so the exists check below sees only this run.
  std::remove(late.c_str());
  host::SnapShooter snaps(f.pc, {{300'000'000, b}, {100'000'000, a}, {9'000'000'000, late}});
  f.machine.advance_to(150'000'000);
  // Mode 13h is on screen at 0.1 s; b at 0.3 s follows the switch to the 320 x 240 unchained mode,
  // and both scale to the same 1680 x 1260.
  EXPECT_EQ(png_size(a), std::make_pair(1680, 1260));
  program_unchained_320x240(f.machine);
  f.machine.advance_to(400'000'000);
  EXPECT_EQ(png_size(b), std::make_pair(1680, 1260));
  const std::vector<std::string> problems = snaps.problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("9.000 s"), std::string::npos) << problems[0];
  EXPECT_FALSE(std::filesystem::exists(late));
  std::remove(a.c_str());
  std::remove(b.c_str());
}

TEST(SnapShooter, RawSnapsKeepOnePixelPerPixel) {
  VgaMachine f(0x13);
  const std::string a = temp_path("raw_a.png"), b = temp_path("raw_b.png");
  // The third argument asks for raw snaps: the frame is written at its own size, 336 x 210 in mode
  // 13h and 336 x 252 in the 240-line mode.
  host::SnapShooter snaps(f.pc, {{100'000'000, a}, {300'000'000, b}}, true);
  f.machine.advance_to(150'000'000);
  EXPECT_EQ(png_size(a), std::make_pair(336, 210));
  program_unchained_320x240(f.machine);
  f.machine.advance_to(400'000'000);
  EXPECT_EQ(png_size(b), std::make_pair(336, 252));
  std::remove(a.c_str());
  std::remove(b.c_str());
}

// Frames of the show's two kinds of mode become 1680 x 1260 pictures in
// which every frame pixel is a whole block: 5 x 6 or 5 x 5.
struct PictureCase {
  const char* name;
  int frame_height;
  int block_height;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class Picture4x3 : public testing::TestWithParam<PictureCase> {};

TEST_P(Picture4x3, EveryFramePixelIsAWholeBlock) {
  pc::Frame frame;
  frame.width = 336;
  frame.height = GetParam().frame_height;
  frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
  // Each pixel gets a 24-bit colour from a multiplicative spread of its index, so neighbours
  // differ and a block copied from the wrong frame pixel fails.
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  const host::Picture p = host::picture_4x3(frame);
  ASSERT_EQ(p.width, 1680);
  ASSERT_EQ(p.height, 1260);
  const int bh = GetParam().block_height;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      // 1680 / 336 = 5 across; 1260 / 210 = 6 and 1260 / 252 = 5 down, so output pixel (x, y) must
      // equal frame pixel (x / 5, y / block height).
      ASSERT_EQ(p.pixels[static_cast<std::size_t>(y) * p.width + x], frame.at(x / 5, y / bh)) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, Picture4x3,
                         testing::Values(PictureCase{"rows_of_200_line_modes_five_by_six", 210, 6},
                                         PictureCase{"rows_of_240_line_mode_five_by_five", 252, 5}),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST(SnapShooter, ReportsAFileThatCannotBeWritten) {
  VgaMachine f(0x13);
  // Writing under a folder that does not exist fails, and the problem names the path.
  host::SnapShooter snaps(f.pc, {{50'000'000, "/nonexistent-folder/x.png"}});
  f.machine.advance_to(100'000'000);
  ASSERT_EQ(snaps.problems().size(), 1u);
  EXPECT_NE(snaps.problems()[0].find("/nonexistent-folder/x.png"), std::string::npos);
}

TEST(FrameRecorder, WritesEveryNthFrameByRetraceNumber) {
  VgaMachine f(0x13);
  const std::filesystem::path dir = temp_path("frames");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  host::FrameRecorder recorder(dir.string(), 3);
  f.vga().frame_sink = [&](const pc::Frame& frame) { recorder(frame); };
  // The recorder counts frames by retrace number, so the first of the 7 waited retraces is number
  // first.
  const std::uint64_t first = f.machine.retraces() + 1;
  for (int i = 0; i < 7; ++i) wait_retrace(f.machine);
  EXPECT_TRUE(recorder.error().empty());
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    ++files;
  }
  // With every third frame kept, retraces first to first + 6 give files first, first + 3 and first
  // + 6.
  EXPECT_EQ(files, 3);  // frames first, first + 3, first + 6
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(first + 3));
  EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  std::filesystem::remove_all(dir);
}
