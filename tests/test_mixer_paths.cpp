// Every mixer path the processor runs gives the card's output sample for
// sample as the plain C++ reference: the same voices, programmed through the
// card's ports, played once per path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "player/card/registers.h"

namespace {

using pc::MixPath;
using namespace pc::card_reg;

constexpr std::uint32_t kNoiseBytes = 0x8000;  // full-range noise at address 0
constexpr std::uint32_t kSquare = 0x8000;      // a square wave of 127 and -128, 32 bytes each way
constexpr std::uint32_t kSquareBytes = 1024;

// Frequency register values below, at and above one and two samples a frame
// (AVX2 fetches up to two a frame from one block, more one by one), up to 64.
constexpr std::uint16_t kPitches[] = {2, 301, 700, 1000, 1024, 1537, 2048, 2049, 2050, 2600, 3001, 4096, 9999, 20000, 40000, 65535};

std::vector<std::int8_t> noise() {
  std::vector<std::int8_t> bytes(kNoiseBytes);
  std::uint32_t x = 12345;
  for (auto& b : bytes) {
    x = x * 1103515245 + 12345;
    b = static_cast<std::int8_t>(x >> 23);
  }
  return bytes;
}

struct VoiceSetup {
  std::uint32_t start = 0, loop_start = 0, end = 0;  // addresses (with 9 fraction bits)
  std::uint16_t frequency = 1024;
  std::uint8_t control = 0x08;  // looping
  std::uint16_t level = 0xC000;
  std::uint8_t pan = 7;
  std::uint8_t ramp_rate = 0, ramp_start = 0, ramp_end = 0;
  std::uint8_t ramp_control = kStop;
};

constexpr std::uint32_t at(std::uint32_t address, std::uint32_t fraction = 0) { return address << 9 | fraction; }

// Looping over a stretch of noise, each voice its own pitch, pan and level.
VoiceSetup looping(int n) {
  VoiceSetup s;
  const std::uint32_t base = (n * 1031) % (kNoiseBytes - 12288);
  s.start = at(base + 3, 5 * n);
  s.loop_start = at(base + 40 + n);
  s.end = at(base + 300 + 97 * n, 77);
  s.frequency = kPitches[n % 16];
  s.level = static_cast<std::uint16_t>(0xC000 + 0x100 * n);
  s.pan = static_cast<std::uint8_t>(n % 16);
  return s;
}

// One-shot samples of many lengths: they stop at their end, some within the
// first frames, some after the pitch change, and then hold their last sample.
VoiceSetup one_shot(int n) {
  VoiceSetup s = looping(n);
  s.control = 0x00;
  s.end = s.start + at(40 + 300 * n, 3 * n);
  return s;
}

// Looping voices whose level ramps up or down, every 1, 8, 64 or 512 frames.
VoiceSetup ramping(int n) {
  static constexpr std::uint8_t kRates[] = {0x01, 0x3F, 0x45, 0x8A, 0xC1, 0x07, 0x50};
  VoiceSetup s = looping(n);
  s.level = 0x8000;
  s.ramp_rate = kRates[n % 7];
  s.ramp_start = 0x30;
  s.ramp_end = 0xF0;
  s.ramp_control = n % 2 ? kRampDown : 0x00;
  return s;
}

// 32 voices: looping, one-shot and ramping in turn.
VoiceSetup mixed(int n) {
  switch (n % 3) {
    case 0: return looping(n);
    case 1: return one_shot(n);
    default: return ramping(n);
  }
}

// Square waves in phase, ramping up to full level: the sum passes the
// 16-bit range at both ends, at pans that put it left, right and both.
VoiceSetup clipping(int n) {
  static constexpr std::uint8_t kPans[] = {0, 0, 15, 3, 7};
  VoiceSetup s;
  s.start = at(kSquare);
  s.loop_start = at(kSquare);
  s.end = at(kSquare + kSquareBytes);
  s.frequency = n % 4 ? 1024 : 3001;
  s.level = 0x4000;
  s.pan = kPans[n % 5];
  s.ramp_rate = 0x03;
  s.ramp_end = 0xFF;
  s.ramp_control = 0x00;
  return s;
}

struct Scene {
  const char* name;
  VoiceSetup (*voice)(int n);
  int voices;        // active voices
  int block_frames;  // the card renders this many frames at a time
  bool clips;        // the reference must reach both ends of the 16-bit range
};

const Scene kScenes[] = {
    {"14 looping voices at every pitch and pan", looping, 14, 1024, false},
    {"14 one-shot voices that stop at their end", one_shot, 14, 333, false},
    {"14 looping voices with volume ramps", ramping, 14, 500, false},
    {"32 active voices", mixed, 32, 1024, false},
    {"14 loud voices clipped at both ends", clipping, 14, 256, true},
};

void program(CardMachine& f, int voice, const VoiceSetup& s) {
  f.select(voice);
  f.reg8(kVoiceControl, kStop);
  f.reg8(kRampControl, kStop);
  const auto pair = [&f](std::uint8_t high, std::uint32_t address) {
    f.reg16(high, static_cast<std::uint16_t>(address >> 16));
    f.reg16(static_cast<std::uint8_t>(high + 1), static_cast<std::uint16_t>(address));
  };
  pair(kCurrentAddress, s.start);
  pair(kLoopStart, s.loop_start);
  pair(kEndAddress, s.end);
  f.reg16(kFrequency, s.frequency);
  f.reg16(kLevel, s.level);
  f.reg8(kPan, s.pan);
  f.reg8(kRampRate, s.ramp_rate);
  f.reg8(kRampStart, s.ramp_start);
  f.reg8(kRampEnd, s.ramp_end);
  f.reg8(kRampControl, s.ramp_control);
  f.reg8(kVoiceControl, s.control);
}

// The card's output for the scene through `path`: the voices start, play
// 20 ms, take new pitches, and play 20 ms more.
std::vector<std::int16_t> play(const Scene& scene, MixPath path) {
  static const std::vector<std::int8_t> kNoise = noise();
  CardMachine f;
  EXPECT_TRUE(f.card.set_mix_path(path));
  EXPECT_EQ(f.card.mix_path(), path);
  CollectSink sink;
  f.poke(0, kNoise);
  std::vector<std::int8_t> square(kSquareBytes);
  for (std::uint32_t k = 0; k < kSquareBytes; ++k) square[k] = (k / 32) % 2 ? -128 : 127;
  f.poke(kSquare, square);
  f.machine.out_byte(CardMachine::kBase, 0x09);  // line output on
  f.run_synth();
  f.reg8(kActiveVoices, static_cast<std::uint8_t>(scene.voices - 1));
  f.card.set_output(&sink, scene.block_frames);
  for (int n = 0; n < scene.voices; ++n) program(f, n, scene.voice(n));
  f.wait(pc::kNanosPerSecond / 50);
  for (int n = 0; n < scene.voices; ++n) {
    f.select(n);
    f.reg16(kFrequency, kPitches[(n + 5) % 16]);
  }
  f.wait(pc::kNanosPerSecond / 50);
  f.card.catch_up(f.machine.now());
  return sink.samples;
}

std::string path_name(MixPath path) {
  switch (path) {
    case MixPath::reference: return "reference";
    case MixPath::sse2: return "sse2";
    case MixPath::sse41: return "sse41";
    case MixPath::avx2: return "avx2";
  }
  return "unknown";
}

// The first sample where two outputs differ, said as frame and side.
std::string first_difference(const std::vector<std::int16_t>& actual, const std::vector<std::int16_t>& expected) {
  if (actual.size() != expected.size())
    return std::to_string(actual.size() / 2) + " frames, the reference " + std::to_string(expected.size() / 2);
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin());
  if (a == actual.end()) return "none";
  const auto k = a - actual.begin();
  return std::string(k % 2 ? "right" : "left") + " of frame " + std::to_string(k / 2) + " is " + std::to_string(*a) +
         ", the reference " + std::to_string(*e);
}

}  // namespace

namespace pc {
void PrintTo(MixPath path, std::ostream* os) { *os << path_name(path); }
}  // namespace pc

namespace {

class MixerPath : public testing::TestWithParam<MixPath> {};

TEST_P(MixerPath, SoundsSampleForSampleAsTheReference) {
  if (!pc::can_run(GetParam())) GTEST_SKIP() << "this processor cannot run the " << path_name(GetParam()) << " path";
  for (const Scene& scene : kScenes) {
    const auto expected = play(scene, MixPath::reference);
    const auto actual = play(scene, GetParam());
    ASSERT_GT(expected.size(), 2u * 1700) << scene.name;
    EXPECT_EQ(first_difference(actual, expected), "none") << scene.name;
    const auto [low, high] = std::minmax_element(expected.begin(), expected.end());
    EXPECT_LT(*low, -1000) << scene.name << " is nearly silent";
    if (scene.clips) {
      EXPECT_TRUE(*low == -32768 && *high == 32767) << scene.name << ": from " << *low << " to " << *high;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, MixerPath, testing::Values(MixPath::sse2, MixPath::sse41, MixPath::avx2),
                         [](const auto& info) { return path_name(info.param); });

}  // namespace
