// The presentation clock against a simulated sound device: a device that
// plays continuously at 44,100 frames a second and takes its sound 1,024
// frames at a time, its callbacks on time or late, paused and resumed, and
// running short of sound. The clock must never run backwards, move at real
// time speed (at most a fifth faster or slower while it corrects itself),
// and stay within one frame of the 70 Hz modes of what the device plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/presentation_clock.h"

namespace {

constexpr std::int64_t kRate = 44100;
constexpr std::int64_t kChunk = 1024;
constexpr std::int64_t kLatency = 2 * kChunk;
constexpr double kFramesPerNano = static_cast<double>(kRate) / 1e9;
// One frame of the 70 Hz modes, in sound frames.
constexpr double kOneFrame = kRate / 70.0;

// A device with its own steady clock: the sound it plays does not depend on
// when its callbacks happen to run. `late(k)` says how late callback k runs.
struct SimulatedDevice {
  template <typename Late>
  SimulatedDevice(Late late, pc::Nanos start) : start_(start) {
    for (int k = 0; k < 2000; ++k) callbacks.push_back(due(k) + late(k));
  }
  // When callback k is due: when the device starts playing chunk k - 1.
  pc::Nanos due(int k) const { return start_ + paused_for_ + static_cast<pc::Nanos>(std::llround(k * kChunk / kFramesPerNano)); }
  // Frames of sound the speaker has played at `t` (the device holds two
  // chunks: one playing, one waiting).
  double heard(pc::Nanos t) const {
    const pc::Nanos playing = paused_ ? paused_at_ : t;
    return std::max(0.0, static_cast<double>(playing - start_ - paused_for_) * kFramesPerNano - static_cast<double>(kLatency - kChunk));
  }
  void pause(pc::Nanos t) {
    paused_ = true;
    paused_at_ = t;
  }
  bool paused() const { return paused_; }
  void resume(pc::Nanos t) {
    paused_ = false;
    const pc::Nanos stood = t - paused_at_;
    paused_for_ += stood;
    for (pc::Nanos& c : callbacks) c += stood;  // the callbacks not yet run move on with the device
  }

  std::vector<pc::Nanos> callbacks;  // when each one runs

 private:
  pc::Nanos start_;
  pc::Nanos paused_for_ = 0;
  bool paused_ = false;
  pc::Nanos paused_at_ = 0;
};

// Drives a clock with the device's callbacks and reads it every `step` from
// `from` to `to`; the device takes `sound(k)` frames of sound in callback k
// (the rest silence). Checks each reading and returns them.
struct Reading {
  pc::Nanos t;
  double clock, device;
  double estimate;  // the clock's device_position()
};

class ClockRun {
 public:
  explicit ClockRun(SimulatedDevice& device) : device_(device) {}

  std::function<std::int64_t(int)> sound = [](int) { return kChunk; };

  std::vector<Reading> run(pc::Nanos from, pc::Nanos to, pc::Nanos step) {
    std::vector<Reading> readings;
    for (pc::Nanos t = from; t < to; t += step) {
      while (!device_.paused() && next_ < device_.callbacks.size() && device_.callbacks[next_] <= t) {
        clock.took(device_.callbacks[next_], kChunk, sound(static_cast<int>(next_)));
        ++next_;
      }
      readings.push_back({t, clock.position(t), device_.heard(t), clock.device_position(t)});
    }
    return readings;
  }

  host::PresentationClock clock{kRate, kLatency};

 private:
  SimulatedDevice& device_;
  std::size_t next_ = 0;
};

// Never backwards, at real-time speed within the correction, and within one
// 70 Hz frame of the device.
void expect_smooth_and_near(const std::vector<Reading>& readings, const char* what) {
  for (std::size_t i = 1; i < readings.size(); ++i) {
    const Reading& a = readings[i - 1];
    const Reading& b = readings[i];
    const double real = static_cast<double>(b.t - a.t) * kFramesPerNano;
    const double moved = b.clock - a.clock;
    ASSERT_GE(moved, (1 - host::PresentationClock::kMaxCorrection) * real - 1e-6) << what << " at " << b.t / 1e6 << " ms";
    ASSERT_LE(moved, (1 + host::PresentationClock::kMaxCorrection) * real + 1e-6) << what << " at " << b.t / 1e6 << " ms";
    ASSERT_NEAR(b.clock, b.device, kOneFrame) << what << " at " << b.t / 1e6 << " ms";
  }
}

constexpr pc::Nanos kMs = 1'000'000;

}  // namespace

