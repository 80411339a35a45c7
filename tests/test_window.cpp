// The window's picture placement and keys, the presenter between the
// machine's thread and the window's, and the sound device's dropout count
// (with SDL's display-less and sound-less drivers).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "host/audio.h"
#include "host/presenter.h"
#include "host/window.h"
#include "vga_fixture.h"

// Window sizes and frames of the two kinds of mode, named for what they check.
struct FitCase {
  const char* name;
  int window_w, window_h, frame_w, frame_h;
  host::DisplayRect expected;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class FitFrame : public testing::TestWithParam<FitCase> {};

TEST_P(FitFrame, KeepsFourToThreeWithWholeNumberScalingWhereItFits) {
  const FitCase& c = GetParam();
  const host::DisplayRect r = host::fit_frame(c.window_w, c.window_h, c.frame_w, c.frame_h);
  EXPECT_EQ(r.x, c.expected.x);
  EXPECT_EQ(r.y, c.expected.y);
  EXPECT_EQ(r.width, c.expected.width);
  EXPECT_EQ(r.height, c.expected.height);
  EXPECT_EQ(r.scale_x, c.expected.scale_x);
  EXPECT_EQ(r.scale_y, c.expected.scale_y);
  EXPECT_EQ(r.integer, c.expected.integer);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FitFrame,
    testing::Values(
        // 336 x 252 has square pixels: three times fits exactly.
        FitCase{"square_pixels_three_times", 1008, 756, 336, 252, {0, 0, 1008, 756, 3, 3, true}},
        FitCase{"wider_window_centres_it", 1200, 756, 336, 252, {96, 0, 1008, 756, 3, 3, true}},
        // 336 x 210 rows are 1.2 times as tall: 3 x 3 whole, the last 1.2 filtered.
        FitCase{"tall_rows_sharp_bilinear", 1008, 756, 336, 210, {0, 0, 1008, 756, 3, 3, false}},
        FitCase{"tall_rows_five_by_six", 1680, 1260, 336, 210, {0, 0, 1680, 1260, 5, 6, true}},
        FitCase{"odd_size_sharp_bilinear", 1000, 750, 336, 252, {0, 0, 1000, 750, 2, 2, false}},
        FitCase{"tall_window_letterboxed", 640, 1000, 336, 252, {0, 260, 640, 480, 1, 1, false}},
        FitCase{"full_hd_pillarboxed", 1920, 1080, 336, 210, {240, 0, 1440, 1080, 4, 5, false}},
        FitCase{"window_smaller_than_frame", 300, 200, 336, 252, {17, 0, 266, 200, 1, 1, false}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(InitialWindowSize, LargestWholeMultipleThatFitsTheUsableArea) {
  struct Case {
    int usable_w, usable_h, width, height;
  };
  for (const Case c : {Case{800, 570, 672, 504}, Case{1920, 1050, 1344, 1008}, Case{1024, 768, 1008, 756}, Case{1024, 738, 672, 504},
                       Case{2560, 1400, 1680, 1260}, Case{300, 200, 336, 252}}) {
    const host::WindowSize s = host::initial_window_size(c.usable_w, c.usable_h, 336, 252);
    EXPECT_EQ(s.width, c.width) << c.usable_w << " x " << c.usable_h;
    EXPECT_EQ(s.height, c.height) << c.usable_w << " x " << c.usable_h;
  }
}

TEST(Window, CloseButtonEndsTheShowAsEscDoes) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  auto window = host::Window::open(error);
  unsetenv("SDL_VIDEODRIVER");
  if (!window) GTEST_SKIP() << error;
  int escs = 0;
  window->on_esc = [&] { ++escs; };
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  window->poll_events();
  EXPECT_EQ(escs, 1);
}

namespace {

// A viewer's clock the test sets by hand.
class HandPacer : public host::Pacer {
 public:
  void wait(pc::Nanos) override {}
  pc::Nanos viewer_time() const override { return time; }
  void pause(bool p) override { paused = p; }
  pc::Nanos time = 0;
  bool paused = false;
};

pc::Frame frame_at(pc::Nanos t) {
  pc::Frame f;
  f.time = t;
  return f;
}

// The time of the frame the presenter hands the window now, or -1 for none.
pc::Nanos due(host::Presenter& presenter) {
  const auto frame = presenter.take_due();
  return frame ? frame->time : -1;
}

}  // namespace

TEST(Presenter, ShowsTheNewestDueFrameAndSkipsOlderOnes) {
  VgaMachine f(0x13);
  HandPacer pacer;
  host::Presenter presenter(f.machine);
  presenter.start(pacer);
  for (const pc::Nanos t : {10, 20, 30}) presenter.submit(frame_at(t));
  EXPECT_EQ(due(presenter), -1);
  pacer.time = 25;
  EXPECT_EQ(due(presenter), 20);
  EXPECT_EQ(due(presenter), -1);
  pacer.time = 30;
  EXPECT_EQ(due(presenter), 30);
  presenter.finish();
}

TEST(Presenter, StepsShowTheNextFrameWhilePausedWhateverItsTime) {
  VgaMachine f(0x13);
  HandPacer pacer;
  host::Presenter presenter(f.machine);
  presenter.start(pacer);
  presenter.submit(frame_at(10));
  presenter.submit(frame_at(20));
  presenter.step();  // not paused: no step
  EXPECT_EQ(due(presenter), -1);
  presenter.set_paused(true);
  presenter.step();
  EXPECT_EQ(due(presenter), 10);
  EXPECT_EQ(due(presenter), -1);
  presenter.step();
  EXPECT_EQ(due(presenter), 20);
  // A frame older than the one stepped to is never shown after it.
  presenter.submit(frame_at(15));
  presenter.set_paused(false);
  pacer.time = 100;
  EXPECT_EQ(due(presenter), -1);
  presenter.finish();
}

TEST(Presenter, TheWindowSleepsUntilTheOldestWaitingFrameIsDue) {
  VgaMachine f(0x13);
  HandPacer pacer;
  host::Presenter presenter(f.machine);
  presenter.start(pacer);
  EXPECT_EQ(presenter.time_to_next(), host::Presenter::kStep);  // nothing waits
  presenter.submit(frame_at(4'000'000));
  presenter.submit(frame_at(9'000'000));
  pacer.time = 1'000'000;
  EXPECT_EQ(presenter.time_to_next(), 3'000'000);
  pacer.time = 5'000'000;
  EXPECT_EQ(presenter.time_to_next(), 0);  // overdue
  presenter.submit(frame_at(900'000'000));
  EXPECT_EQ(due(presenter), 4'000'000);
  EXPECT_EQ(presenter.time_to_next(), 4'000'000);
  EXPECT_EQ(due(presenter), -1);
  pacer.time = 9'000'000;
  EXPECT_EQ(due(presenter), 9'000'000);
  EXPECT_EQ(presenter.time_to_next(), host::Presenter::kLongestSleep);  // a frame far ahead: no longer than this
  presenter.finish();
}

TEST(Presenter, EscReachesTheKeyboardAsPressThenRelease) {
  VgaMachine f(0x13);
  HandPacer pacer;
  host::Presenter presenter(f.machine);
  presenter.start(pacer);
  presenter.set_paused(true);
  presenter.press_esc();  // ends a pause too, or the show could not leave
  f.machine.advance_to(f.machine.now() + 6'000'000);
  EXPECT_FALSE(pacer.paused);
  EXPECT_EQ(f.machine.in_byte(0x60), 0x01);
  f.machine.advance_to(f.machine.now() + 200'000'000);
  EXPECT_EQ(f.machine.in_byte(0x60), 0x81);
  presenter.finish();
}

namespace {

// A display with a simulated refresh clock (or none), on which the presenter
// shows a run of frames made `lead` ahead of the viewer's clock as a machine
// would; the viewer's clock is the simulated time itself.
class SimulatedView : public host::FrameView {
 public:
  static constexpr pc::Nanos kLead = 100'000'000;
  SimulatedView(host::Presenter& presenter, HandPacer& clock, pc::Nanos refresh, pc::Nanos frame_period, pc::Nanos first_frame,
                pc::Nanos end)
      : presenter_(presenter), clock_(clock), refresh_(refresh), frame_period_(frame_period), next_frame_(first_frame), end_(end) {
    feed();
  }

  struct Shown {
    pc::Nanos frame_time, at;
  };
  std::vector<Shown> shown;
  std::vector<pc::Nanos> made;  // the times of every frame made

  pc::Nanos refresh_period() const override { return refresh_; }
  void show() override {}
  void present(pc::Frame frame) override {
    if (refresh_ > 0) advance(next_refresh() - now_);
    shown.push_back({frame.time, now_});
  }
  void wait_refresh() override { advance(next_refresh() - now_); }
  void set_title(const std::string&) override {}
  void poll_events(int wait_ms) override {
    advance(pc::Nanos{wait_ms} * 1'000'000);
    if (++polls_ > 1'000'000) presenter_.finish();  // the loop spins: stop it, and the checks fail
  }

 private:
  pc::Nanos next_refresh() const { return (now_ / refresh_ + 1) * refresh_; }
  void advance(pc::Nanos by) {
    now_ += by;
    clock_.time = now_;
    feed();
    if (now_ >= end_ && !presenter_.finished()) presenter_.finish();
  }
  void feed() {
    for (; next_frame_ <= now_ + kLead && next_frame_ < end_; next_frame_ += frame_period_) {
      presenter_.submit(frame_at(next_frame_));
      made.push_back(next_frame_);
    }
  }

  host::Presenter& presenter_;
  HandPacer& clock_;
  pc::Nanos refresh_, frame_period_, next_frame_, end_;
  pc::Nanos now_ = 0;
  int polls_ = 0;
};

// Refresh rates (0: no vertical sync) against the show's two frame rates.
struct RhythmCase {
  const char* name;
  double refresh_hz;
  pc::Nanos frame_period;
};

void PrintTo(const RhythmCase& c, std::ostream* out) { *out << c.name; }

constexpr pc::Nanos k70HzFrame = 14'268'292;  // 449 lines of 800 pixels at 25.175 MHz
constexpr pc::Nanos k60HzFrame = 16'683'217;  // 525 lines of 800 pixels

class FrameRhythm : public testing::TestWithParam<RhythmCase> {};

}  // namespace

TEST_P(FrameRhythm, EachRefreshShowsTheNewestFrameWhoseTimeHasCome) {
  const RhythmCase& c = GetParam();
  VgaMachine f(0x13);
  HandPacer pacer;
  host::Presenter presenter(f.machine);
  presenter.start(pacer);
  const pc::Nanos refresh = c.refresh_hz > 0 ? static_cast<pc::Nanos>(1e9 / c.refresh_hz) : 0;
  // Frames half way between two refreshes; two seconds of them.
  const pc::Nanos first = 200'000'000 + (refresh > 0 ? refresh / 2 : 3'300'000);
  SimulatedView view(presenter, pacer, refresh, c.frame_period, first, 2'200'000'000);
  presenter.show_on(view);

  ASSERT_FALSE(view.shown.empty());
  const auto& made = view.made;
  std::vector<std::size_t> index;  // each shown frame's place among those made
  for (const auto& s : view.shown) {
    index.push_back(static_cast<std::size_t>(std::find(made.begin(), made.end(), s.frame_time) - made.begin()));
    // Its time has come when it is seen, and it is the newest such frame.
    ASSERT_LE(s.frame_time, s.at);
    ASSERT_TRUE(index.back() + 1 == made.size() || made[index.back() + 1] > s.at) << "an older frame shown at " << s.at;
    if (refresh > 0) {
      ASSERT_EQ(s.at % refresh, 0) << "shown between two refreshes";
    } else {
      ASSERT_LT(s.at - s.frame_time, 1'000'000) << "shown long after its own time";
    }
  }
  for (std::size_t i = 1; i < index.size(); ++i) ASSERT_GT(index[i], index[i - 1]);
  const host::Presenter::Stats stats = presenter.stats();
  EXPECT_EQ(stats.shown, static_cast<std::int64_t>(view.shown.size()));
  EXPECT_EQ(stats.late, 0);
  const bool display_keeps_up = refresh == 0 || refresh <= c.frame_period + c.frame_period / 500;
  if (display_keeps_up) {
    // Every frame, each once.
    EXPECT_EQ(view.shown.size(), made.size());
    EXPECT_EQ(stats.skipped, 0);
  } else {
    // Fewer refreshes than frames: every refresh shows a new frame, the
    // frames skipped are spread out (never two in a row), and the counts add up.
    for (std::size_t i = 1; i < view.shown.size(); ++i) ASSERT_EQ(view.shown[i].at - view.shown[i - 1].at, refresh);
    for (std::size_t i = 1; i < index.size(); ++i) ASSERT_LE(index[i] - index[i - 1], 2u) << "two frames skipped in a row";
    EXPECT_NEAR(static_cast<double>(view.shown.size()) / static_cast<double>(made.size()),
                static_cast<double>(c.frame_period) / static_cast<double>(refresh), 0.01);
    EXPECT_EQ(stats.most_skipped_in_a_row, 1);
  }
  EXPECT_EQ(stats.shown + stats.skipped, static_cast<std::int64_t>(index.back() + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FrameRhythm,
    testing::Values(RhythmCase{"at_60_hz_70_hz_frames", 60, k70HzFrame}, RhythmCase{"at_70_hz_70_hz_frames", 70, k70HzFrame},
                    RhythmCase{"at_75_hz_70_hz_frames", 75, k70HzFrame}, RhythmCase{"at_144_hz_70_hz_frames", 144, k70HzFrame},
                    RhythmCase{"without_vsync_70_hz_frames", 0, k70HzFrame}, RhythmCase{"at_60_hz_60_hz_frames", 60, k60HzFrame},
                    RhythmCase{"without_vsync_60_hz_frames", 0, k60HzFrame}),
    [](const testing::TestParamInfo<RhythmCase>& info) { return std::string(info.param.name); });

TEST(AudioOutput, AnEmptyQueueWhilePlayingIsADropoutAndAPauseIsNot) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  host::AudioOutput out;
  std::string error;
  const bool opened = out.open(0, error);
  unsetenv("SDL_AUDIODRIVER");
  if (!opened) GTEST_SKIP() << error;
  int reported = 0;
  out.on_underrun = [&](int count) { reported = count; };
  const std::vector<std::int16_t> sound(2 * host::AudioOutput::kLatencyFrames, 0);
  const auto wait_for_empty = [&] {
    for (int ms = 0; ms < 3000 && out.queued_frames() > 0; ++ms) SDL_Delay(1);
  };
  out.write(sound.data(), host::AudioOutput::kLatencyFrames);
  ASSERT_TRUE(out.playing());
  wait_for_empty();
  ASSERT_EQ(out.queued_frames(), 0u);
  out.write(sound.data(), 64);
  EXPECT_EQ(out.underruns(), 1);
  EXPECT_EQ(reported, 1);
  // Paused, the queue stands; once it has run dry a pause is no gap.
  wait_for_empty();
  out.pause(true);
  out.write(sound.data(), 64);
  EXPECT_EQ(out.underruns(), 1);
}
