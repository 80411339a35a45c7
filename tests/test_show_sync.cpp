// Picture and music in step over the whole show, read from its trace: the
// eight scenes in order, each scene that waits for a song position released
// within one frame of the tick that reached it, and the scenes' frame counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "show/sequence.h"
#include "show_run.h"

namespace {

struct Event {
  std::string line;

  std::string text(const char* key) const {
    const std::string tag = std::string("\"") + key + "\":\"";
    const auto at = line.find(tag);
    if (at == std::string::npos) return {};
    const auto from = at + tag.size();
    return line.substr(from, line.find('"', from) - from);
  }
  std::int64_t number(const char* key) const {
    const std::string tag = std::string("\"") + key + "\":";
    const auto at = line.find(tag);
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + tag.size()));
  }
};

std::vector<Event> events(const ShowOutput& out, const std::string& name) {
  std::vector<Event> found;
  std::istringstream in(out.trace);
  for (std::string line; std::getline(in, line);)
    if (Event{line}.text("event") == name) found.push_back({line});
  return found;
}

const std::vector<std::string> kOrder = {"opening",     "rotozoom", "dot_cloud",   "text_page_1",
                                         "twin_cubes",  "torus",    "text_page_2", "closing"};

// One display frame in mode 13h (70.086 Hz).
constexpr std::int64_t kFrameNs = 14'268'000;

struct ShowCase {
  const char* name;
  bool card;
  // Frames from each scene's start to its end. Without the card every scene
  // is paced by frames and ticks alone; with it the scenes that wait for the
  // music are checked by their release instead. The opening waits 614
  // frames; the closing runs 2,101 loop frames after its 40-frame fade-in.
  // The text pages run 1,709 and 1,542 frames of phases (the second with
  // its 35 black frames). Without the card the first particle frame shares
  // the retrace of the last frame of rings alone, one frame less; with it,
  // a music tick that spans a whole vertical retrace hides that retrace
  // from the polling, one frame more (twice in the first page, once in
  // the second).
  std::map<std::string, std::int64_t> frames;
};

void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

// The whole show, run once per process with and once without the card.
const ShowOutput& output(bool card) {
  static const ShowOutput with = run_whole_show({.card = true});
  static const ShowOutput without = run_whole_show({.card = false});
  return card ? with : without;
}

class WholeShow : public testing::TestWithParam<ShowCase> {};

TEST_P(WholeShow, RunsTheEightScenesInOrderAndEndsInTheRestoredState) {
  const ShowOutput& out = output(GetParam().card);
  ASSERT_EQ(out.status, 0);
  const auto starts = events(out, "scene_start");
  const auto ends = events(out, "scene_end");
  ASSERT_EQ(std::vector<std::string>(SceneNames.begin(), SceneNames.end()), kOrder) << "the names the host checks --start against";
  ASSERT_EQ(starts.size(), kOrder.size());
  ASSERT_EQ(ends.size(), kOrder.size());
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    EXPECT_EQ(starts[i].text("scene"), kOrder[i]);
    EXPECT_EQ(ends[i].text("scene"), kOrder[i]);
    if (i > 0) {
      EXPECT_EQ(starts[i].number("frame"), ends[i - 1].number("frame"));
    }
  }
  const auto exit = events(out, "exit");
  ASSERT_EQ(exit.size(), 1u);
  EXPECT_EQ(exit[0].text("reason"), "end");
  EXPECT_EQ(exit[0].number("video_mode"), 3);
  EXPECT_EQ(exit[0].number("pit_count"), 65536);
  EXPECT_NE(exit[0].line.find("\"card_running\":false"), std::string::npos);
  EXPECT_EQ(exit[0].number("song_position"), ends.back().number("song_position"));
}

TEST_P(WholeShow, EachSceneTakesItsFrames) {
  const ShowOutput& out = output(GetParam().card);
  const auto starts = events(out, "scene_start");
  const auto ends = events(out, "scene_end");
  ASSERT_EQ(starts.size(), ends.size());
  std::map<std::string, std::int64_t> frames;
  for (std::size_t i = 0; i < starts.size(); ++i)
    if (GetParam().frames.count(starts[i].text("scene")))
      frames[starts[i].text("scene")] = ends[i].number("frame") - starts[i].number("frame");
  EXPECT_EQ(frames, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    Show, WholeShow,
    testing::Values(ShowCase{"card", true,
                             {{"opening", 614}, {"text_page_1", 1710}, {"torus", 1607},
                              {"text_page_2", 1542}, {"closing", 2141}}},
                    ShowCase{"no_card", false,
                             {{"opening", 614}, {"rotozoom", 1126}, {"dot_cloud", 1038}, {"text_page_1", 1708},
                              {"twin_cubes", 824}, {"torus", 1607}, {"text_page_2", 1541}, {"closing", 2141}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With the card, each wait for a song position lets its scene go on within
// one frame of the player tick that reached the position, and in the scene
// that waits for it; the twin cubes end exactly at their second position.
TEST(WholeShowSync, EveryWaitForASongPositionIsReleasedWithinOneFrame) {
  const ShowOutput& out = output(true);
  const std::map<std::int64_t, std::string> waits = {
      {0x680, "rotozoom"}, {0xA0D, "dot_cloud"}, {0x1061, "twin_cubes"}, {0x12FC, "twin_cubes"}};
  const auto syncs = events(out, "song_sync");
  ASSERT_EQ(syncs.size(), waits.size());
  const auto starts = events(out, "scene_start");
  const auto ends = events(out, "scene_end");
  for (const Event& sync : syncs) {
    const std::int64_t position = sync.number("position");
    ASSERT_TRUE(waits.count(position)) << sync.line;
    EXPECT_EQ(sync.number("song_position"), position) << sync.line;
    EXPECT_GE(sync.number("t_ns"), sync.number("reached_ns")) << sync.line;
    EXPECT_LT(sync.number("t_ns") - sync.number("reached_ns"), kFrameNs) << sync.line;
    for (std::size_t i = 0; i < starts.size(); ++i)
      if (starts[i].text("scene") == waits.at(position)) {
        EXPECT_GE(sync.number("t_ns"), starts[i].number("t_ns")) << sync.line;
        EXPECT_LE(sync.number("t_ns"), ends[i].number("t_ns")) << sync.line;
      }
  }
  for (const Event& end : ends)
    if (end.text("scene") == "twin_cubes") {
      EXPECT_EQ(end.number("song_position"), 0x12FC);
    }
}

// The twin cubes' picture is uncovered in 94 frames (20 after the mode set,
// 74 of the reveal); the music reaches 0x1061 a little after that, so the
// picture stands still for a moment only, not seconds.
TEST(WholeShowSync, TwinCubesStartWithinASecondAndAHalfOfTheirReveal) {
  const ShowOutput& out = output(true);
  constexpr std::int64_t kRevealFrames = 20 + 74;
  std::int64_t revealed = -1;
  for (const Event& start : events(out, "scene_start"))
    if (start.text("scene") == "twin_cubes") revealed = start.number("t_ns") + kRevealFrames * kFrameNs;
  ASSERT_GE(revealed, 0);
  int releases = 0;
  for (const Event& sync : events(out, "song_sync"))
    if (sync.number("position") == 0x1061) {
      ++releases;
      const std::int64_t wait = sync.number("t_ns") - revealed;
      EXPECT_GE(wait, 0) << sync.line;
      EXPECT_LT(wait, 1'500'000'000) << "the picture stands " << wait / 1e9 << " s before the cubes turn";
    }
  EXPECT_EQ(releases, 1);
}

}  // namespace
