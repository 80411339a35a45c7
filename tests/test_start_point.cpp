// Start points: from the moment the session's start point is reached, its
// outputs get frames and sound as in a run from the start, and nothing before.
#include <gtest/gtest.h>

#include <map>

#include "host/run.h"
#include "host/session.h"

namespace {

// Keeps every sample the card plays.
struct Samples : pc::AudioSink {
  void write(const std::int16_t* frames, std::size_t count) override { data.insert(data.end(), frames, frames + 2 * count); }
  std::vector<std::int16_t> data;
};

struct ShowRun {
  std::map<std::uint64_t, std::vector<std::uint32_t>> frames;  // by retrace number
  std::map<std::uint64_t, pc::Nanos> times;
  Samples sound;
  pc::Nanos origin = 0;
};

// Runs the show with `options` in a session; its outputs get the sound and
// frames from the start point on.
ShowRun run_with(const host::Options& options, host::Drawing drawing = host::Drawing::from_start) {
  ShowRun run;
  host::Session session(options, true);
  session.drawing = drawing;
  session.on_start([&](pc::Nanos origin) { run.origin = origin; });
  session.add_sound_sink(run.sound);
  session.add_frame_sink([&](const pc::Frame& frame) {
    run.times[frame.number] = frame.time;
    run.frames[frame.number] = frame.pixels;
  });
  EXPECT_EQ(session.run(), host::kExitOk);
  session.finish_sound();
  return run;
}

struct StartCase {
  const char* name;
  std::optional<std::string> scene;
  std::optional<pc::Nanos> at;
  host::Drawing drawing = host::Drawing::from_start;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class StartPoint : public testing::TestWithParam<StartCase> {};

TEST_P(StartPoint, FramesAndSoundFromThereAreThoseOfAWholeRun) {
  host::Options whole;
  whole.environment = {std::string("ULTRASND=") + host::kDefaultUltrasnd};
  whole.esc_at = {12'300'000'000};
  host::Options started = whole;
  started.start_scene = GetParam().scene;
  started.start_at = GetParam().at;

  const ShowRun reference = run_with(whole);
  const ShowRun run = run_with(started, GetParam().drawing);
  ASSERT_GT(run.origin, 10'000'000'000);
  // Every frame from the start point on, none before it.
  ASSERT_GT(run.frames.size(), 50u);
  for (const auto& [number, pixels] : run.frames) {
    ASSERT_TRUE(reference.frames.count(number));
    ASSERT_TRUE(pixels == reference.frames.at(number)) << "frame " << number;
  }
  // The first is the first frame begun after the start point: the one
  // before it was still being scanned then. Drawn before the start point
  // too, the frame being scanned then is whole and comes first.
  const std::uint64_t first = run.frames.begin()->first;
  const std::uint64_t scanned = GetParam().drawing == host::Drawing::always ? first : first - 1;
  EXPECT_GT(reference.times.at(scanned), run.origin);
  EXPECT_LE(reference.times.at(scanned - 1), run.origin);
  EXPECT_EQ(reference.frames.rbegin()->first, run.frames.rbegin()->first);
  // The sound is the whole run's from the start point's sample on.
  const std::size_t skip = 2 * static_cast<std::size_t>(pc::ticks_at(run.origin, pc::SoundCard::kOutputHz));
  ASSERT_EQ(run.sound.data.size() + skip, reference.sound.data.size());
  EXPECT_TRUE(std::equal(run.sound.data.begin(), run.sound.data.end(), reference.sound.data.begin() + skip));
}

INSTANTIATE_TEST_SUITE_P(Points, StartPoint,
                         testing::Values(StartCase{"at_a_scene_by_its_trace_name", "rotozoom", std::nullopt},
                                         StartCase{"at_a_virtual_time", std::nullopt, 11'000'000'000},
                                         StartCase{"drawn_before_it_for_a_snap", std::nullopt, 11'000'000'000,
                                                   host::Drawing::always}),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