TEST(PresentationClock, MovesSmoothlyBetweenTheCallbacksOfAPunctualDevice) {
  SimulatedDevice device([](int) { return pc::Nanos{0}; }, 10 * kMs);
  ClockRun run(device);
  // Read at a step that does not divide the callbacks' 23.2 ms.
  const auto readings = run.run(0, 3000 * kMs, 700'000);
  expect_smooth_and_near(std::vector<Reading>(readings.begin() + 200, readings.end()), "punctual");
  // Between two callbacks the device's own count stands; the clock does not:
  // it lies within a millisecond of what is played.
  for (std::size_t i = 200; i < readings.size(); ++i) ASSERT_NEAR(readings[i].clock, readings[i].device, kRate / 1000.0);
  EXPECT_EQ(readings.front().clock, 0);
}

TEST(PresentationClock, LateCallbacksNeitherPullItBackNorShakeIt) {
  // Every callback a little late, one in seven up to 12 ms, some in bursts.
  SimulatedDevice device(
      [](int k) { return static_cast<pc::Nanos>((k * 7919) % 3000) * 1000 + (k % 7 == 3 ? 12 * kMs : 0) + (k % 50 < 3 ? 9 * kMs : 0); },
      10 * kMs);
  ClockRun run(device);
  const auto readings = run.run(0, 4000 * kMs, 1'300'000);
  expect_smooth_and_near(std::vector<Reading>(readings.begin() + 100, readings.end()), "late callbacks");
  // A late callback tells less than a punctual one: what the device plays is
  // known within 2 ms, and the clock stays within 5 ms of it.
  for (std::size_t i = 100; i < readings.size(); ++i) {
    ASSERT_NEAR(readings[i].estimate, readings[i].device, 0.002 * kRate) << readings[i].t / 1e6 << " ms";
    ASSERT_NEAR(readings[i].clock, readings[i].device, 0.005 * kRate) << readings[i].t / 1e6 << " ms";
  }
}

TEST(PresentationClock, StandsStillWhilePausedAndMovesOnSmoothlyAfter) {
  SimulatedDevice device([](int k) { return static_cast<pc::Nanos>(k % 3) * 2 * kMs; }, 10 * kMs);
  ClockRun run(device);
  auto before = run.run(0, 1000 * kMs, kMs);
  const pc::Nanos paused_at = 1000 * kMs;
  device.pause(paused_at);
  run.clock.pause(paused_at);
  const auto paused = run.run(paused_at, 1500 * kMs, kMs);
  for (const Reading& r : paused) ASSERT_EQ(r.clock, paused.front().clock) << "paused, at " << r.t / 1e6 << " ms";
  EXPECT_NEAR(paused.front().clock, device.heard(paused_at), kOneFrame);
  device.resume(1500 * kMs);
  run.clock.resume(1500 * kMs);
  const auto after = run.run(1500 * kMs, 3000 * kMs, kMs);
  // From the pause on: standing, then moving again, never backwards or by a
  // leap, and near the device throughout.
  std::vector<Reading> around(before.end() - 1, before.end());
  around.insert(around.end(), paused.begin(), paused.end());
  for (const Reading& r : after) {
    ASSERT_GE(r.clock, around.back().clock);
    ASSERT_LE(r.clock - around.back().clock, (1 + host::PresentationClock::kMaxCorrection) * kRate / 1000.0 + 1e-6);
    ASSERT_NEAR(r.clock, r.device, kOneFrame) << "after the pause, at " << r.t / 1e6 << " ms";
    around.push_back(r);
  }
  EXPECT_GT(after.back().clock, paused.front().clock + kRate);  // it did move on
}

TEST(PresentationClock, StandsDuringADropoutAndNeverPassesTheSoundItWasGiven) {
  // Callbacks 40 to 44 find only part of a chunk, then nothing: the device
  // plays silence there, and the show's sound resumes after it.
  SimulatedDevice device([](int) { return pc::Nanos{0}; }, 10 * kMs);
  ClockRun run(device);
  run.sound = [](int k) -> std::int64_t { return k == 40 ? 300 : (k > 40 && k < 45 ? 0 : kChunk); };
  const auto readings = run.run(0, 2000 * kMs, kMs);
  const double given_before_gap = 40 * kChunk + 300;
  double highest = 0;
  for (const Reading& r : readings) {
    ASSERT_GE(r.clock, highest);
    highest = r.clock;
    if (r.t < device.due(45)) {
      ASSERT_LE(r.clock, given_before_gap) << r.t / 1e6 << " ms";
    }
  }
  // After the gap the show's sound is heard again: the clock follows it,
  // 4.7 chunks of silence behind the device's own frames.
  const double silence = 5 * kChunk - 300;
  EXPECT_NEAR(readings.back().clock, readings.back().device - silence, kOneFrame);
}

TEST(PresentationClock, NeverPassesWhatAStalledDeviceWasGivenAndFollowsItAfter) {
  // The device's thread stops calling for a second, unannounced; the device
  // plays what it holds and then nothing.
  SimulatedDevice device([](int) { return pc::Nanos{0}; }, 10 * kMs);
  ClockRun run(device);
  const auto before = run.run(0, 1000 * kMs, kMs);
  device.pause(1000 * kMs);
  const auto stalled = run.run(1000 * kMs, 2000 * kMs, kMs);
  double given = 0;
  for (int k = 0; device.callbacks[k] < 1000 * kMs; ++k) given += kChunk;
  for (const Reading& r : stalled) ASSERT_LE(r.clock, given) << r.t / 1e6 << " ms";
  device.resume(2000 * kMs);
  const auto after = run.run(2000 * kMs, 3000 * kMs, kMs);
  // Once the device has called a few times it is followed again.
  for (const Reading& r : after) {
    if (r.t > 2300 * kMs) {
      ASSERT_NEAR(r.clock, r.device, kOneFrame) << r.t / 1e6 << " ms";
    }
  }
}
